#include "files/channels.h"

#include <new>

#include "common/characters.h"
#include "common/failure.h"
#include "files/file_failures.h"
#include "files/file_names.h"

namespace quentora {

namespace {

constexpr int last_channel = 255;

// Why a write-out runs: a full buffer during a print, or the closing.
// A failing write while closing takes the channel along; during a print
// the channel stays open for the end of the program, unless the disk is
// full.
enum class WriteOut : std::uint8_t { forced, closing };

// ---- Finding and letting go of the open channel ----

ChannelRecord* open_channel(Files& f, int channel) {
    ChannelRecord* ch = f.channels.open.get();
    return ch != nullptr && ch->channel == channel ? ch : nullptr;
}

// Releases the record; the handle must be closed already.
void release_channel(Files& f) {
    if (f.channels.open && f.channels.selected == f.channels.open->channel)
        f.channels.selected = 0;
    f.channels.open.reset();
}

// Closes the handle, releases the record, and fails with `failure`.
[[noreturn]] void fail_with_channel_dropped(Files& f, Failure failure) {
    if (f.channels.open) {
        f.platform.close_file(f.channels.open->handle);  // already failing: its answer adds nothing
        release_channel(f);
    }
    fail(failure);
}

// ---- Opening ----

// The existing file opened for writing, or a new one created and opened.
int open_or_create(Files& f, const std::string& path) {
    FileResult<int> opened = f.platform.open_for_writing(path);
    if (opened.ok()) return opened.value;
    if (opened.error != FileError::not_found) fail(failure_for(FileStep::open, opened.error));
    const FileResult<int> created = f.platform.create_file(path);
    if (!created.ok()) fail(failure_for(FileStep::create, created.error));
    if (const FileError e = f.platform.close_file(created.value); e != FileError::none)
        fail(failure_for(FileStep::close, e));
    opened = f.platform.open_for_writing(path);
    if (!opened.ok()) fail(failure_for(FileStep::reopen, opened.error));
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

// ---- Writing out ----

// A write-out that failed: while closing, or with the disk full, the
// channel goes along.
[[noreturn]] void fail_write_out(Files& f, Failure failure, WriteOut when) {
    if (when == WriteOut::closing || failure == Failure::disk_full)
        fail_with_channel_dropped(f, failure);
    fail(failure);
}

void check_write(Files& f, const FileResult<std::size_t>& written, std::size_t asked,
                 WriteOut when) {
    if (written.ok() && written.value == asked) return;
    // A short count is a full disk; what fitted stays in the file.
    fail_write_out(f, written.ok() ? Failure::disk_full : failure_for(FileStep::write, written.error),
                   when);
}

// The old content cut off at the file position.
void cut(Files& f, ChannelRecord& ch, WriteOut when) {
    if (const FileError e = f.platform.cut_file(ch.handle); e != FileError::none)
        fail_write_out(f, failure_for(FileStep::write, e), when);
}

// `count` bytes to the file in one write, at its position.
void write_data(Files& f, ChannelRecord& ch, const std::uint8_t* data, std::size_t count,
                WriteOut when) {
    check_write(f, f.platform.write_file(ch.handle, data, count), count, when);
}

// The pending truncation, then the buffer's bytes.
void write_out(Files& f, ChannelRecord& ch, WriteOut when) {
    if (ch.truncation_pending) {
        // The mark goes only once the file is truncated: a truncation that
        // failed is tried again before any data is written, so the file
        // never holds new bytes followed by a rest of its old content.
        cut(f, ch, when);
        ch.truncation_pending = false;
    }
    const std::size_t count = ch.fill_count;
    ch.fill_count = 0;  // before the write: a failed write is not made twice
    if (count != 0) write_data(f, ch, ch.buffer.data(), count, when);
}

// Appends `bytes` to the buffer, writing it out whenever it is full; a rest
// of a whole buffer or more goes to the file directly.
void store(Files& f, ChannelRecord& ch, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (ch.fill_count == ch.buffer_capacity) {
            write_out(f, ch, WriteOut::forced);
            const std::size_t rest = bytes.size() - i;
            if (rest >= ch.buffer_capacity) {
                write_data(f, ch, reinterpret_cast<const std::uint8_t*>(bytes.data() + i), rest,
                           WriteOut::forced);
                return;
            }
        }
        ch.buffer[ch.fill_count++] = static_cast<std::uint8_t>(bytes[i]);
    }
}

// ---- Closing ----

void move_to_end(Files& f, ChannelRecord& ch) {
    // A channel whose move failed once is closed without it: the end of the
    // program closes it after the report and must not fail on it forever.
    if (ch.end_move_failed) return;
    if (const FileError e = f.platform.seek_to_end(ch.handle); e != FileError::none) {
        ch.end_move_failed = true;
        fail(failure_for(FileStep::seek, e));  // the channel stays open
    }
}

void close_channel(Files& f, ChannelRecord& ch) {
    write_out(f, ch, WriteOut::closing);
    move_to_end(f, ch);
    // Data the disk did not take is a failed write, not a closed file.
    if (const FileError e = f.platform.sync_file(ch.handle); e != FileError::none)
        fail_with_channel_dropped(f, failure_for(FileStep::write, e));
    const FileError closed = f.platform.close_file(ch.handle);
    release_channel(f);  // the handle is gone whatever closing answered
    if (closed != FileError::none) fail(failure_for(FileStep::close, closed));
}

}  // namespace

void open_for_output(Files& f, std::string_view name, int channel, int record_length) {
    if (name.empty() || channel < 1 || channel > last_channel)
        fail(Failure::bad_file_name_or_number);
    if (open_channel(f, channel) != nullptr) fail(Failure::file_already_open);
    if (record_length != no_record_length && record_length < 1)
        fail(Failure::illegal_function_call);
    std::string path = resolve_name(f.platform, name);
    // The program keeps one file open at a time.
    if (f.channels.open)
        fail(f.channels.open->full_path == path ? Failure::file_already_open
                                                : Failure::too_many_files);
    const int handle = open_or_create(f, path);
    std::unique_ptr<ChannelRecord> ch = allocate_record(buffer_capacity_for(record_length));
    if (!ch) {
        f.platform.close_file(handle);
        fail(Failure::out_of_memory);
    }
    ch->channel = static_cast<std::uint8_t>(channel);
    ch->handle = handle;
    ch->full_path = std::move(path);
    // Only a disk file is truncated before its new content; a device is not.
    ch->truncation_pending = f.platform.is_disk_file(handle);
    f.channels.open = std::move(ch);
}

void reserve_for_output(Files& f, int channel, std::size_t bytes) {
    ChannelRecord* ch = open_channel(f, channel);
    if (ch == nullptr) fail(Failure::bad_file_name_or_number);
    // Nothing to protect once the old content is truncated, or on a device.
    if (!ch->truncation_pending) return;
    // The file is still as it was: it goes back untouched when there is no room.
    if (const FileError e = f.platform.reserve_space(ch->handle, bytes); e != FileError::none)
        fail_with_channel_dropped(f, failure_for(FileStep::write, e));
}

void select_channel(Files& f, int channel) {
    if (open_channel(f, channel) == nullptr) fail(Failure::bad_file_name_or_number);
    f.channels.selected = channel;
}

void print_line_to_channel(Files& f, std::string_view text) {
    ChannelRecord* ch = open_channel(f, f.channels.selected);
    if (ch == nullptr) fail(Failure::bad_file_name_or_number);
    // The line width is unlimited: no line end goes in front of the text.
    store(f, *ch, text);
    store(f, *ch, line_end);
    f.channels.selected = 0;  // the channel serves one print only
}

void close_channels(Files& f, const std::vector<int>& list) {
    f.channels.selected = 0;
    if (list.empty()) {
        if (f.channels.open) close_channel(f, *f.channels.open);
        return;
    }
    for (int channel : list)
        if (ChannelRecord* ch = open_channel(f, channel)) close_channel(f, *ch);
}

void end_selection(Files& f) { f.channels.selected = 0; }

}  // namespace quentora
