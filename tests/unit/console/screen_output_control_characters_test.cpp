// Every control character of put_char on the display, and the bytes shown
// as glyphs.
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace quentora::test {
namespace {

// Sends single bytes to put_char and checks whether they move the cursor, write cells, sound the
// bell or appear as glyphs. The movement test places the cursor from a table entry, sends one byte
// and compares both the screen state and the BIOS cursor. Column 81 stands for the position past a
// full row, which the BIOS cursor shows in column 80. The other tests look at the cells left
// behind.
struct Move {
    std::uint8_t ch;
    int row, column;          // before
    int new_row, new_column;  // after
};

TEST(ScreenOutputControlCharacters, CursorMovesWithinTheViewPort) {
    // Left and right cross row ends, but the corners 1,1 and 24,80 hold the cursor instead of
    // scrolling. Tab stops lie eight columns apart. From column 81 a tab first wraps to row 6,
    // column 1, and then moves on to column 9.
    const std::vector<Move> moves = {
        {0x0A, 5, 10, 6, 1},   {0x0D, 5, 81, 6, 1},   {0x0B, 9, 30, 1, 1},
        {0x1C, 5, 10, 5, 11},  {0x1C, 5, 80, 6, 1},   {0x1C, 24, 80, 24, 80},
        {0x1D, 5, 10, 5, 9},   {0x1D, 5, 1, 4, 80},   {0x1D, 1, 1, 1, 1},
        {0x1E, 5, 7, 4, 7},    {0x1E, 1, 7, 1, 7},    {0x1F, 5, 7, 6, 7},
        {0x1F, 24, 7, 24, 7},  {0x09, 5, 1, 5, 9},    {0x09, 5, 9, 5, 17},
        {0x09, 5, 77, 5, 81},  {0x09, 5, 81, 6, 9},   {0x07, 5, 12, 5, 12},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << "byte " << int{m.ch} << " from " << m.row << ","
                                        << m.column);
        ScreenDisplay d;
        d.start_screen();
        d.mark_rows();
        // Written directly because locate refuses column 81.
        d.console.screen.cursor_row = static_cast<std::uint8_t>(m.row);
        d.console.screen.cursor_column = static_cast<std::uint8_t>(m.column);
        // Direct writes bypass the BIOS cursor, so it is aligned by hand; a byte that moves
        // nothing, such as the bell, may then leave it alone.
        d.platform.bios_cursor = {m.row - 1, std::min(m.column, 80) - 1};
        put_char(d.console, m.ch);
        d.expect_cursor(m.new_row, m.new_column);
        EXPECT_EQ(d.platform.bios_cursor.row, m.new_row - 1);
        EXPECT_EQ(d.platform.bios_cursor.col, std::min(m.new_column, 80) - 1);
        EXPECT_EQ(d.cells(1), std::string(80, 'A'));  // nothing scrolled
    }
}

TEST(ScreenOutputControlCharacters, TabWritesBlanksInTheOutputAttribute) {
    ScreenDisplay d;
    d.start_screen();
    d.mark_rows();
    set_colors(d.console, {14});
    locate_cursor(d.console, 2, 4);
    put_char(d.console, 0x09);
    // From column 4 the tab blanks columns 4 to 8 and stops before 9, which keeps its letter and
    // its old attribute.
    EXPECT_EQ(d.cells(2).substr(0, 10), "BBB     BB");
    EXPECT_EQ(d.attr(2, 8), 0x0E);
    EXPECT_EQ(d.attr(2, 9), 0x07);
}

TEST(ScreenOutputControlCharacters, BellSoundsThroughTheConsoleAndWritesNothing) {
    ScreenDisplay d;
    d.start_screen();
    locate_cursor(d.console, 3, 3);
    const std::vector<Cell> cells = d.platform.memory.cells();
    put_char(d.console, 0x07);
    EXPECT_EQ(d.platform.bells, 1);
    EXPECT_EQ(d.platform.memory.cells(), cells);
}

TEST(ScreenOutputControlCharacters, FormFeedClearsLikeClearScreen) {
    ScreenDisplay d;
    d.start_screen();
    set_colors(d.console, {7, 2});
    d.mark_rows();
    locate_cursor(d.console, 9, 9);
    put_char(d.console, 0x0C);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(d.cells(r), std::string(80, ' ')) << r;
    EXPECT_EQ(d.attr(25, 1), 0x27);
    d.expect_cursor(1, 1);
}

TEST(ScreenOutputControlCharacters, OtherLowBytesShowAsGlyphs) {
    ScreenDisplay d;
    d.start_screen();
    // Built from a character list because a plain literal would end at the leading zero byte.
    const std::string glyphs = {'\x00', '\x01', '\x06', '\x08', '\x0E', '\x1B', '\x7F', '\xFF'};
    for (char c : glyphs) put_char(d.console, static_cast<std::uint8_t>(c));
    EXPECT_EQ(d.cells(1).substr(0, glyphs.size()), glyphs);
    d.expect_cursor(1, static_cast<int>(glyphs.size()) + 1);
}

}  // namespace
}  // namespace quentora::test
