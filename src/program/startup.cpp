#include "program/startup.h"

#include <string>
#include <string_view>

#include "program/entry_sequence.h"
#include "console/screen.h"
#include "program/messages.h"
#include "program/program_end.h"
#include "console/report_out.h"

namespace quentora {

namespace {

constexpr std::uint8_t start_up_failure_status = 255;
constexpr std::string_view no87_prefix = "NO87=";

[[noreturn]] void end_at_start_up(Program& p) {
    p.platform.exit_to_system(start_up_failure_status);
    throw ProgramExit{start_up_failure_status};
}

// Too old a system: below 2.0 nothing can be written; 2.00 to 2.09 are told why.
void check_dos_version(Program& p) {
    const DosVersion version = p.platform.dos_version();
    if (version.major < 2) end_at_start_up(p);
    if (version.major > 2 || version.minor >= 10) return;
    report_text(p, line_end);
    report_text(p, run_time_error);
    report_text(p, dos_version_code);
    report_text(p, line_end);
    report_text(p, dos_version_text);
    end_at_start_up(p);
}

void write_stdout_text(Program& p, std::string_view text) {
    for (char ch : text) p.platform.write_stdout(static_cast<std::uint8_t>(ch));
}

// NO87 only ever shows its text, and only when that is not all blanks.
void show_no87_text(Program& p) {
    for (const std::string& entry : p.platform.environment()) {
        if (!entry.starts_with(no87_prefix)) continue;
        const std::size_t start = entry.find_first_not_of(' ', no87_prefix.size());
        if (start == std::string::npos) return;
        write_stdout_text(p, std::string_view(entry).substr(start));
        write_stdout_text(p, line_end);
        return;
    }
}

void take_over_handlers(Program& p) {
    p.process.saved_break_checking = p.platform.break_checking();
    p.platform.set_break_checking(false);
    p.platform.install_handlers();
    p.process.handlers_installed = true;
}

}  // namespace

void start_up(Program& p) {
    check_dos_version(p);
    show_no87_text(p);
    take_over_handlers(p);
    adopt_display(p);
}

int run_program(Platform& platform) {
    Program p(platform);
    try {
        start_up(p);
        run_entry_sequence(p);  // ends the program itself
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace quentora
