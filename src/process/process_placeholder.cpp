// Placeholder: the program end is being written. Ends plainly meanwhile.
#include "announcement/entry_sequence.h"
#include "console/screen.h"
#include "process/messages.h"
#include "process/program_end.h"
#include "process/startup.h"

namespace quentora {
// Every number gets the same words here; the argument is ignored.
std::string_view failure_words(std::uint8_t) { return "Unprintable error"; }
void report_out(Program& p, std::uint8_t ch) { p.platform.write_stdout(ch); }
// The platform gets the status first, because the throw leaves at once; ProgramExit carries the
// same status up to run_program, which returns it.
void end_program(Program& p) {
    p.platform.exit_to_system(0);
    throw ProgramExit{0};
}
// Leaves the same way as end_program, but with status 255 for every failure number; the number
// itself survives only in pending_failure.
void raise_failure(Program& p, std::uint8_t failure) {
    p.process.pending_failure = failure;
    p.platform.exit_to_system(255);
    throw ProgramExit{255};
}
void stop_on_break(Program& p) {
    p.platform.exit_to_system(0);
    throw ProgramExit{0};
}
void start_up(Program& p) {
    p.platform.install_handlers();
    adopt_display(p);
}
int run_program(Platform& platform) {
    Program p(platform);
    try {
        // Start-up runs inside the try as well, so a ProgramExit thrown there also becomes the
        // return value.
        start_up(p);
        run_entry_sequence(p);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}
}  // namespace quentora
