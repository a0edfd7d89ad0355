/*
 * Saves files so that, where the file allows it, new content is gathered apart from the old.
 * Opening a plain disk file for writing also creates a file aside in the same directory; the steps
 * that follow work on the handle writing() gives, and closing either puts the file aside in the
 * old one's place or drops it. Other files, and new ones, are written directly. Open files sit in
 * a table under numbers, and a step that fails marks its entry. The aside_changed callback hears
 * the path of a file aside, and an empty one when it is gone.
 */
#include "platform/windows/win32_files.h"

#include <array>
#include <cstdio>

#include "platform/windows/win32_errors.h"

namespace quentora {

namespace {

constexpr std::uint32_t error_access_denied = 5;
// This code and the next both mean that the name is taken, and open_aside then tries another.
constexpr std::uint32_t error_file_exists = 80;
constexpr std::uint32_t error_already_exists = 183;
// Answers of a file system that cannot reserve room.
constexpr std::array<std::uint32_t, 4> cannot_reserve{1, 50, 87, 120};
// Attributes the file aside takes over before it replaces the file.
constexpr std::uint32_t kept_attributes =
    file_attribute::hidden | file_attribute::system | file_attribute::archive;
constexpr int aside_names = 100;

std::string directory_of(const std::string& path) {
    const std::size_t end = path.find_last_of("\\/");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::string aside_name(const std::string& directory, std::uint32_t pid, int attempt) {
    std::array<char, 32> name{};
    // Process 6699 on attempt 3 gives ~mql1A2B-3.tmp; the process number keeps two running
    // programs from wanting the same name.
    std::snprintf(name.data(), name.size(), "~mql%X-%d.tmp", static_cast<unsigned>(pid), attempt);
    return directory + name.data();
}

// A file aside would part a file from its other names, or put a plain file
// where a link stood: such a file is written in place.
bool replaceable(std::uint32_t attributes, std::uint32_t links) {
    return (attributes & file_attribute::reparse_point) == 0 && links <= 1;
}

bool one_of(std::uint32_t code, const auto& codes) {
    for (std::uint32_t c : codes)
        if (c == code) return true;
    return false;
}

}  // namespace

Win32Files::Win32Files(FileApi& api, std::function<void(const std::string&)> aside_changed)
    : api_(api), aside_changed_(std::move(aside_changed)) {}

void Win32Files::tell_aside(const std::string& path) {
    // An empty std::function throws when called, so having no listener is checked for.
    if (aside_changed_) aside_changed_(path);
}

Win32Files::OpenFile* Win32Files::find(int handle) {
    const auto it = files_.find(handle);
    return it == files_.end() ? nullptr : &it->second;
}

int Win32Files::adopt(OpenFile file) {
    // Numbers go up and are not given out again, so one kept after the close finds nothing.
    const int handle = next_handle_++;
    files_.emplace(handle, std::move(file));
    return handle;
}

FileError Win32Files::failed(OpenFile& file, std::uint32_t code) {
    file.failed = true;
    return file_error_from_win32(code);
}

FileResult<std::string> Win32Files::current_directory() {
    Win32Result<std::string> dir = api_.current_directory();
    if (!dir.ok()) return {{}, file_error_from_win32(dir.error, Win32Call::directory)};
    return {std::move(dir.value), FileError::none};
}

FileError Win32Files::check_drive() {
    const std::uint32_t code = api_.check_drive();
    return code == 0 ? FileError::none : file_error_from_win32(code, Win32Call::directory);
}

// The new content goes aside where the directory takes a new file; where
// it does not, into the file itself as before.
FileError Win32Files::open_aside(OpenFile& file) {
    // The same directory means the same volume, which the later replacing by rename needs.
    const std::string directory = directory_of(file.path);
    for (int attempt = 0; attempt < aside_names; ++attempt) {
        const std::string name = aside_name(directory, api_.process_id(), attempt);
        const Win32Result<FileHandle> made = api_.create_new(name);
        if (made.ok()) {
            file.aside = made.value;
            file.aside_path = name;
            tell_aside(name);
            return FileError::none;
        }
        // No right to create here is no failure: aside stays unset and the file is written in
        // place, as it is when all 100 names are taken.
        if (made.error == error_access_denied) return FileError::none;
        if (made.error != error_file_exists && made.error != error_already_exists)
            return file_error_from_win32(made.error, Win32Call::creating);
    }
    return FileError::none;
}

FileResult<int> Win32Files::open_for_writing(const std::string& path) {
    const Win32Result<std::uint32_t> attributes = api_.attributes(path);
    if (!attributes.ok()) return {-1, file_error_from_win32(attributes.error)};
    if (attributes.value & (file_attribute::directory | file_attribute::read_only))
        return {-1, FileError::access_denied};
    // The file itself is opened even when the content goes aside: this shows that it can be
    // written and keeps other writers out until the close.
    const Win32Result<FileHandle> opened = api_.open_existing(path);
    if (!opened.ok()) return {-1, file_error_from_win32(opened.error)};
    OpenFile file;
    file.path = path;
    file.target = opened.value;
    file.attributes = attributes.value;
    file.disk = api_.is_disk(opened.value);
    if (file.disk && replaceable(attributes.value, api_.link_count(opened.value))) {
        if (const FileError e = open_aside(file); e != FileError::none) {
            // The file is not yet in the table, so no later close would reach this handle.
            api_.close(file.target);
            return {-1, e};
        }
    }
    return {adopt(std::move(file)), FileError::none};
}

FileResult<int> Win32Files::create_file(const std::string& path) {
    // Nothing goes aside here, and a file that already exists keeps its content until it is cut or
    // overwritten.
    const Win32Result<FileHandle> made = api_.open_always(path);
    if (!made.ok()) return {-1, file_error_from_win32(made.error, Win32Call::creating)};
    OpenFile file;
    file.path = path;
    file.target = made.value;
    file.disk = api_.is_disk(made.value);
    return {adopt(std::move(file)), FileError::none};
}

FileError Win32Files::cut_file(int handle) {
    OpenFile* file = find(handle);
    if (file == nullptr) return FileError::other;
    // Cutting counts as a change even when no byte follows, as a file may be saved empty.
    file->written = true;
    if (!file->disk) return FileError::none;
    const std::uint32_t code = api_.cut_at_position(file->writing());
    return code == 0 ? FileError::none : failed(*file, code);
}

FileResult<std::size_t> Win32Files::write_file(int handle, const std::uint8_t* data,
                                               std::size_t count) {
    OpenFile* file = find(handle);
    if (file == nullptr) return {0, FileError::other};
    if (count == 0) return {0, FileError::none};
    file->written = true;
    std::size_t done = 0;
    while (done < count) {
        const Win32Result<std::size_t> wrote = api_.write(file->writing(), data + done, count - done);
        if (!wrote.ok()) return {done, failed(*file, wrote.error)};
        // With 100 bytes asked, 60 taken and then 0, the loop stops and the answer is 60 with no
        // error, so the caller must compare the counts.
        if (wrote.value == 0) break;
        done += wrote.value;
    }
    // A count short of what was asked is a full disk, even when the call said it succeeded.
    if (done < count) file->failed = true;
    return {done, FileError::none};
}

FileError Win32Files::seek_to_end(int handle) {
    OpenFile* file = find(handle);
    if (file == nullptr) return FileError::other;
    if (!file->disk) return FileError::none;
    const std::uint32_t code = api_.seek_to_end(file->writing());
    return code == 0 ? FileError::none : failed(*file, code);
}

bool Win32Files::is_disk_file(int handle) {
    const OpenFile* file = find(handle);
    return file != nullptr && file->disk;
}

FileError Win32Files::reserve_space(int handle, std::size_t bytes) {
    OpenFile* file = find(handle);
    if (file == nullptr) return FileError::other;
    if (bytes == 0 || !file->disk) return FileError::none;
    const std::uint32_t code = api_.reserve(file->writing(), bytes);
    // These refusals are passed over, since writing works without the reserved room; a full disk,
    // 112, is reported.
    if (code == 0 || one_of(code, cannot_reserve)) return FileError::none;
    return failed(*file, code);
}

FileError Win32Files::sync_file(int handle) {
    OpenFile* file = find(handle);
    if (file == nullptr) return FileError::other;
    if (!file->disk) return FileError::none;
    const std::uint32_t code = api_.flush(file->writing());
    return code == 0 ? FileError::none : failed(*file, code);
}

// The file aside, flushed, takes the file's place; the file itself is let
// go first, since a file that is open cannot be replaced.
FileError Win32Files::commit(OpenFile& file) {
    std::uint32_t code = api_.flush(file.aside);
    // The close is made whatever the flush answered, and the first error of the two is the one
    // reported.
    const std::uint32_t closed = api_.close(file.aside);
    if (code == 0) code = closed;
    api_.close(file.target);
    // Set while the file is still aside, so that it already bears them when it takes over; a
    // refusal here does not stop the save.
    if (const std::uint32_t kept = file.attributes & kept_attributes; kept != 0 && code == 0)
        api_.set_attributes(file.aside_path, kept);
    if (code == 0) code = api_.replace(file.aside_path, file.path);
    if (code != 0) api_.remove(file.aside_path);
    // Told last, so that until the file is moved or removed the control handler still knows its
    // path.
    tell_aside("");
    return code == 0 ? FileError::none : file_error_from_win32(code);
}

FileError Win32Files::close_file(int handle) {
    const auto it = files_.find(handle);
    if (it == files_.end()) return FileError::other;
    OpenFile file = std::move(it->second);
    // Out of the table before anything can fail: the number is spent whatever follows, and a
    // second close answers other.
    files_.erase(it);
    if (file.aside == no_file) {
        const std::uint32_t code = api_.close(file.target);
        return code == 0 ? FileError::none : file_error_from_win32(code);
    }
    if (file.commits()) return commit(file);
    // Nothing new to put in place, or the save did not finish: the old
    // content stays. A failure that stopped it is already being reported.
    api_.close(file.aside);
    api_.close(file.target);
    api_.remove(file.aside_path);
    tell_aside("");
    return FileError::none;
}

}  // namespace quentora
