// The channel record of an open file, with its output buffer, and the
// selected channel. At most one file is open in this program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quentora {

// The buffer of a sequential file opened without a record length.
inline constexpr std::size_t channel_buffer_size = 512;

enum class ChannelMode : std::uint8_t { output = 2 };

struct ChannelRecord {
    std::uint8_t channel = 0;
    ChannelMode mode = ChannelMode::output;
    int handle = -1;
    std::uint8_t line_width = 255;  // 255: unlimited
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

}  // namespace quentora
