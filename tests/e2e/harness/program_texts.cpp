#include "harness/program_texts.h"

#include <cstdio>

namespace e2e {

std::string prompt(int k) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%2d:", k);
    return buf;
}

std::string trimmed(std::string_view text) {
    std::string s(text);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string report_pattern(std::string_view words) {
    return std::string(words) + " in module QUENTORA at address " + std::string(address_pattern);
}

std::vector<std::string> entry_rows(const std::vector<std::string>& lines) {
    std::vector<std::string> rows = {"", " " + std::string(title), "", std::string(instruction), "",
                                     std::string(ruler)};
    for (size_t k = 1; k <= 10; ++k) {
        rows.push_back(trimmed(prompt(static_cast<int>(k)) + (k <= lines.size() ? lines[k - 1] : "")));
    }
    rows.insert(rows.end(), {"", ""});
    return rows;
}

std::string records(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

testing::AssertionResult enter_line(PtySession& t, int k, std::string_view keys) {
    const std::string p = prompt(k);
    auto ready = t.wait_for(
        [&] {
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
