// Which failure each answer of the file services means, call by call, and
// which a device that fails for good means.
#pragma once

#include <cstdint>

#include "common/failure.h"
#include "platform/platform.h"

namespace quentora {

// The file calls whose answers are told apart.
enum class FileStep : std::uint8_t {
    drive,   // checking the drive, asking for the current directory
    open,    // opening the existing file
    create,  // creating it when it was not found
    reopen,  // opening it again after creating it
    write,   // the truncation, a data write, reserving space, flushing to the disk
    seek,    // moving to the end before closing
    close,   // closing the handle
};

// The failure for `error` (not FileError::none) answered to `step`.
Failure failure_for(FileStep step, FileError error);

// The failure for a device that fails outside any file call (a keyboard
// that cannot be read): the device table, or a device I/O error.
Failure device_failure(FileError error);

}  // namespace quentora
