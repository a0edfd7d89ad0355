/*
 * Builds expected screen rows and byte streams from the header's fixed texts, with entry_rows
 * joining prompt and trimmed to mirror the display.
 */
#include "support/screen_texts.h"

#include <cstdio>

namespace quentora::test {

std::string prompt(int k) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%2d:", k);
    return buf;
}

std::string trimmed(std::string_view text) {
    std::string s(text);
    // For an empty or all-blank text the search gives npos, and npos + 1 wraps to 0, so everything
    // is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::vector<std::string> entry_rows(const std::vector<std::string>& lines) {
    std::vector<std::string> rows = {"", " " + std::string(title), "", std::string(instruction), "",
                                     std::string(ruler)};
    // Missing lines leave a bare prompt, so two lines give " 3:" to "10:" alone; lines past the
    // tenth are ignored.
    for (size_t k = 1; k <= 10; ++k)
        rows.push_back(trimmed(prompt(static_cast<int>(k)) + (k <= lines.size() ? lines[k - 1] : "")));
    rows.insert(rows.end(), {"", ""});
    return rows;
}

std::string redirected_header() {
    // Unlike row 2 of entry_rows, the title has no leading blank here.
    return std::string(title) + "\r\n\r\n" + std::string(instruction) + "\r\n\r\n" +
           std::string(ruler) + "\r\n";
}

std::string records(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::string typed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r";
    return out;
}

}  // namespace quentora::test
