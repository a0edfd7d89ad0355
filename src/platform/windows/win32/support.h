// What the Win32 API implementations share: UTF-8 and the system's UTF-16,
// and the error a failed call leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quentora {

std::wstring wide_from_utf8(const std::string& text);
std::string utf8_from_wide(const wchar_t* text, std::size_t length);

// GetLastError() after a failed call; a failure that names no cause is a
// general failure.
std::uint32_t last_win32_error();
// 0 when the call succeeded, else its error.
std::uint32_t win32_answer(bool ok);

}  // namespace quentora
