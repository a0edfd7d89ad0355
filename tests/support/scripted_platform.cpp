/*
 * Plays the machine for tests: keys and input come from queues the test fills, screen output lands
 * in a cell memory, and files live in a map. A key moves from key_groups to keys_waiting inside
 * read_key, and console output moves bios_cursor, which video_state reports back. Logged file
 * calls start in record, where fault can refuse them; those on an open handle, close excepted,
 * hand the result to answer, so the handle remembers failures. Handles come from open_for_writing
 * or create_file, and a file call on one that is not open throws std::out_of_range.
 */
#include "support/scripted_platform.h"

#include <algorithm>

namespace quentora {

ScriptedPlatform::ScriptedPlatform(int width, int rows) : memory(width, rows) {
    video.mode = width == 40 ? 1 : 3;
    video.width = static_cast<std::uint8_t>(width);
    video.last_row = static_cast<std::uint8_t>(rows - 1);
}

void ScriptedPlatform::type_text(std::string_view text) {
    for (char c : text) type({Key{static_cast<std::uint8_t>(c), 0}});
}

std::string ScriptedPlatform::file_content(const std::string& path) const {
    const auto it = files.find(path);
    return it == files.end() ? std::string{} : it->second.content;
}

std::string ScriptedPlatform::row_text(int row) const {
    std::string text;
    for (int col = 0; col < memory.width(); ++col) text += static_cast<char>(memory.at(row, col).ch);
    return text;
}

std::vector<std::uint8_t> ScriptedPlatform::row_attrs(int row) const {
    std::vector<std::uint8_t> attrs;
    for (int col = 0; col < memory.width(); ++col) attrs.push_back(memory.at(row, col).attr);
    return attrs;
}

VideoState ScriptedPlatform::video_state() {
    VideoState state = video;
    state.cursor_row = static_cast<std::uint8_t>(bios_cursor.row);
    state.cursor_col = static_cast<std::uint8_t>(bios_cursor.col);
    state.cursor_shape = shape;
    return state;
}

// Resizing memory and homing the cursor go together, so that the cursor cannot lie outside a
// smaller screen. Shape, border and page stay as they were.
void ScriptedPlatform::set_video_mode(std::uint8_t mode, std::uint8_t rows) {
    ++mode_sets;
    const DisplayGeometry set = mode_geometry(mode, rows);
    video.mode = mode;
    video.width = static_cast<std::uint8_t>(set.width);
    video.last_row = static_cast<std::uint8_t>(rows - 1);
    memory.resize(set.width, set.rows);
    bios_cursor = {};
}

void ScriptedPlatform::scroll_up(Window window, std::uint8_t lines, std::uint8_t attr) {
    memory.scroll_up(window, lines, attr);
}

void ScriptedPlatform::write_repeated(std::uint8_t row, std::uint8_t col, std::uint8_t ch,
                                      std::uint8_t attr, std::uint16_t count) {
    memory.write_repeated(row, col, Cell{ch, attr}, count);
}

void ScriptedPlatform::set_cursor_position(std::uint8_t row, std::uint8_t col) {
    bios_cursor = {row, col};
}

void ScriptedPlatform::set_cursor_shape(CursorShape s) {
    ++shape_calls;
    shape = s;
}

Key ScriptedPlatform::read_key() {
    // Not cleared after the throw, so later reads fail too, even with keys waiting.
    if (keyboard_failure) throw DeviceFailure{*keyboard_failure};
    // With groups {a, b} and {c}, the first read loads a and b, the second takes b, and the third
    // loads c. An empty group is used up and throws just like having none.
    if (keys_waiting.empty()) {
        if (key_groups.empty()) throw ScriptExhausted{};
        keys_waiting.assign(key_groups.front().begin(), key_groups.front().end());
        key_groups.pop_front();
        if (keys_waiting.empty()) throw ScriptExhausted{};
    }
    const Key key = keys_waiting.front();
    keys_waiting.pop_front();
    ++keys_read;
    // The next group is typed only once the program waits for it, so no key
    // counts as waiting between two groups.
    return key;
}

// Drops what is left of the loaded group only; key_groups stays, so later groups still arrive.
void ScriptedPlatform::flush_keyboard() {
    ++keyboard_flushes;
    keys_waiting.clear();
}

bool ScriptedPlatform::handle_is_console(int handle) {
    return handle == 0 ? stdin_console : stdout_console;
}

bool ScriptedPlatform::read_stdin(std::uint8_t& byte) {
    if (stdin_pos >= stdin_bytes.size()) return false;
    byte = static_cast<std::uint8_t>(stdin_bytes[stdin_pos++]);
    return true;
}

void ScriptedPlatform::write_stdout(std::uint8_t byte) {
    if (!stdout_console) {
        stdout_bytes += static_cast<char>(byte);
        return;
    }
    if (teletype(memory, bios_cursor, byte)) ++bells;
}

// fault sees the call before it is logged, and file_calls.back() is this call once record returns.
// Callers rely on that to replace the result when their own checks fail later.
FileError ScriptedPlatform::record(FileCall call) {
    if (fault) call.result = fault(call);
    file_calls.push_back(call);
    return call.result;
}

FileError ScriptedPlatform::answer(int handle, FileError error) {
    open_.at(handle).note(error);
    return error;
}

// For a replacement this is the copy, so the original keeps its content until close_file.
std::string& ScriptedPlatform::written_content(OpenFile& open) {
    return open.copy ? *open.copy : files[open.path].content;
}

// An open replacement counts beside its original: a 2000-byte file with 500 bytes in its copy uses
// 2500.
std::size_t ScriptedPlatform::used_space() const {
    std::size_t used = 0;
    for (const auto& [path, file] : files) used += file.content.size();
    for (const auto& [handle, open] : open_)
        if (open.copy) used += open.copy->size();
    return used;
}

FileResult<std::string> ScriptedPlatform::current_directory() {
    if (cwd_error != FileError::none) return {{}, cwd_error};
    return {cwd, FileError::none};
}

FileError ScriptedPlatform::check_drive() { return drive_error; }

FileResult<int> ScriptedPlatform::open_for_writing(const std::string& path) {
    FileError error = record({"open", -1, path, 0, FileError::none});
    // The scripted fault wins over these checks; after it the first one that matches decides, so a
    // missing file is not_found even when max_open is reached.
    if (error == FileError::none) {
        const auto it = files.find(path);
        if (it == files.end()) error = FileError::not_found;
        else if (it->second.read_only || it->second.directory) error = FileError::access_denied;
        else if (static_cast<int>(open_.size()) >= max_open) error = FileError::too_many_open;
    }
    if (error != FileError::none) {
        file_calls.back().result = error;
        return {-1, error};
    }
    OpenFile& open = open_[next_handle_];
    open.path = path;
    // The copy starts empty and the original stays readable in files; devices are written in
    // place.
    if (replaces && !files[path].device) open.copy.emplace();
    return {next_handle_++, FileError::none};
}

FileResult<int> ScriptedPlatform::create_file(const std::string& path) {
    FileError error = record({"create", -1, path, 0, FileError::none});
    if (error == FileError::none) {
        const auto it = files.find(path);
        if (it != files.end() && (it->second.read_only || it->second.directory))
            error = FileError::access_denied;
        else if (static_cast<int>(open_.size()) >= max_open) error = FileError::too_many_open;
    }
    if (error != FileError::none) {
        file_calls.back().result = error;
        return {-1, error};
    }
    // An existing file is emptied at once, even with replaces set, and keeps its flags; a missing
    // one is created here.
    files[path].content.clear();
    open_[next_handle_].path = path;
    return {next_handle_++, FileError::none};
}

FileError ScriptedPlatform::close_file(int handle) {
    FileError error = record({"close", handle, {}, 0, FileError::none});
    OpenFile& open = open_.at(handle);
    if (open.copy) {
        // The copy takes the file's place only when the close itself succeeded too. Without a copy
        // there is nothing to move, since writes went straight into files.
        if (error == FileError::none && open.commits()) files[open.path].content = std::move(*open.copy);
        // A replacement dropped after a failure already answered says nothing more.
        if (!open.commits()) error = FileError::none;
    }
    open_.erase(handle);  // the handle is gone even when closing reports an error
    return error;
}

FileError ScriptedPlatform::cut_file(int handle) {
    const FileError error = answer(handle, record({"cut", handle, {}, 0, FileError::none}));
    if (error != FileError::none) return error;
    OpenFile& open = open_.at(handle);
    open.written = true;
    std::string& content = written_content(open);
    content.resize(std::min(content.size(), open.position));
    return FileError::none;
}

FileResult<std::size_t> ScriptedPlatform::write_file(int handle, const std::uint8_t* data,
                                                     std::size_t count) {
    const FileError error = answer(handle, record({"write", handle, {}, count, FileError::none}));
    if (error != FileError::none || count == 0) return {0, error};
    OpenFile& open = open_.at(handle);
    open.written = true;
    std::string& content = written_content(open);
    const std::size_t end = open.position + count;
    // Only bytes beyond the present end need space. Writing 20 bytes at position 80 of a 90-byte
    // file with 4 bytes free: growth is 10, 6 do not fit, so fits is 14. An overwrite inside the
    // file succeeds on a full disk.
    const std::size_t growth = end > content.size() ? end - content.size() : 0;
    const std::size_t free = disk_capacity > used_space() ? disk_capacity - used_space() : 0;
    const std::size_t fits = growth > free ? count - (growth - free) : count;
    if (content.size() < open.position + fits) content.resize(open.position + fits);
    std::copy(data, data + fits, content.begin() + static_cast<std::ptrdiff_t>(open.position));
    open.position += fits;
    file_calls.back().count = count;
    // A short write is answered with none, so it does not reach answer as a failure; the handle
    // has to be marked here.
    if (fits < count) open.failed = true;
    return {fits, FileError::none};
}

FileError ScriptedPlatform::seek_to_end(int handle) {
    const FileError error = answer(handle, record({"seek_end", handle, {}, 0, FileError::none}));
    OpenFile& open = open_.at(handle);
    if (error == FileError::none) open.position = written_content(open).size();
    return error;
}

bool ScriptedPlatform::is_disk_file(int handle) {
    return !files[open_.at(handle).path].device;
}

FileError ScriptedPlatform::reserve_space(int handle, std::size_t bytes) {
    FileError error = answer(handle, record({"reserve", handle, {}, bytes, FileError::none}));
    if (error != FileError::none || !can_reserve) return error;
    const std::size_t have = written_content(open_.at(handle)).size();
    // bytes is the total size wanted: 2500 for a file of 2000 needs 500 more. Nothing is set
    // aside; only the fit is tested.
    const std::size_t need = bytes > have ? bytes - have : 0;
    const std::size_t used = used_space();
    if (used + need > disk_capacity) {
        // Goes through answer again because the first pass noted none; a disk found full here must
        // count against the handle.
        error = answer(handle, FileError::disk_full);
        file_calls.back().result = error;
    }
    return error;
}

FileError ScriptedPlatform::sync_file(int handle) {
    return answer(handle, record({"sync", handle, {}, 0, FileError::none}));
}

}  // namespace quentora
