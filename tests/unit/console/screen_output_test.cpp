// Printing and writing text on the display: the fit test, wrapping at the
// right edge, the past-the-edge column and scrolling of the view port.
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace quentora::test {
namespace {

TEST(ScreenOutputPrint, FitTestDecidesWhereTheTextStarts) {
    struct Case {
        int width;
        int column;
        std::size_t length;
        int first_row;  // where the text's first character lands; the cursor starts on row 5
        int first_column;
    };
    const std::vector<Case> cases = {
        {80, 1, 80, 5, 1},     // a whole row from column 1
        {80, 1, 200, 5, 1},    // longer than the row, but the row is empty
        {80, 71, 10, 5, 71},   // exactly the room left
        {80, 71, 11, 6, 1},    // one more than the room
        {80, 81, 1, 6, 1},     // past the edge nothing fits
        {80, 2, 0, 5, 2},      // empty fits anywhere
        {80, 81, 0, 5, 81},
        {40, 31, 10, 5, 31},
        {40, 31, 11, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " col " << c.column << " len " << c.length);
        ScreenDisplay d(c.width, 25);
        d.start_screen();
        d.console.screen.cursor_row = 5;
        d.console.screen.cursor_column = static_cast<std::uint8_t>(c.column);
        print_line(d.console, std::string(c.length, 'q'));
        if (c.length > 0) {
            EXPECT_EQ(d.platform.memory.at(c.first_row - 1, c.first_column - 1).ch, 'q');
        }
        const int last = (c.first_column - 1) + static_cast<int>(c.length);  // 0-based, after the text
        const int rows_used = c.length == 0 ? 1 : (last - 1) / c.width + 1;
        d.expect_cursor(c.first_row + rows_used, 1);
    }
}

TEST(ScreenOutputPrint, TextFillingTheRowLeavesNoBlankRow) {
    ScreenDisplay d;
    d.start_screen();
    locate_cursor(d.console, 3, 71);
    put_text(d.console, "0123456789");
    d.expect_cursor(3, 81);
    EXPECT_EQ(d.platform.bios_cursor.col, 79);  // shown in the last column
    print_line(d.console, "");
    d.expect_cursor(4, 1);

    locate_cursor(d.console, 6, 1);
    print_line(d.console, std::string(80, 'z'));
    d.expect_cursor(7, 1);
    EXPECT_EQ(d.cells(7), std::string(80, ' '));
}

TEST(ScreenOutputPrint, LongTextWrapsOntoTheFollowingRows) {
    ScreenDisplay d(40, 25);
    d.start_screen();
    locate_cursor(d.console, 2, 5);
    print_line(d.console, std::string(100, 'w'));
    EXPECT_EQ(d.cells(2), std::string(40, ' '));  // did not fit behind column 5
    EXPECT_EQ(d.cells(3), std::string(40, 'w'));
    EXPECT_EQ(d.cells(4), std::string(40, 'w'));
    EXPECT_EQ(d.cells(5), std::string(20, 'w') + std::string(20, ' '));
    d.expect_cursor(6, 1);
}

TEST(ScreenOutputPutText, StopsTheRowCopyAtControlCharacters) {
    ScreenDisplay d;
    d.start_screen();
    set_colors(d.console, {10});
    put_text(d.console, "ab\rcd\x1E" "e\x07");
    EXPECT_EQ(d.cells(1).substr(0, 4), "abe ");
    EXPECT_EQ(d.cells(2).substr(0, 4), "cd  ");
    EXPECT_EQ(d.attr(1, 2), 0x0A);
    d.expect_cursor(1, 4);
    EXPECT_EQ(d.platform.bells, 1);
    EXPECT_EQ(d.platform.bios_cursor.row, 0);
    EXPECT_EQ(d.platform.bios_cursor.col, 3);
}

TEST(ScreenOutputNewLine, ScrollsOnlyTheViewPortWithTheFillAttribute) {
    for (int rows : {25, 43, 50}) {
        SCOPED_TRACE(rows);
        ScreenDisplay d(80, rows);
        d.start_screen();
        d.mark_rows();
        set_colors(d.console, {14, 1});
        locate_cursor(d.console, rows - 1, 40);
        const std::string key_line = d.cells(rows);
        new_line(d.console);
        d.expect_cursor(rows - 1, 1);
        EXPECT_EQ(d.cells(1), std::string(80, 'B'));
        EXPECT_EQ(d.cells(rows - 2), std::string(80, static_cast<char>('A' + (rows - 2) % 26)));
        EXPECT_EQ(d.cells(rows - 1), std::string(80, ' '));
        EXPECT_EQ(d.attr(rows - 1, 1), 0x1E);
        EXPECT_EQ(d.cells(rows), key_line);
    }
}

TEST(ScreenOutputNewLine, FromTheKeyLineRowTheViewPortScrolls) {
    ScreenDisplay d;
    d.start_screen();
    d.mark_rows();
    locate_cursor(d.console, 25, 3);
    put_text(d.console, "xy");
    EXPECT_EQ(d.cells(25).substr(0, 5), "YYxyY");
    print_line(d.console, "");
    d.expect_cursor(24, 1);
    EXPECT_EQ(d.cells(23), std::string(80, 'X'));
    EXPECT_EQ(d.cells(24), std::string(80, ' '));
    EXPECT_EQ(d.cells(25).substr(0, 5), "YYxyY");
    EXPECT_EQ(d.platform.bios_cursor.row, 23);
}

TEST(ScreenOutputPutChar, WrapsOnlyWhenAFurtherCharacterComes) {
    ScreenDisplay d;
    d.start_screen();
    locate_cursor(d.console, 24, 80);
    put_char(d.console, 'a');
    d.expect_cursor(24, 81);
    EXPECT_EQ(d.cells(23), std::string(80, ' '));
    put_char(d.console, 'b');  // wraps with a scroll
    d.expect_cursor(24, 2);
    EXPECT_EQ(d.cells(23).back(), 'a');
    EXPECT_EQ(d.cells(24)[0], 'b');
}

}  // namespace
}  // namespace quentora::test
