// The end of every run: the failure report or the break message, the
// closing of what is open, the key wait, and what goes back to the system.
#include "common/characters.h"
#include "common/failure.h"
#include "program/messages.h"
#include "program/program.h"

namespace quentora {

namespace {

// Four upper-case hex digits with leading zeros; no memory needed.
void report_hex4(Console& c, std::uint16_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        report_char(c, static_cast<std::uint8_t>(digits[(value >> shift) & 0xF]));
}

// A short fixed pause before the wait, counted rather than timed.
void busy_pause() {
    for (int pass = 0; pass < 200; ++pass) {
        volatile int count = 1000;
        while (count > 0) count = count - 1;
    }
}

// "Hit any key to return to system" between line ends; one key ends it.
void key_wait(Program& p) {
    Console& c = p.console;
    report_text(c, line_end);
    report_text(c, key_wait_text);
    busy_pause();
    p.platform.flush_keyboard();  // keys typed ahead do not answer
    // A keyboard that fails ends the wait: no key is to come, and the run
    // has been reported already.
    stop_of([&] { p.platform.read_key(); });
    p.platform.flush_keyboard();  // nor is anything left for the system, such as an extended key's second code
    report_text(c, line_end);
}

void note_failure(Program& p, std::uint8_t failure) {
    p.process.pending_failure = failure_stop(failure);
    end_selection(p.files);  // later output goes to the screen
    p.process.exit_status = failure_status;
    write_failure_report(p, failure);
}

void note_break(Program& p) {
    p.platform.flush_keyboard();
    p.process.pending_failure = break_stop;
    report_text(p.console, break_message);
}

Stop close_all(Program& p) {
    return stop_of([&] { close_channels(p.files, {}); });
}

// A closing that fails is reported and closing goes on with what is still
// open. That ends: every failing closing releases its channel, except a
// refused move to the end of the file, which the next closing leaves out.
void close_what_is_open(Program& p) {
    for (Stop stop = close_all(p); stop.kind == Stop::Kind::failure; stop = close_all(p))
        note_failure(p, stop.failure);
}

// Break checking and the vectors go back only if start-up took them.
void give_back_handlers(Program& p) {
    if (!p.process.handlers_installed) return;
    p.platform.set_break_checking(p.process.saved_break_checking);
    p.platform.restore_handlers();
    p.process.handlers_installed = false;
}

}  // namespace

void write_failure_report(Program& p, std::uint8_t failure) {
    Console& c = p.console;
    report_text(c, line_end);
    report_text(c, failure_words(failure));
    report_text(c, report_in);
    report_text(c, report_module);
    report_text(c, module_name);
    report_text(c, report_at_address);
    report_hex4(c, p.platform.image_segment());
    report_char(c, ':');
    report_hex4(c, p.process.step_place);
    report_text(c, line_end);
}

// The wait reads the keyboard start-up took over: a start-up that failed
// taking it has none to wait on.
bool key_wait_due(const Program& p) {
    return p.process.pending_failure != no_stop && p.process.handlers_installed &&
           !p.console.screen.input_redirected && !p.console.screen.output_redirected;
}

std::uint8_t end_program(Program& p, Stop stop) {
    if (stop == break_stop) note_break(p);
    else if (stop.kind == Stop::Kind::failure) note_failure(p, stop.failure);
    close_what_is_open(p);
    if (key_wait_due(p)) key_wait(p);
    give_display_back(p.console);
    give_back_handlers(p);
    p.platform.exit_to_system(p.process.exit_status);
    return p.process.exit_status;
}

}  // namespace quentora
