// What the tests expect to see of the program, written down once for the
// unit and the end-to-end tests: the fixed texts, the entry screen they
// make, the records of the announcement file, and rows without their
// trailing blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quentora::test {

inline constexpr std::string_view title = "Marquelle text editor.....";
inline constexpr std::string_view instruction =
    "Enter up to 10 lines for your Marquelle text announcement.";
inline constexpr std::string_view ruler =
    "   ---------1---------2---------3---------4---------5---------6---------7";
inline constexpr std::string_view hit_any_key = "Hit any key to return to system";

std::string prompt(int k);  // " 1:" .. " 9:", "10:"
std::string trimmed(std::string_view text);

// Rows 1 to 18 of the entry screen on 80 columns after ten lines shorter
// than 77 characters, trailing blanks left off.
std::vector<std::string> entry_rows(const std::vector<std::string>& lines);

// The entry screen down to the ruler as redirected standard output takes
// it: each text and each empty line ended by CR LF.
std::string redirected_header();

// The announcement file the lines make: each one followed by CR LF.
std::string records(const std::vector<std::string>& lines);
// The same lines as redirected standard input types them: each one ended
// by Enter (CR).
std::string typed(const std::vector<std::string>& lines);

}  // namespace quentora::test
