// Closing channels: write out, move to the end, flush to the disk, close.
#include "files/announcement_file.h"
#include "files/channel_output.h"
#include "files/file_failures.h"
#include "program/program_end.h"

namespace quentora {

namespace {

void move_to_end(Program& p, ChannelRecord& ch) {
    // A channel whose move failed once is closed without it: the end of the
    // program closes it after the report and must not fail on it forever.
    if (ch.end_move_failed) return;
    if (const FileError e = p.platform.seek_to_end(ch.handle); e != FileError::none) {
        ch.end_move_failed = true;
        raise_failure(p, failure_for(FileStep::seek, e));  // the channel stays open
    }
}

void close_channel(Program& p, ChannelRecord& ch) {
    write_out(p, ch, WriteOut::closing);
    move_to_end(p, ch);
    // Data the disk did not take is a failed write, not a closed file.
    if (const FileError e = p.platform.sync_file(ch.handle); e != FileError::none)
        fail_with_channel_dropped(p, failure_for(FileStep::write, e));
    const FileError closed = p.platform.close_file(ch.handle);
    release_channel(p);  // the handle is gone whatever closing answered
    if (closed != FileError::none) raise_failure(p, failure_for(FileStep::close, closed));
}

}  // namespace

void close_channels(Program& p, const std::vector<int>& list) {
    p.channels.selected = 0;
    if (list.empty()) {
        if (p.channels.open) close_channel(p, *p.channels.open);
        return;
    }
    for (int channel : list)
        if (ChannelRecord* ch = open_channel(p, channel)) close_channel(p, *ch);
}

}  // namespace quentora
