/*
 * Reads, rewinds and writes the standard streams as raw bytes and lists the environment, asking
 * for the standard handle afresh on each call and keeping no state.
 */
#include <windows.h>

#include <cwchar>

#include "platform/windows/win32/apis.h"
#include "platform/windows/win32/support.h"

namespace quentora {

bool Win32Process::is_console(int handle) {
    DWORD mode = 0;
    // Only a console handle has a console mode, so a redirected stream answers false.
    return GetConsoleMode(GetStdHandle(handle == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE), &mode) !=
           FALSE;
}

std::size_t Win32Process::read_stdin(std::uint8_t* data, std::size_t count) {
    DWORD got = 0;
    // End of input and a failed read both come back as 0; a pipe whose writer has closed fails the
    // read.
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), data, static_cast<DWORD>(count), &got, nullptr))
        return 0;
    return got;
}

bool Win32Process::stdin_is_file() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK; }

bool Win32Process::unread_stdin(std::size_t count) {
    LARGE_INTEGER back{};
    // Steps back from the current position, which works on a file but not on a pipe; stdin_is_file
    // tells which it is.
    back.QuadPart = -static_cast<LONGLONG>(count);
    return SetFilePointerEx(GetStdHandle(STD_INPUT_HANDLE), back, nullptr, FILE_CURRENT) != FALSE;
}

// Failures (a closed pipe, a full disk) are not reported.
void Win32Process::write_stdout(const std::uint8_t* data, std::size_t count) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (count > 0) {
        DWORD wrote = 0;
        if (!WriteFile(out, data, static_cast<DWORD>(count), &wrote, nullptr) || wrote == 0) return;
        data += wrote;
        count -= wrote;
    }
}

std::vector<std::string> Win32Process::environment() {
    std::vector<std::string> strings;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return strings;
    // Each entry ends in a null and the block in an empty entry: over A=1 and BC=2 the steps are 4
    // and 5.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
        // "=C:=C:\dir" entries are the shell's per-drive directories, not variables.
        if (*entry != L'=') strings.push_back(utf8_from_wide(entry, wcslen(entry)));
    }
    FreeEnvironmentStringsW(block);
    return strings;
}

}  // namespace quentora
