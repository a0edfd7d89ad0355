// The entry screen as a user sees it on a terminal, and what the typed keys
// leave in the announcement file.
#include <algorithm>
#include <csignal>
#include <sstream>

#include "harness/e2e_fixture.h"
#include "harness/program_texts.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

class E2eEntryScreen : public E2eTest {};

// Cells of one row, from column `first` to `last`, written in one colour.
struct Span {
    int row, first, last, fg;
};

// Every visible (non-blank) cell of the spans in its colour, and every cell
// of rows 1 to `rows` on black; the first mismatches, one per line.
std::string colour_mismatches(const PtySession& t, const std::vector<Span>& spans, int rows) {
    std::ostringstream out;
    int found = 0;
    auto mismatch = [&](const char* which, int row, int col, int got, int want) {
        if (++found <= 8)
            out << which << " at " << Pos{row, col} << " is " << got << ", not " << want << "\n";
    };
    for (const Span& s : spans)
        for (int col = s.first; col <= s.last; ++col)
            if (t.glyph(s.row, col) != U' ' && t.fg(s.row, col) != s.fg)
                mismatch("fg", s.row, col, t.fg(s.row, col), s.fg);
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= t.cols(); ++col)
            if (t.bg(row, col) != 0) mismatch("bg", row, col, t.bg(row, col), 0);
    if (found > 8) out << "and " << found - 8 << " more\n";
    return out.str();
}

TEST_F(E2eEntryScreen, TypicalRunShowsEveryRowInItsColoursAndWritesTheLines) {
    const std::vector<std::string> lines = {"Grand opening on Monday", "", "Doors open at 9:00", "",
                                            "", "Free coffee for everyone!", "", "",
                                            "See you there", "  -- Marquelle"};
    PtySession t(Command{});
    ASSERT_TRUE(enter_lines(t, lines));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);

    const std::vector<std::string> rows = entry_rows(lines);
    for (int r = 1; r <= 18; ++r) EXPECT_EQ(t.line(r), rows[r - 1]) << "row " << r;
    std::vector<Span> spans = {{2, 2, 27, 11}, {4, 1, 58, 14}, {6, 1, 73, 10}};
    for (int k = 1; k <= 10; ++k)
        spans.push_back({6 + k, 1, 3 + static_cast<int>(lines[k - 1].size()), 10});
    EXPECT_EQ(colour_mismatches(t, spans, 18), "");
    EXPECT_EQ(t.cursor(), (Pos{18, 1}));
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_EQ(announcement(), records(lines));
}

TEST_F(E2eEntryScreen, LineOfSeventySevenCharactersMovesTheRestOneRowDown) {
    std::string full;
    while (full.size() < 77) full += static_cast<char>('a' + full.size() % 26);
    PtySession t(Command{});
    ASSERT_TRUE(t.wait_for_row(7, " 1:"));
    t.type(full);
    // The 77th character fills column 80; the cursor shows on the next row.
    ASSERT_TRUE(t.wait_for_cursor({8, 1}));
    EXPECT_EQ(t.line(7), " 1:" + full);
    t.type("\r");
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(9, "x"), 2));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(t.line(8), "");
    EXPECT_EQ(t.line(9), " 2:x");
    EXPECT_EQ(t.line(17), "10:x");
    EXPECT_EQ(t.line(18), "");
    EXPECT_EQ(t.cursor(), (Pos{19, 1}));
    EXPECT_EQ(announcement(), full + "\r\n" + records(std::vector<std::string>(9, "x")));
}

TEST_F(E2eEntryScreen, EditingKeysAsXtermSendsThem) {
    const std::string left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[F",
                      ins = "\x1b[2~", del = "\x1b[3~", word_left = "\x1b[1;5D",
                      word_right = "\x1b[1;5C";
    PtySession t(Command{});
    // hello world -> ello world -> ello big world (inserted) -> ello Big world
    // -> ello Big worlD -> ello Big XorlD -> ello Big Xo+rlD (inserted)
    ASSERT_TRUE(enter_line(t, 1,
                           "hello world" + home + del + word_right + ins + "big " + word_left + "B" +
                               end + left + "D" + word_left + "X" + right + ins + "+"));

    // Esc erases the line back to the prompt and leaves the entry open.
    ASSERT_TRUE(t.wait_for_row(8, " 2:"));
    t.type("garbage");
    ASSERT_TRUE(t.wait_for_row(8, " 2:garbage"));
    t.type("\x1b");
    ASSERT_TRUE(t.wait_for([&] { return t.line(8) == " 2:" && t.cursor() == Pos{8, 4}; },
                           "Esc to erase the line"));
    t.type("clean\r");

    // Right at the end of the line appends a blank; Backspace takes the last character.
    ASSERT_TRUE(enter_line(t, 3, "ab" + right + "cd\x7f"));
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(7, ""), 4));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(t.line(7), " 1:ello Big Xo+rlD");
    EXPECT_EQ(t.line(8), " 2:clean");
    EXPECT_EQ(t.line(9), " 3:ab c");
    EXPECT_EQ(announcement(), "ello Big Xo+rlD\r\nclean\r\nab c\r\n" + records(std::vector<std::string>(7, "")));
}

TEST_F(E2eEntryScreen, FunctionKeyIsSilentAndUpArrowRingsTheBell) {
    PtySession t(Command{});
    ASSERT_TRUE(t.wait_for_row(7, " 1:"));
    t.type("a\x1bOPb");  // F1 between two characters
    ASSERT_TRUE(t.wait_for_row(7, " 1:ab"));
    EXPECT_EQ(t.bells(), 0);
    t.type("\x1b[A");
    ASSERT_TRUE(t.wait_for([&] { return t.bells() == 1; }, "the bell"));
    EXPECT_EQ(std::ranges::count(t.output(), '\a'), 1);
    t.type("c\r");
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(9, ""), 2));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(t.line(7), " 1:abc");
    EXPECT_EQ(t.bells(), 1);
    EXPECT_EQ(announcement(), "abc\r\n" + records(std::vector<std::string>(9, "")));
}

TEST_F(E2eEntryScreen, CharactersOutsideAsciiShowAsTheirGlyphsAndAreStoredAsPcBytes) {
    PtySession t(Command{});
    ASSERT_TRUE(enter_lines(t, {"caf\xc3\xa9", "x\x01y"}));
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(8, ""), 3));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(t.line(7), " 1:caf\xc3\xa9");        // é
    EXPECT_EQ(t.line(8), " 2:x\xe2\x98\xba" "y");  // ☺
    EXPECT_EQ(announcement(), "caf\x82\r\nx\x01y\r\n" + records(std::vector<std::string>(8, "")));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Each row as its text, then each cell's colours as two hex digits, the
// foreground only where something shows.
std::vector<std::string> cells(const PtySession& t) {
    static constexpr char hex[] = "0123456789abcdef";
    std::vector<std::string> rows;
    for (int row = 1; row <= t.rows(); ++row) {
        std::string colours;
        for (int col = 1; col <= t.cols(); ++col) {
            const bool blank = t.glyph(row, col) == U' ' || t.glyph(row, col) == 0;
            colours += blank ? '-' : hex[t.fg(row, col) & 15];
            colours += hex[t.bg(row, col) & 15];
        }
        rows.push_back(t.line(row) + " | " + colours);
    }
    return rows;
}

// Lines long enough to scroll the entry screen several times: what the
// terminal then shows, row by row, is what a repaint from nothing shows.
TEST_F(E2eEntryScreen, ScrolledScreenIsWhatARepaintShows) {
    PtySession t(Command{});
    ASSERT_TRUE(t.wait_for_row(7, " 1:"));
    for (char letter : std::string("abcde")) {
        t.type(std::string(255, letter) + "\r");
        t.settle(50ms);
    }
    t.type(std::string(100, 'f'));
    ASSERT_TRUE(t.wait_for([&] { return t.line(t.cursor().row).find(std::string(20, 'f')) != std::string::npos; },
                           "the sixth line typed"));
    t.settle();
    EXPECT_EQ(t.line(1).find("Marquelle"), std::string::npos);  // scrolled away
    const std::vector<std::string> scrolled = cells(t);
    const Pos cursor = t.cursor();
    const std::size_t sent = t.output().size();
    t.send_signal(SIGWINCH);  // the terminal "changed size": a repaint from nothing
    ASSERT_TRUE(t.wait_for([&] { return t.output().size() > sent; }, "the repaint"));
    t.settle();
    const std::vector<std::string> repainted = cells(t);
    for (int row = 0; row < t.rows(); ++row) EXPECT_EQ(repainted[row], scrolled[row]) << "row " << row + 1;
    EXPECT_EQ(t.cursor(), cursor);
}

}  // namespace
}  // namespace e2e
