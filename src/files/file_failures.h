// Which failure each answer of the file services means, call by call.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quentora {

// The file calls whose answers are told apart.
enum class FileStep : std::uint8_t {
    drive,   // checking the drive, asking for the current directory
    open,    // opening the existing file
    create,  // creating it when it was not found
    reopen,  // opening it again after creating it
    write,   // the cut, a data write, reserving room, flushing to the disk
    seek,    // moving to the end before closing
    close,   // closing the handle
};

// The failure number for `error` (not FileError::none) answered to `step`.
std::uint8_t failure_for(FileStep step, FileError error);

// Failure numbers the channel operations raise themselves.
namespace failure {
inline constexpr std::uint8_t illegal_function_call = 5;
inline constexpr std::uint8_t out_of_memory = 7;
inline constexpr std::uint8_t bad_file_name_or_number = 52;
inline constexpr std::uint8_t file_already_open = 55;
inline constexpr std::uint8_t disk_full = 61;
inline constexpr std::uint8_t bad_file_name = 64;
inline constexpr std::uint8_t too_many_files = 67;
}  // namespace failure

}  // namespace quentora
