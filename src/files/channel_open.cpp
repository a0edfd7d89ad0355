// Opening a file for output as a channel, and reserving room for its content.
#include <new>
#include <string>

#include "files/announcement_file.h"
#include "files/channel_output.h"
#include "files/file_failures.h"
#include "files/name_resolution.h"
#include "program/program_end.h"

namespace quentora {

namespace {

constexpr int last_channel = 255;

// The existing file opened for writing, or a new one created and opened.
int open_or_create(Program& p, const std::string& path) {
    FileResult<int> opened = p.platform.open_for_writing(path);
    if (opened.ok()) return opened.value;
    if (opened.error != FileError::not_found)
        raise_failure(p, failure_for(FileStep::open, opened.error));
    const FileResult<int> created = p.platform.create_file(path);
    if (!created.ok()) raise_failure(p, failure_for(FileStep::create, created.error));
    if (const FileError e = p.platform.close_file(created.value); e != FileError::none)
        raise_failure(p, failure_for(FileStep::close, e));
    opened = p.platform.open_for_writing(path);
    if (!opened.ok()) raise_failure(p, failure_for(FileStep::reopen, opened.error));
    return opened.value;
}

std::unique_ptr<ChannelRecord> allocate_record(std::uint16_t capacity) noexcept {
    try {
        auto ch = std::make_unique<ChannelRecord>();
        ch->buffer_capacity = capacity;
        ch->buffer.assign(capacity, 0);
        return ch;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::uint16_t buffer_capacity_for(int record_length) {
    return static_cast<std::uint16_t>(record_length == no_record_length ? channel_buffer_size
                                                                        : record_length);
}

}  // namespace

void open_for_output(Program& p, std::string_view name, int channel, int record_length,
                     ChannelMode mode) {
    if (name.empty() || channel < 1 || channel > last_channel)
        raise_failure(p, failure::bad_file_name_or_number);
    if (open_channel(p, channel) != nullptr) raise_failure(p, failure::file_already_open);
    if (record_length != no_record_length && record_length < 1)
        raise_failure(p, failure::illegal_function_call);
    std::string path = resolve_name(p, name);
    // The program keeps one file open at a time.
    if (p.channels.open)
        raise_failure(p, p.channels.open->full_path == path ? failure::file_already_open
                                                            : failure::too_many_files);
    const int handle = open_or_create(p, path);
    std::unique_ptr<ChannelRecord> ch = allocate_record(buffer_capacity_for(record_length));
    if (!ch) {
        p.platform.close_file(handle);
        raise_failure(p, failure::out_of_memory);
    }
    ch->channel = static_cast<std::uint8_t>(channel);
    ch->mode = mode;
    ch->handle = handle;
    ch->full_path = std::move(path);
    // Only a disk file is cut before its new content; a device is not.
    ch->truncation_pending = p.platform.is_disk_file(handle);
    p.channels.open = std::move(ch);
}

void reserve_for_output(Program& p, int channel, std::size_t bytes) {
    ChannelRecord* ch = open_channel(p, channel);
    if (ch == nullptr) raise_failure(p, failure::bad_file_name_or_number);
    // Nothing to protect once the old content is cut, or on a device.
    if (!ch->truncation_pending) return;
    // The file is still as it was: it goes back untouched when there is no room.
    if (const FileError e = p.platform.reserve_space(ch->handle, bytes); e != FileError::none)
        fail_with_channel_dropped(p, failure_for(FileStep::write, e));
}

}  // namespace quentora
