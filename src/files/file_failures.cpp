/*
 * Turns the error of one file call into the failure the program reports, by searching constant
 * tables. failure_for finds the row of the step, tries that step's own errors, then the shared
 * device table where the row allows it, and ends on the row's fallback. device_failure uses the
 * shared table alone. Nothing here keeps state or raises; the callers do that with the value
 * returned.
 */
#include "files/file_failures.h"

#include <span>

#include "common/table.h"

namespace quentora {

namespace {

using enum Failure;
using FailureRow = Row<FileError, Failure>;

// A device failure, whatever the call (the disk column: the announcement
// file is on a disk). A sharing or lock violation is always 70.
constexpr std::array device_failures = {
    FailureRow{FileError::sharing_violation, permission_denied},
    FailureRow{FileError::write_protected, permission_denied},
    FailureRow{FileError::unit_unknown, device_unavailable},
    FailureRow{FileError::not_ready, disk_not_ready},
    FailureRow{FileError::media_unknown, disk_media_error},
    FailureRow{FileError::write_fault, device_fault},
    FailureRow{FileError::device_error, device_io_error},
};

// not_found has no row: open_or_create answers it by creating the file and never asks for its
// failure. Looked up here, it would end as too_many_files.
constexpr std::array open_failures = {
    FailureRow{FileError::path_not_found, path_not_found},
    FailureRow{FileError::too_many_open, too_many_files},
    FailureRow{FileError::access_denied, path_file_access_error},
    FailureRow{FileError::drive_unavailable, device_unavailable},
};

constexpr std::array create_failures = {
    FailureRow{FileError::not_found, file_not_found},
    FailureRow{FileError::path_not_found, path_not_found},
    FailureRow{FileError::too_many_open, too_many_files},
    FailureRow{FileError::access_denied, path_file_access_error},
    FailureRow{FileError::directory_full, too_many_files},
    FailureRow{FileError::drive_unavailable, device_unavailable},
};

constexpr std::array reopen_failures = {
    FailureRow{FileError::not_found, file_not_found},
    FailureRow{FileError::path_not_found, path_not_found},
    FailureRow{FileError::too_many_open, too_many_files},
    FailureRow{FileError::access_denied, path_file_access_error},
    FailureRow{FileError::drive_unavailable, device_unavailable},
};

// Writing and closing answer alike.
constexpr std::array output_failures = {
    FailureRow{FileError::disk_full, disk_full},
    FailureRow{FileError::drive_unavailable, device_unavailable},
};

// The span does not own its rows, so it must point at arrays of static lifetime, as the tables
// above are.
struct StepFailures {
    std::span<const FailureRow> rows;
    bool device_failures_apply;
    Failure otherwise;  // any other refusal
};

constexpr Table<FileStep, StepFailures, 7> step_failures{{
    {FileStep::drive, {{}, true, device_unavailable}},
    {FileStep::open, {open_failures, true, too_many_files}},
    {FileStep::create, {create_failures, true, too_many_files}},
    {FileStep::reopen, {reopen_failures, true, too_many_files}},
    {FileStep::write, {output_failures, true, path_file_access_error}},
    // Whatever stops the move to the end is a bad record number.
    {FileStep::seek, {{}, false, bad_record_number}},
    {FileStep::close, {output_failures, true, path_file_access_error}},
}};
// A new step needs its row and a larger table size; placed after close, it must also become the
// bound here.
static_assert(has_one_row_for_each(step_failures, up_to(FileStep::close)),
              "every file step has its failures");

}  // namespace

Failure failure_for(FileStep step, FileError error) {
    const std::optional<StepFailures> s = look_up(step_failures, step);
    if (!s) return path_file_access_error;  // not reached: every step has its row
    // For a write, write_protected has no row among output_failures and becomes permission_denied
    // through the device table; access_denied is in neither and falls to path_file_access_error.
    // For a seek, both become bad_record_number.
    if (const auto failure = look_up(s->rows, error)) return *failure;
    if (s->device_failures_apply)
        if (const auto failure = look_up(device_failures, error)) return *failure;
    return s->otherwise;
}

// Errors known only to the step tables, such as disk_full, become device_io_error here.
Failure device_failure(FileError error) {
    return look_up(device_failures, error).value_or(device_io_error);
}

}  // namespace quentora
