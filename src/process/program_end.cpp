#include "process/program_end.h"

#include "announcement/announcement_file.h"
#include "process/display_handback.h"
#include "process/failure_report.h"
#include "process/messages.h"
#include "process/report_out.h"

namespace quentora {

namespace {

constexpr std::uint8_t failure_status = 255;

// The end sequence comes round again only when closing a channel failed.
// A channel still open then was left open by a refused move to the end of
// the file, and gets one more closing. Should that fail as well, the handle
// goes back to the system as it is: its buffer was written before the
// failing step, and trying again would only fail again.
void give_up_unclosable_channel(Program& p) {
    if (!p.channels.open) return;
    p.platform.close_file(p.channels.open->handle);
    p.channels.open.reset();
}

void close_open_channels(Program& p) {
    p.process.ending = true;
    if (++p.process.end_rounds > 2) give_up_unclosable_channel(p);
    if (p.channels.open) close_channels(p, {});
}

// Break checking and the vectors go back only if start-up took them.
void give_back_handlers(Program& p) {
    if (!p.process.handlers_installed) return;
    p.platform.set_break_checking(p.process.saved_break_checking);
    p.platform.restore_handlers();
    p.process.handlers_installed = false;
}

[[noreturn]] void run_end_sequence(Program& p) {
    close_open_channels(p);
    if (key_wait_due(p)) key_wait(p);
    give_display_back(p);
    give_back_handlers(p);
    p.platform.exit_to_system(p.process.exit_status);
    throw ProgramExit{p.process.exit_status};
}

}  // namespace

void end_program(Program& p) {
    p.process.pending_failure = 0;
    run_end_sequence(p);
}

void raise_failure(Program& p, std::uint8_t failure) {
    p.process.pending_failure = failure;
    p.channels.selected = 0;  // later output goes to the screen
    p.process.exit_status = failure_status;
    write_failure_report(p, failure);
    run_end_sequence(p);
}

void stop_on_break(Program& p) {
    p.platform.flush_keyboard();
    p.process.pending_failure = break_code;
    report_text(p, break_message);
    run_end_sequence(p);
}

}  // namespace quentora
