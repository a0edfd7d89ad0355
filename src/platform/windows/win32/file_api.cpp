/*
 * Carries out file operations on UTF-8 paths with the wide Win32 calls, mostly answering with an
 * error code where 0 is success. The three ways to open share one helper and differ in the sharing
 * they allow and in what they do when the file is or is not there. No state is kept between calls:
 * the caller holds each handle it gets and must close it. Writing and cutting both work from the
 * handle's current position.
 */
#include <windows.h>

#include <algorithm>

#include "platform/windows/win32/apis.h"
#include "platform/windows/win32/support.h"

namespace quentora {

namespace {

HANDLE file_of(FileHandle f) { return reinterpret_cast<HANDLE>(f); }

Win32Result<FileHandle> opened(HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) return {no_file, last_win32_error()};
    return {reinterpret_cast<FileHandle>(file), 0};
}

Win32Result<FileHandle> create(const std::string& path, DWORD share, DWORD disposition) {
    // The temporary wide path lives until the whole statement ends, so opened reads the error
    // before the string is freed.
    return opened(CreateFileW(wide_from_utf8(path).c_str(), GENERIC_WRITE, share, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

Win32Result<std::string> Win32FileApi::current_directory() {
    // Asked with no buffer, the call counts the closing null, while the second call does not: for
    // C:\work that is 8 and then 7. A second answer of 8 or more means the directory changed to a
    // longer one in between.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return {{}, last_win32_error()};
    std::wstring dir(length, L'\0');
    const DWORD got = GetCurrentDirectoryW(length, dir.data());
    if (got == 0 || got >= length) return {{}, last_win32_error()};
    return {utf8_from_wide(dir.data(), got), 0};
}

std::uint32_t Win32FileApi::check_drive() {
    ULARGE_INTEGER free{};
    // A null path means the current drive; the space found is not used, only whether the call
    // succeeds.
    return win32_answer(GetDiskFreeSpaceExW(nullptr, &free, nullptr, nullptr));
}

Win32Result<std::uint32_t> Win32FileApi::attributes(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide_from_utf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {0, last_win32_error()};
    return {attributes, 0};
}

std::uint32_t Win32FileApi::set_attributes(const std::string& path, std::uint32_t attributes) {
    return win32_answer(SetFileAttributesW(wide_from_utf8(path).c_str(), attributes));
}

Win32Result<FileHandle> Win32FileApi::open_existing(const std::string& path) {
    // Others may read the file meanwhile but not write, rename or delete it, so this handle must
    // be closed before replace.
    return create(path, FILE_SHARE_READ, OPEN_EXISTING);
}

Win32Result<FileHandle> Win32FileApi::open_always(const std::string& path) {
    return create(path, FILE_SHARE_READ, OPEN_ALWAYS);
}

Win32Result<FileHandle> Win32FileApi::create_new(const std::string& path) {
    // Fails when the name is taken. Sharing deletion lets the control handler delete the file
    // while this handle is still open.
    return create(path, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW);
}

bool Win32FileApi::is_disk(FileHandle file) { return GetFileType(file_of(file)) == FILE_TYPE_DISK; }

std::uint32_t Win32FileApi::link_count(FileHandle file) {
    BY_HANDLE_FILE_INFORMATION info{};
    // With no answer the file counts as having a single name.
    if (!GetFileInformationByHandle(file_of(file), &info)) return 1;
    return info.nNumberOfLinks;
}

Win32Result<std::size_t> Win32FileApi::write(FileHandle file, const std::uint8_t* data,
                                             std::size_t count) {
    // WriteFile counts in a DWORD, so one call takes 1 GiB at most and the caller must loop: 3 GiB
    // needs at least three calls.
    constexpr std::size_t most = 1u << 30;
    DWORD wrote = 0;
    if (!WriteFile(file_of(file), data, static_cast<DWORD>(std::min(count, most)), &wrote, nullptr))
        return {wrote, last_win32_error()};
    return {wrote, 0};
}

// The end moves to the current position: at 0 the file is emptied, and after a write whatever lies
// beyond it is dropped.
std::uint32_t Win32FileApi::cut_at_position(FileHandle file) { return win32_answer(SetEndOfFile(file_of(file))); }

std::uint32_t Win32FileApi::seek_to_end(FileHandle file) {
    return win32_answer(SetFilePointerEx(file_of(file), LARGE_INTEGER{}, nullptr, FILE_END));
}

std::uint32_t Win32FileApi::reserve(FileHandle file, std::size_t bytes) {
    FILE_ALLOCATION_INFO info{};
    info.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes);
    return win32_answer(SetFileInformationByHandle(file_of(file), FileAllocationInfo, &info, sizeof info));
}

std::uint32_t Win32FileApi::flush(FileHandle file) { return win32_answer(FlushFileBuffers(file_of(file))); }

std::uint32_t Win32FileApi::close(FileHandle file) { return win32_answer(CloseHandle(file_of(file))); }

// ReplaceFileW keeps what others see of the file (its ACL, owner,
// attributes, creation time); a file that went meanwhile is simply taken
// over by the move.
std::uint32_t Win32FileApi::replace(const std::string& from, const std::string& to) {
    const std::wstring replacement = wide_from_utf8(from), replaced = wide_from_utf8(to);
    // The file to be replaced comes first here but second in MoveFileExW.
    if (ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr))
        return 0;
    const std::uint32_t code = last_win32_error();
    if (code != ERROR_FILE_NOT_FOUND) return code;
    return win32_answer(MoveFileExW(replacement.c_str(), replaced.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

std::uint32_t Win32FileApi::remove(const std::string& path) {
    return win32_answer(DeleteFileW(wide_from_utf8(path).c_str()));
}

std::uint32_t Win32FileApi::process_id() { return GetCurrentProcessId(); }

}  // namespace quentora
