/*
 * Converts text by asking the system for the length first and filling a buffer of that size
 * second, and makes sure a failed call never reads as 0, the value for success.
 */
#include "platform/windows/win32/support.h"

#include <windows.h>

#include <algorithm>

namespace quentora {

std::wstring wide_from_utf8(const std::string& text) {
    // The system call fails on a length of 0, so empty text is answered here.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // The size is given, so no closing null is counted: a two-byte UTF-8 letter becomes one unit.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_from_wide(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::uint32_t last_win32_error() {
    const DWORD code = GetLastError();
    return code != 0 ? code : ERROR_GEN_FAILURE;
}

std::uint32_t win32_answer(bool ok) { return ok ? 0 : last_win32_error(); }

}  // namespace quentora
