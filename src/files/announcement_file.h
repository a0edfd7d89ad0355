// The file channel operations: open for output, select, print a line to
// the channel, write out and close.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "program/program.h"

namespace quentora {

inline constexpr int no_record_length = -1;

void open_for_output(Program& p, std::string_view name, int channel, int record_length,
                     ChannelMode mode);
// Reserves room in the open channel's file for `bytes` of new content, so a
// full disk is found before the old content is cut.
void reserve_for_output(Program& p, int channel, std::size_t bytes);
void select_channel(Program& p, int channel);
// The file side of print_line: the text and CR LF into the channel's buffer.
void print_line_to_channel(Program& p, std::string_view text);
// An empty list closes every open channel.
void close_channels(Program& p, const std::vector<int>& list);

}  // namespace quentora
