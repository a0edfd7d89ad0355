// How a run ends when it cannot write the announcement file or is broken
// off, with and without redirection; and what NO87 adds at start-up.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "harness/child_process.h"
#include "harness/e2e_fixture.h"
#include "harness/program_texts.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

// Ten CR LF pairs, one for each of the ten entry lines, so a redirected run gets all its input and
// reaches the writing of the file.
const std::string ten_empty_lines = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
// One key press that arrives as five bytes, which shows whether a key wait takes the whole
// sequence or only its first byte.
const std::string f5 = "\x1b[15~";

class E2eEndings : public E2eTest {
protected:
    // A read-only announcement file: no write permission bit. The program
    // honours it even for root, who could otherwise write through it.
    void make_unwritable_announcement() {
        write_file("mql.txt", "old\r\n");
        chmod("mql.txt", 0444);
    }
    void expect_announcement_untouched() { EXPECT_EQ(read_file("mql.txt"), "old\r\n"); }
    // regex_match must cover the whole text, so anything extra before or after the report on its
    // row fails the check.
    static bool matches(const std::string& text, const std::string& pattern) {
        return std::regex_match(text, std::regex(pattern));
    }
    static bool screen_shows(const PtySession& t, std::string_view text) {
        for (int r = 1; r <= t.rows(); ++r)
            if (t.row_text(r).find(text) != std::string::npos) return true;
        return false;
    }
};

// Ten empty lines fill rows 7 to 16. The report then stands on row 19 between two blank rows, with
// the key prompt on row 21.
TEST_F(E2eEndings, UnwritableFileOnTheConsoleReportsWaitsForAKeyAndEndsWith255) {
    make_unwritable_announcement();
    PtySession t(Command{});
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(10, "")));
    ASSERT_TRUE(t.wait_for_row(21, hit_any_key));
    EXPECT_EQ(t.line(18), "");
    EXPECT_TRUE(matches(t.line(19), report_pattern("Path/File access error"))) << t.line(19);
    EXPECT_EQ(t.line(20), "");
    // Without this pause a program that ends by itself just after showing the prompt could still
    // be seen running, and the check below would pass wrongly.
    t.settle();
    EXPECT_TRUE(t.running()) << "no wait for a key";
    t.type(f5);
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 255);
    EXPECT_EQ(t.cursor(), (Pos{22, 1}));
    for (int r = 22; r <= 25; ++r) EXPECT_EQ(t.line(r), "") << "row " << r;
    // Had the wait taken only the ESC of F5, the remaining "[15~" would still be queued here and
    // would land on the shell's command line.
    EXPECT_EQ(t.unread_input(), "") << "left for the shell";
    expect_announcement_untouched();
}

TEST_F(E2eEndings, UnwritableFileWithStandardOutputRedirectedReportsIntoItWithoutKeyWait) {
    make_unwritable_announcement();
    Command c;
    c.stdout_path = "out.txt";
    PtySession t(c);
    // With standard output in a file no prompt appears on the terminal, so raw mode is the sign
    // that typing can begin.
    ASSERT_TRUE(t.wait_for_raw_mode());
    t.type(std::string(10, '\r'));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 255);
    const std::string before_report =
        quentora::test::redirected_header() +
        " 1:\r\n 2:\r\n 3:\r\n 4:\r\n 5:\r\n 6:\r\n 7:\r\n 8:\r\n 9:\r\n10:\r\n\r\n";
    const std::string out = read_file("out.txt");
    // This has to stop the test on a mismatch: the substr below throws when the output is shorter
    // than the expected prefix.
    ASSERT_TRUE(out.starts_with(before_report)) << testing::PrintToString(out);
    EXPECT_TRUE(matches(out.substr(before_report.size()),
                        "\r\n" + report_pattern("Path/File access error") + "\r\n"))
        << testing::PrintToString(out);
    EXPECT_FALSE(screen_shows(t, "Path/File")) << t.dump();
    EXPECT_FALSE(screen_shows(t, hit_any_key)) << t.dump();
    expect_announcement_untouched();
}

// The report takes the same rows as on the full console, but row 21 stays empty and the cursor
// rests on row 20, because no key prompt follows.
TEST_F(E2eEndings, UnwritableFileWithOnlyStandardInputRedirectedShowsTheReportWithoutKeyWait) {
    make_unwritable_announcement();
    write_file("in.txt", ten_empty_lines);
    Command c;
    c.stdin_path = "in.txt";
    PtySession t(c);
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 255);
    EXPECT_EQ(t.line(16), "10:");
    EXPECT_EQ(t.line(18), "");
    EXPECT_TRUE(matches(t.line(19), report_pattern("Path/File access error"))) << t.dump();
    EXPECT_EQ(t.line(20), "");
    EXPECT_EQ(t.line(21), "");
    EXPECT_EQ(t.cursor(), (Pos{20, 1}));
    expect_announcement_untouched();
}

struct BreakCase {
    const char* keys;  // typed at the first prompt
    const char* row7;
    bool file_before;  // an earlier announcement file exists
};
// Names the parameter in test output by its keys; PrintToString escapes the control bytes, so
// Ctrl-C reads as \x03 and does not reach the log raw.
std::ostream& operator<<(std::ostream& os, const BreakCase& c) {
    return os << testing::PrintToString(std::string(c.keys));
}

class E2eEndingsBreak : public E2eEndings, public testing::WithParamInterface<BreakCase> {};

// A break is a normal end with status 0, unlike the 255 of a failed write. It must leave an
// earlier announcement as it was and must not create one where none existed.
TEST_P(E2eEndingsBreak, CtrlCStopsWithBreakWaitsForAKeyAndEndsWith0) {
    if (GetParam().file_before) write_file("mql.txt", "earlier\r\n");
    PtySession t(Command{});
    ASSERT_TRUE(t.wait_for_row(7, " 1:"));
    t.type(GetParam().keys);
    ASSERT_TRUE(t.wait_for_row(8, hit_any_key));
    EXPECT_EQ(t.line(7), GetParam().row7);
    t.settle();
    EXPECT_TRUE(t.running()) << "no wait for a key";
    t.type("x");
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(t.cursor(), (Pos{9, 1}));
    EXPECT_EQ(t.line(9), "");
    if (GetParam().file_before) {
        EXPECT_EQ(read_file("mql.txt"), "earlier\r\n");
    } else {
        EXPECT_FALSE(announcement());
    }
}

// In the second case "abc" fills columns 4 to 6 and two Lefts put the cursor on the b in column 5.
// The message still starts in column 7; at the cursor it would have overwritten "bc".
INSTANTIATE_TEST_SUITE_P(
    E2eEndings, E2eEndingsBreak,
    testing::Values(BreakCase{"\x03", " 1:*Break*", false},
                    // the message goes behind the typed text, not at the cursor
                    BreakCase{"abc\x1b[D\x1b[D\x03", " 1:abc*Break*", true}));

TEST_F(E2eEndings, CtrlCTypedAheadBreaksAtTheFirstPrompt) {
    PtySession t(Command{});
    // Waits for raw mode, not for the prompt, so the key may come before the prompt is drawn. Any
    // earlier, the terminal driver itself could turn the byte into SIGINT.
    ASSERT_TRUE(t.wait_for_raw_mode());
    t.type("\x03");
    ASSERT_TRUE(t.wait_for_row(8, hit_any_key));
    // The break must not cut the drawing short: title and ruler are complete before the message
    // appears.
    EXPECT_EQ(t.line(2), " " + std::string(title));
    EXPECT_EQ(t.line(6), ruler);
    EXPECT_EQ(t.line(7), " 1:*Break*");
    t.settle();
    t.type("x");
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_FALSE(announcement());
}

struct No87Case {
    const char* env;
    const char* first_output;  // before the title
};
std::ostream& operator<<(std::ostream& os, const No87Case& c) {
    return os << testing::PrintToString(std::string(c.env));
}

class E2eEndingsNo87 : public E2eEndings, public testing::WithParamInterface<No87Case> {};

TEST_P(E2eEndingsNo87, TextIsWrittenBeforeTheEntryScreen) {
    write_file("in.txt", ten_empty_lines);
    Command c;
    c.env = {GetParam().env};
    c.stdin_path = "in.txt";
    c.stdout_path = "out.txt";
    EXPECT_EQ(run_plain(c).shell(), 0);
    // The title must follow first_output directly, so for an empty one it has to be the very first
    // bytes of the file.
    EXPECT_TRUE(read_file("out.txt").starts_with(GetParam().first_output + std::string(title) + "\r\n"))
        << testing::PrintToString(read_file("out.txt"));
}

// Leading blanks are dropped and a trailing one is kept. A value of blanks alone gives no output,
// not even an empty line, and the lower-case name counts as a different variable.
INSTANTIATE_TEST_SUITE_P(E2eEndings, E2eEndingsNo87,
                         testing::Values(No87Case{"NO87=hello", "hello\r\n"},
                                         No87Case{"NO87=   ", ""},
                                         No87Case{"NO87=  two words ", "two words \r\n"},
                                         No87Case{"no87=hello", ""}));

}  // namespace
}  // namespace e2e
