/*
 * Builds the regex for a failure report's first row, and types lines behind numbered prompts,
 * waiting for each prompt before its line goes out.
 */
#include "harness/program_texts.h"

namespace e2e {

std::string report_pattern(std::string_view words) {
    return std::string(words) + " in module QUENTORA at address " + std::string(address_pattern);
}

testing::AssertionResult enter_line(PtySession& t, int k, std::string_view keys) {
    const std::string p = prompt(k);
    auto ready = t.wait_for(
        [&] {
            // A prompt such as " 1:" or "10:" fills columns 1 to 3, so column 4 means nothing is
            // typed yet.
            const Pos c = t.cursor();
            return c.col == 4 && t.row_text(c.row).starts_with(p);
        },
        "prompt \"" + p + "\" waiting for its line");
    if (!ready) return ready;
    t.type(keys);
    t.type("\r");
    return testing::AssertionSuccess();
}

testing::AssertionResult enter_lines(PtySession& t, const std::vector<std::string>& lines,
                                     int first_k) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto entered = enter_line(t, first_k + static_cast<int>(i), lines[i]);
        if (!entered) return entered;
    }
    return testing::AssertionSuccess();
}

}  // namespace e2e
