// The channel record of an open file, with its 512-byte output buffer, and
// the selected channel. At most one file is open in this program.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace quentora {

inline constexpr std::size_t channel_buffer_size = 512;

enum class ChannelMode : std::uint8_t { output = 2 };

struct ChannelRecord {
    std::uint8_t channel = 0;
    ChannelMode mode = ChannelMode::output;
    int handle = -1;
    std::uint8_t line_width = 255;  // 255: unlimited
    bool truncation_pending = false;
    std::uint16_t buffer_capacity = channel_buffer_size;
    std::uint16_t fill_count = 0;
    std::array<std::uint8_t, channel_buffer_size> buffer{};
    std::string full_path;
};

struct Channels {
    std::unique_ptr<ChannelRecord> open;  // the one open channel, if any
    int selected = 0;                     // 0: output goes to the screen
};

}  // namespace quentora
