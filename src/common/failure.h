// How a step stops the program: a failure number, thrown as StepFailed, or
// the break command, thrown as BreakCommand. The program's top catches
// both, in one place, and ends the program by them.
#pragma once

#include <cstdint>
#include <string_view>

namespace quentora {

// The failure numbers the program's steps raise; the words of each are in
// failure.cpp, beside it.
enum class Failure : std::uint8_t {
    illegal_function_call = 5,
    out_of_memory = 7,
    out_of_string_space = 14,
    device_timeout = 24,
    device_fault = 25,
    out_of_paper = 27,
    bad_file_name_or_number = 52,
    file_not_found = 53,
    bad_file_mode = 54,
    file_already_open = 55,
    device_io_error = 57,
    disk_full = 61,
    input_past_end_of_file = 62,
    bad_record_number = 63,
    bad_file_name = 64,
    too_many_files = 67,
    device_unavailable = 68,
    permission_denied = 70,
    disk_not_ready = 71,
    disk_media_error = 72,
    feature_unavailable = 73,
    path_file_access_error = 75,
    path_not_found = 76,
};

// The words of a failure number; "Unprintable error" for one without words.
std::string_view failure_words(std::uint8_t number);

struct StepFailed {
    Failure failure;
};

struct BreakCommand {};

[[noreturn]] inline void fail(Failure failure) { throw StepFailed{failure}; }

}  // namespace quentora
