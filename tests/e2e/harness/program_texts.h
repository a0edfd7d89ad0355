// What the end-to-end tests know of the program from outside: the shared
// screen texts, the report's pattern, and typing a line behind a prompt.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "harness/pty_session.h"
#include "support/screen_texts.h"

namespace e2e {

using quentora::test::entry_rows;
using quentora::test::hit_any_key;
using quentora::test::instruction;
using quentora::test::prompt;
using quentora::test::records;
using quentora::test::ruler;
using quentora::test::title;
using quentora::test::trimmed;

// The address of a failure report: two groups of four upper-case hex digits.
inline constexpr std::string_view address_pattern = "[0-9A-F]{4}:[0-9A-F]{4}";

// The first row of a failure report, without its line ends, as a regex.
std::string report_pattern(std::string_view words);

// Waits until prompt k stands at the cursor with nothing typed behind it,
// then types `keys` and Enter.
testing::AssertionResult enter_line(PtySession& t, int k, std::string_view keys);
// Lines first_k, first_k + 1, ... from `lines`, one at a time.
testing::AssertionResult enter_lines(PtySession& t, const std::vector<std::string>& lines,
                                     int first_k = 1);

}  // namespace e2e
