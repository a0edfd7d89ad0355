// Selecting a channel, printing a line into its buffer, writing it out.
#include "files/channel_output.h"

#include <string_view>

#include "files/announcement_file.h"
#include "files/file_failures.h"
#include "program/program_end.h"

namespace quentora {

namespace {

constexpr std::string_view line_end = "\r\n";

void check_write(Program& p, const FileResult<std::size_t>& written, std::size_t asked,
                 WriteOut when) {
    if (written.ok() && written.value == asked) return;
    // A short count is a full disk; what fitted stays in the file.
    const std::uint8_t failure =
        written.ok() ? failure::disk_full : failure_for(FileStep::write, written.error);
    if (when == WriteOut::closing || failure == failure::disk_full)
        fail_with_channel_dropped(p, failure);
    raise_failure(p, failure);
}

// Appends `bytes` to the buffer, writing it out whenever it is full; a rest
// of a whole buffer or more goes to the file directly.
void store(Program& p, ChannelRecord& ch, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (ch.fill_count == ch.buffer_capacity) {
            write_out(p, ch, WriteOut::forced);
            const std::size_t rest = bytes.size() - i;
            if (rest >= ch.buffer_capacity) {
                write_data(p, ch, reinterpret_cast<const std::uint8_t*>(bytes.data() + i), rest,
                           WriteOut::forced);
                return;
            }
        }
        ch.buffer[ch.fill_count++] = static_cast<std::uint8_t>(bytes[i]);
    }
}

}  // namespace

ChannelRecord* open_channel(Program& p, int channel) {
    ChannelRecord* ch = p.channels.open.get();
    return ch != nullptr && ch->channel == channel ? ch : nullptr;
}

void write_data(Program& p, ChannelRecord& ch, const std::uint8_t* data, std::size_t count,
                WriteOut when) {
    check_write(p, p.platform.write_file(ch.handle, data, count), count, when);
}

void write_out(Program& p, ChannelRecord& ch, WriteOut when) {
    if (ch.truncation_pending) {
        // The mark goes only once the cut is made: a cut that failed is
        // tried again before any data is written, so the file never holds
        // new bytes followed by a rest of its old content.
        write_data(p, ch, nullptr, 0, when);
        ch.truncation_pending = false;
    }
    const std::size_t count = ch.fill_count;
    ch.fill_count = 0;  // before the write: a failed write is not made twice
    if (count != 0) write_data(p, ch, ch.buffer.data(), count, when);
}

void release_channel(Program& p) {
    if (p.channels.open && p.channels.selected == p.channels.open->channel)
        p.channels.selected = 0;
    p.channels.open.reset();
}

void fail_with_channel_dropped(Program& p, std::uint8_t failure) {
    if (p.channels.open) {
        p.platform.close_file(p.channels.open->handle);  // already failing: its answer adds nothing
        release_channel(p);
    }
    raise_failure(p, failure);
}

void select_channel(Program& p, int channel) {
    if (open_channel(p, channel) == nullptr) raise_failure(p, failure::bad_file_name_or_number);
    p.channels.selected = channel;
}

void print_line_to_channel(Program& p, std::string_view text) {
    ChannelRecord* ch = open_channel(p, p.channels.selected);
    if (ch == nullptr) raise_failure(p, failure::bad_file_name_or_number);
    // The line width is unlimited: no line end goes in front of the text.
    store(p, *ch, text);
    store(p, *ch, line_end);
    p.channels.selected = 0;  // the channel serves one print only
}

}  // namespace quentora
