// POSIX errno values as DOS would answer them, in one table.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quentora {

// The calls whose errors read differently.
enum class HostCall : std::uint8_t {
    usual,      // opening, writing, closing and the rest
    creating,   // a missing entry is a missing directory; no room is no entry
    directory,  // the drive and the current directory: missing or unreadable is unavailable
};

// The host error `err` (an errno value) as DOS would answer it.
FileError file_error_from_errno(int err, HostCall call);
FileError file_error_from_errno(int err);

}  // namespace quentora
