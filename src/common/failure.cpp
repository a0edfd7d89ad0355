/*
 * Turns a failure number into its words by searching a constant table row by row, with one
 * fallback text for a number that has no row. A compile-time check ties the table to a switch over
 * the enumerators, so a row that is left out or doubled stops the build.
 */
#include "common/failure.h"

#include "common/table.h"

namespace quentora {

namespace {

using enum Failure;

// The row count is part of the type: a new failure needs 24 here as well as its row.
constexpr Table<Failure, std::string_view, 23> failure_texts{{
    {illegal_function_call, "Illegal function call"},
    {out_of_memory, "Out of memory"},
    {out_of_string_space, "Out of string space"},
    {device_timeout, "Device timeout"},
    {device_fault, "Device fault"},
    {out_of_paper, "Out of paper"},
    {bad_file_name_or_number, "Bad file name or number"},
    {file_not_found, "File not found"},
    {bad_file_mode, "Bad file mode"},
    {file_already_open, "File already open"},
    {device_io_error, "Device I/O error"},
    {disk_full, "Disk full"},
    {input_past_end_of_file, "Input past end of file"},
    {bad_record_number, "Bad record number"},
    {bad_file_name, "Bad file name"},
    {too_many_files, "Too many files"},
    {device_unavailable, "Device unavailable"},
    {permission_denied, "Permission denied"},
    {disk_not_ready, "Disk not ready"},
    {disk_media_error, "Disk-media error"},
    {feature_unavailable, "Feature unavailable"},
    {path_file_access_error, "Path/File access error"},
    {path_not_found, "Path not found"},
}};

// Lists every enumerator once more: a new one not listed here draws the
// switch warning (which stops a build with warnings as errors, as CI's
// are), and one listed without words fails the check below.
constexpr bool is_failure(Failure f) {
    // A default label here would silence the switch warning.
    switch (f) {
        case illegal_function_call: case out_of_memory: case out_of_string_space:
        case device_timeout: case device_fault: case out_of_paper:
        case bad_file_name_or_number: case file_not_found: case bad_file_mode:
        case file_already_open: case device_io_error: case disk_full:
        case input_past_end_of_file: case bad_record_number: case bad_file_name:
        case too_many_files: case device_unavailable: case permission_denied:
        case disk_not_ready: case disk_media_error: case feature_unavailable:
        case path_file_access_error: case path_not_found:
            return true;
    }
    // Reached for byte values that name no enumerator, such as 6, since the check tries all of 0
    // to 255.
    return false;
}
static_assert(has_one_row_for_each(failure_texts, is_failure), "every failure has its words");

constexpr std::string_view unprintable_error = "Unprintable error";

}  // namespace

// Any byte may be passed, as the enumeration's underlying type is std::uint8_t: 53 gives "File not
// found", 6 the fallback. The view points at a string literal, so it stays valid.
std::string_view failure_words(std::uint8_t number) {
    return look_up(failure_texts, static_cast<Failure>(number)).value_or(unprintable_error);
}

}  // namespace quentora
