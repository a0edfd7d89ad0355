// Start-up, before the entry sequence: the version test, NO87, the
// handlers and the display; and the whole run from there to its end.
// The DOS version test stays although no terminal host answers below 5.0:
// it is start-up's contract, and other hosts may answer differently.
#include <string>
#include <string_view>

#include "common/characters.h"
#include "program/messages.h"
#include "program/program.h"

namespace quentora {

namespace {

constexpr std::string_view no87_prefix = "NO87=";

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

// Below 2.0 nothing can be written; 2.00 to 2.09 are told why.
bool dos_version_accepted(Program& p) {
    const DosVersion version = p.platform.dos_version();
    if (version.major > 2 || (version.major == 2 && version.minor >= 10)) return true;
    if (version.major == 2) {
        Console& c = p.console;
        report_text(c, line_end);
        report_text(c, run_time_error);
        report_text(c, dos_version_code);
        report_text(c, line_end);
        report_text(c, dos_version_text);
    }
    p.platform.exit_to_system(failure_status);
    return false;
}

void start_up(Program& p) {
    show_no87_text(p);
    take_over_handlers(p);
    adopt_display(p.console);
}

int run_program(Platform& platform) {
    Program p(platform);
    if (!dos_version_accepted(p)) return failure_status;
    return end_program(p, stop_of([&] {
        start_up(p);
        run_entry_sequence(p);
    }));
}

}  // namespace quentora
