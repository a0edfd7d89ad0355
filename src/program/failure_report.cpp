#include "program/failure_report.h"

#include <array>
#include <string_view>

#include "program/messages.h"
#include "console/report_out.h"

namespace quentora {

namespace {

// Four upper-case hex digits with leading zeros; no memory needed.
void report_hex4(Program& p, std::uint16_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        report_char(p, static_cast<std::uint8_t>(digits[(value >> shift) & 0xF]));
}

// A short fixed pause before the wait, counted rather than timed.
void busy_pause() {
    for (int pass = 0; pass < 200; ++pass) {
        volatile int count = 1000;
        while (count > 0) count = count - 1;
    }
}

}  // namespace

void write_failure_report(Program& p, std::uint8_t failure) {
    report_text(p, line_end);
    report_text(p, failure_words(failure));
    report_text(p, report_in);
    report_text(p, report_module);
    report_text(p, module_name);
    report_text(p, report_at_address);
    report_hex4(p, p.platform.image_segment());
    report_char(p, ':');
    report_hex4(p, p.process.step_place);
    report_text(p, line_end);
}

bool key_wait_due(const Program& p) {
    return p.process.pending_failure != 0 && !p.screen.input_redirected &&
           !p.screen.output_redirected;
}

void key_wait(Program& p) {
    report_text(p, line_end);
    report_text(p, key_wait_text);
    busy_pause();
    p.platform.flush_keyboard();  // keys typed ahead do not answer
    try {
        p.platform.read_key();
    } catch (const DeviceFailure&) {
        // A keyboard that fails ends the wait: there is no key to come.
    }
    p.platform.flush_keyboard();  // nor is anything left for the system, such as an extended key's second code
    report_text(p, line_end);
}

}  // namespace quentora
