// Win32 error codes as DOS would answer them, in one table. Codes 1 to 88
// are DOS's own extended errors; the rest are mapped to the nearest one.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quentora {

// The calls whose errors read differently.
enum class Win32Call : std::uint8_t {
    usual,      // opening, writing, closing, replacing and the rest
    creating,   // no room is no directory entry
    directory,  // the drive and the current directory: missing or refused is unavailable
};

// `code` is what GetLastError() answered after a call failed; a code the
// table does not know (0 among them) is some other refusal.
FileError file_error_from_win32(std::uint32_t code, Win32Call call = Win32Call::usual);

}  // namespace quentora
