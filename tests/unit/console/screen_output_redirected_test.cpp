// Standard output redirected: screen texts go out byte for byte, line ends
// as CR LF, while the display statements still act on the display.
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace quentora::test {
namespace {

// Checks where text and statements go when standard output is not the console: printed text to the
// byte stream, clears, locates, colours and echoed characters to the display. The constructor
// redirects the output before the screen starts, so the tests begin with an empty stream. Printed
// text has a column of its own, redirected_column, which the fit test uses in place of the display
// cursor.
struct Redirected : ScreenDisplay {
    Redirected() {
        platform.stdout_console = false;
        start_screen();
    }
};

TEST(ScreenOutputRedirected, PrintLineWritesTheTextAndCrLfAndLeavesTheDisplay) {
    Redirected d;
    d.mark_rows();
    const std::vector<Cell> cells = d.platform.memory.cells();
    print_line(d.console, title);
    EXPECT_EQ(d.platform.stdout_bytes, std::string(title) + "\r\n");
    // 26 characters of text plus CR and LF.
    EXPECT_EQ(d.platform.stdout_bytes.size(), 28u);
    EXPECT_EQ(d.platform.memory.cells(), cells);
    d.expect_cursor(1, 1);
    EXPECT_EQ(d.console.screen.redirected_column, 1);
}

TEST(ScreenOutputRedirected, EveryLineEndIsCrLfAndControlBytesPassThrough) {
    Redirected d;
    // CR and LF each yield a full CR LF pair. The bell byte goes out as data, so nothing sounds,
    // and the form feed clears nothing.
    for (std::uint8_t ch : {'a', '\r', 'b', '\n', '\x07', '\x0C', '\x1C', '\t', 'c'}) put_char(d.console, ch);
    EXPECT_EQ(d.platform.stdout_bytes, "a\r\nb\r\n\x07\x0C\x1C\tc");
    EXPECT_EQ(d.platform.bells, 0);
    EXPECT_EQ(d.cells(1), std::string(80, ' '));
}

TEST(ScreenOutputRedirected, OutputColumnCountsCharactersAndRestartsAtLineEnds) {
    struct Case {
        std::string text;
        int column;
    };
    // 0x0B and 0x0C restart the column at 1, a tab moves it to the next stop (5 to 9), and other
    // control bytes count as one character. The count stops at 255, so 300 characters do not wrap
    // it round. The literal is split before "d" because the hex escape would otherwise take that
    // letter in.
    const std::vector<Case> cases = {
        {"abc", 4},   {"abc\x0B", 1}, {"ab\x0C" "d", 2}, {"abcd\t", 9},
        {"\t\t", 17}, {"\x07\x1F", 3}, {std::string(300, 'x'), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        Redirected d;
        put_text(d.console, c.text);
        EXPECT_EQ(d.console.screen.redirected_column, c.column);
        EXPECT_EQ(d.platform.stdout_bytes, c.text);
    }
}

TEST(ScreenOutputRedirected, FitTestUsesTheOutputColumn) {
    Redirected d;
    put_text(d.console, std::string(70, 'x'));
    print_line(d.console, "0123456789");  // 10 fits behind column 71
    print_line(d.console, "");
    put_text(d.console, std::string(70, 'x'));
    // The 11 characters would end in column 81, so a line end goes out before them.
    print_line(d.console, "0123456789A");  // 11 does not
    // put_text makes no fit test, so the 100 characters go out unbroken.
    put_text(d.console, std::string(100, 'y'));
    print_line(d.console, "");  // fits even beyond the display's width
    EXPECT_EQ(d.platform.stdout_bytes, std::string(70, 'x') + "0123456789\r\n\r\n" +
                                           std::string(70, 'x') + "\r\n0123456789A\r\n" +
                                           std::string(100, 'y') + "\r\n");
}

TEST(ScreenOutputRedirected, DisplayStatementsAndTheEchoStillActOnTheDisplay) {
    Redirected d;
    d.mark_rows();
    clear_screen(d.console);
    locate_cursor(d.console, 3, 5);
    set_colors(d.console, {10});
    // The echo goes to the display at the located row 3, column 5, in colour 10, and leaves the
    // stream and its column untouched.
    echo_char(d.console, 'e');
    echo_char(d.console, '\r');
    EXPECT_EQ(d.cells(1), std::string(80, ' '));
    EXPECT_EQ(d.platform.memory.at(2, 4), (Cell{'e', 0x0A}));
    d.expect_cursor(4, 1);
    EXPECT_EQ(d.platform.stdout_bytes, "");
    EXPECT_EQ(d.console.screen.redirected_column, 1);
}

TEST(ScreenOutputRedirected, EchoedBellStillGoesToStandardOutput) {
    Redirected d;
    // Unlike the echoed letter above, the bell byte is sent to the redirected output.
    echo_char(d.console, 0x07);
    EXPECT_EQ(d.platform.stdout_bytes, "\x07");
}

}  // namespace
}  // namespace quentora::test
