// File channels: opening a file for output under a channel number, disk
// space reserved for its content, selecting it for one print, the print into its
// buffer, and closing (write out, move to the end, flush to the disk,
// close). At most one file is open in this program. A failing step throws
// StepFailed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace quentora {

// The buffer of a sequential file opened without a record length.
inline constexpr std::size_t channel_buffer_size = 512;
inline constexpr int no_record_length = -1;

struct ChannelRecord {
    std::uint8_t channel = 0;
    int handle = -1;
    // The new content replaces the old: the file is truncated ("cut") at
    // its start before the first data goes in.
    bool truncation_pending = false;
    // The move to the end failed once while closing; the next close skips it
    // so the end of the program does not fail on it again and again.
    bool end_move_failed = false;
    std::uint16_t buffer_capacity = channel_buffer_size;
    std::uint16_t fill_count = 0;
    std::vector<std::uint8_t> buffer;  // buffer_capacity bytes, zero-filled
    std::string full_path;
};

struct Channels {
    std::unique_ptr<ChannelRecord> open;  // the one open channel, if any
    int selected = 0;                     // 0: output goes to the screen
};

// What the file layer works on: its channels and the host's file services.
struct Files {
    explicit Files(Platform& host) : platform(host) {}
    Platform& platform;
    Channels channels;
};

// Output is the only mode a channel has here. A record length sets the
// buffer's size; without one it holds channel_buffer_size bytes.
void open_for_output(Files& f, std::string_view name, int channel,
                     int record_length = no_record_length);
// Reserves disk space ("room") in the open channel's file for `bytes` of
// new content, so a full disk is found before the old content is truncated.
void reserve_for_output(Files& f, int channel, std::size_t bytes);
void select_channel(Files& f, int channel);
// print_line with a channel selected: the text and CR LF into the channel's
// buffer; the selection ends.
void print_line_to_channel(Files& f, std::string_view text);
// An empty list closes every open channel.
void close_channels(Files& f, const std::vector<int>& list);
// Drops the selection: later output goes to the screen.
void end_selection(Files& f);

}  // namespace quentora
