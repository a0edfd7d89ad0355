// What the tests know of the program from outside: its fixed texts, the
// entry screen they make, and typing a line behind a prompt.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "harness/pty_session.h"

namespace e2e {

inline constexpr std::string_view title = "Marquelle text editor.....";
inline constexpr std::string_view instruction =
    "Enter up to 10 lines for your Marquelle text announcement.";
inline constexpr std::string_view ruler =
    "   ---------1---------2---------3---------4---------5---------6---------7";
inline constexpr std::string_view hit_any_key = "Hit any key to return to system";
// The address of a failure report: two groups of four upper-case hex digits.
inline constexpr std::string_view address_pattern = "[0-9A-F]{4}:[0-9A-F]{4}";

std::string prompt(int k);  // " 1:" .. " 9:", "10:"
// A row's text as PtySession::line gives it: trailing blanks left off.
std::string trimmed(std::string_view text);

// The first row of a failure report, without its line ends, as a regex.
std::string report_pattern(std::string_view words);

// Rows 1 to 18 of the entry screen on 80 columns after ten lines shorter
// than 77 characters, trailing blanks left off.
std::vector<std::string> entry_rows(const std::vector<std::string>& lines);

// The announcement file the lines make: each one followed by CR LF.
std::string records(const std::vector<std::string>& lines);

// Waits until prompt k stands at the cursor with nothing typed behind it,
// then types `keys` and Enter.
testing::AssertionResult enter_line(PtySession& t, int k, std::string_view keys);
// Lines first_k, first_k + 1, ... from `lines`, one at a time.
testing::AssertionResult enter_lines(PtySession& t, const std::vector<std::string>& lines,
                                     int first_k = 1);

}  // namespace e2e
