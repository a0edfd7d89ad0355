// What the channel operations share: finding the open channel, writing its
// buffer out, and letting it go when a failure takes it along.
#pragma once

#include <cstddef>
#include <cstdint>

#include "program/program.h"

namespace quentora {

// The open channel numbered `channel`, or null.
ChannelRecord* open_channel(Program& p, int channel);

// Why a write-out runs: a full buffer during a print, or the closing.
// A failing write while closing takes the channel along; during a print
// the channel stays open for the end of the program, unless the disk is
// full.
enum class WriteOut : std::uint8_t { forced, closing };

// The pending cut, then the buffer's bytes.
void write_out(Program& p, ChannelRecord& ch, WriteOut when);
// `count` bytes to the file in one write, at its position.
void write_data(Program& p, ChannelRecord& ch, const std::uint8_t* data, std::size_t count,
                WriteOut when);

// Releases the record; the handle must be closed already.
void release_channel(Program& p);
// Closes the handle, releases the record, and raises `failure`.
[[noreturn]] void fail_with_channel_dropped(Program& p, std::uint8_t failure);

}  // namespace quentora
