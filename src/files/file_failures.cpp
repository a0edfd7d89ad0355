#include "files/file_failures.h"

#include <array>
#include <span>

namespace quentora {

namespace {

struct FailureRow {
    FileError error;
    std::uint8_t failure;
};

// A device failure, whatever the call (the disk column: the announcement
// file is on a disk). A sharing or lock violation is always 70.
constexpr std::array device_failures = {
    FailureRow{FileError::sharing_violation, 70}, FailureRow{FileError::write_protected, 70},
    FailureRow{FileError::unit_unknown, 68},      FailureRow{FileError::not_ready, 71},
    FailureRow{FileError::media_unknown, 72},     FailureRow{FileError::write_fault, 25},
    FailureRow{FileError::device_error, 57},
};

constexpr std::array open_failures = {
    FailureRow{FileError::path_not_found, 76},
    FailureRow{FileError::too_many_open, 67},
    FailureRow{FileError::access_denied, 75},
    FailureRow{FileError::drive_unavailable, 68},
};

constexpr std::array create_failures = {
    FailureRow{FileError::not_found, 53},
    FailureRow{FileError::path_not_found, 76},
    FailureRow{FileError::too_many_open, 67},
    FailureRow{FileError::access_denied, 75},
    FailureRow{FileError::directory_full, 67},
    FailureRow{FileError::drive_unavailable, 68},
};

constexpr std::array reopen_failures = {
    FailureRow{FileError::not_found, 53},
    FailureRow{FileError::path_not_found, 76},
    FailureRow{FileError::too_many_open, 67},
    FailureRow{FileError::access_denied, 75},
    FailureRow{FileError::drive_unavailable, 68},
};

// Writing and closing answer alike.
constexpr std::array output_failures = {
    FailureRow{FileError::disk_full, 61},
    FailureRow{FileError::drive_unavailable, 68},
};

struct StepFailures {
    FileStep step;
    std::span<const FailureRow> rows;
    bool device_failures_apply;
    std::uint8_t otherwise;  // any other refusal
};

constexpr std::array step_failures = {
    StepFailures{FileStep::drive, {}, true, 68},
    StepFailures{FileStep::open, open_failures, true, 67},
    StepFailures{FileStep::create, create_failures, true, 67},
    StepFailures{FileStep::reopen, reopen_failures, true, 67},
    StepFailures{FileStep::write, output_failures, true, 75},
    // Whatever stops the move to the end is a bad record number.
    StepFailures{FileStep::seek, {}, false, 63},
    StepFailures{FileStep::close, output_failures, true, 75},
};

constexpr bool in_step_order() {
    for (std::size_t i = 0; i < step_failures.size(); ++i)
        if (step_failures[i].step != static_cast<FileStep>(i)) return false;
    return true;
}
static_assert(in_step_order(), "step_failures is indexed by FileStep");

const FailureRow* find(std::span<const FailureRow> rows, FileError error) {
    for (const FailureRow& row : rows)
        if (row.error == error) return &row;
    return nullptr;
}

}  // namespace

std::uint8_t failure_for(FileStep step, FileError error) {
    const StepFailures& s = step_failures[static_cast<std::size_t>(step)];
    if (const FailureRow* row = find(s.rows, error)) return row->failure;
    if (s.device_failures_apply)
        if (const FailureRow* row = find(device_failures, error)) return row->failure;
    return s.otherwise;
}

}  // namespace quentora
