#include "program/program_end.h"

#include "files/announcement_file.h"
#include "console/display_handback.h"
#include "program/failure_report.h"
#include "program/messages.h"
#include "console/report_out.h"

namespace quentora {

namespace {

constexpr std::uint8_t failure_status = 255;

// Break checking and the vectors go back only if start-up took them.
void give_back_handlers(Program& p) {
    if (!p.process.handlers_installed) return;
    p.platform.set_break_checking(p.process.saved_break_checking);
    p.platform.restore_handlers();
    p.process.handlers_installed = false;
}

[[noreturn]] void run_end_sequence(Program& p) {
    // A failing closing comes back here through raise_failure. That ends:
    // every failing closing releases its channel, except a refused move to
    // the end of the file, which the next closing leaves out.
    close_channels(p, {});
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
