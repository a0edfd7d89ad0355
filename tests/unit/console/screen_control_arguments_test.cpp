// Which arguments the screen statements accept, and that a refusal ends the
// program with failure 5 and changes nothing. Standard output is redirected
// so the failure report goes there and leaves the display as the refusal did.
#include <functional>
#include <vector>

#include "screen_fixture.h"

namespace quentora::test {
namespace {

// Runs clear, locate and colour calls from a table and checks whether they stop the program. A
// case brings its own call, display width and key line flag, and the first test gives it a new
// display with a known cursor and a marked cell. State and cells are copied before the call, so a
// refusal can be compared with what was there. For an accepted call the absence of a stop is
// enough. The second test repeats the row limit on taller displays.
struct ArgumentCase {
    const char* what;
    std::function<void(Console&)> operation;
    bool refused;
    int width = 80;
    // Decides whether the bottom row is open to locate: 25,1 is accepted while this is false and
    // refused once it is true.
    bool key_line_shown = false;
};

// Limits are tested from both sides, such as 31 and 32 for the foreground or 15 and 16 for
// background and border. Values from 256 up catch a check made after narrowing to a byte: 256
// would turn into clear mode 0 and 257 into column 1, both of them acceptable.
const std::vector<ArgumentCase> argument_cases = {
    {"clear none", [](Console& c) { clear_screen(c); }, false},
    {"clear 0", [](Console& c) { clear_screen(c, 0); }, false},
    {"clear 1", [](Console& c) { clear_screen(c, 1); }, false},
    {"clear 2", [](Console& c) { clear_screen(c, 2); }, false},
    {"clear 3", [](Console& c) { clear_screen(c, 3); }, true},
    {"clear -1", [](Console& c) { clear_screen(c, -1); }, true},
    {"clear 256", [](Console& c) { clear_screen(c, 256); }, true},

    {"locate 2,2", [](Console& c) { locate_cursor(c, 2, 2); }, false},
    {"locate 24,80", [](Console& c) { locate_cursor(c, 24, 80); }, false},
    {"locate row 0", [](Console& c) { locate_cursor(c, 0, 1); }, true},
    {"locate column 0", [](Console& c) { locate_cursor(c, 1, 0); }, true},
    {"locate column 81", [](Console& c) { locate_cursor(c, 1, 81); }, true},
    {"locate row 26", [](Console& c) { locate_cursor(c, 26, 1); }, true},
    {"locate row 256", [](Console& c) { locate_cursor(c, 256, 1); }, true},
    {"locate row -1", [](Console& c) { locate_cursor(c, -1, 1); }, true},
    {"locate column 257", [](Console& c) { locate_cursor(c, {}, 257); }, true},
    {"locate key line, labels off", [](Console& c) { locate_cursor(c, 25, 1); }, false},
    {"locate key line, labels on", [](Console& c) { locate_cursor(c, 25, 1); }, true, 80, true},
    {"locate 24 with labels on", [](Console& c) { locate_cursor(c, 24, 1); }, false, 80, true},
    {"locate column 41 on 40", [](Console& c) { locate_cursor(c, 1, 41); }, true, 40},
    {"locate column 40 on 40", [](Console& c) { locate_cursor(c, 1, 40); }, false, 40},
    {"locate visible 0", [](Console& c) { locate_cursor(c, {}, {}, 0); }, false},
    {"locate visible 1", [](Console& c) { locate_cursor(c, {}, {}, 1); }, false},
    {"locate visible 2", [](Console& c) { locate_cursor(c, {}, {}, 2); }, true},
    {"locate start 0 stop 31", [](Console& c) { locate_cursor(c, {}, {}, {}, 0, 31); }, false},
    {"locate start 32", [](Console& c) { locate_cursor(c, {}, {}, {}, 32); }, true},
    {"locate stop 32", [](Console& c) { locate_cursor(c, {}, {}, {}, 1, 32); }, true},
    {"locate stop without start", [](Console& c) { locate_cursor(c, {}, {}, {}, {}, 5); }, true},

    {"colours none", [](Console& c) { set_colors(c, {}); }, true},
    {"colours fg 31", [](Console& c) { set_colors(c, {31}); }, false},
    {"colours fg 32", [](Console& c) { set_colors(c, {32}); }, true},
    {"colours fg -1", [](Console& c) { set_colors(c, {-1}); }, true},
    {"colours bg 15", [](Console& c) { set_colors(c, {7, 15}); }, false},
    {"colours bg 16", [](Console& c) { set_colors(c, {7, 16}); }, true},
    {"colours bg alone", [](Console& c) { set_colors(c, {Arg{}, 1}); }, false},
    {"colours border 15", [](Console& c) { set_colors(c, {7, 0, 15}); }, false},
    {"colours border 16", [](Console& c) { set_colors(c, {7, 0, 16}); }, true},
    {"colours border 256", [](Console& c) { set_colors(c, {Arg{}, Arg{}, 256}); }, true},
    {"colours after border", [](Console& c) { set_colors(c, {7, 0, 0, 0}); }, true},
};

TEST(ScreenControlArguments, RefusedValuesEndWithTheFailureStatusAndChangeNothing) {
    for (const ArgumentCase& c : argument_cases) {
        SCOPED_TRACE(c.what);
        ScreenDisplay d(c.width, 25);
        d.platform.stdout_console = false;
        d.start_screen();
        d.console.screen.function_key_line_shown = c.key_line_shown;
        // Away from the home position, so a refused clear that had already homed the cursor would
        // be noticed.
        locate_cursor(d.console, 5, 7);
        // Memory counts from 0, so this is the cell at row 5, column 7, right under the cursor.
        // Its letter and attribute differ from a blank, which makes a partial clear visible.
        d.platform.memory.at(4, 6) = Cell{'x', 0x1E};
        // A copy by value, taken after the setup and before the call; a reference would follow the
        // changes and compare equal to itself.
        const ScreenState before = d.console.screen;
        const std::vector<Cell> cells = d.platform.memory.cells();

        const Stop stop = stop_of([&] { c.operation(d.console); });
        if (c.refused) {
            EXPECT_EQ(stop, failure_stop(Failure::illegal_function_call));
            // Ends the program with the caught stop before the output and the cells are examined,
            // so the checks below also cover what ending does to them.
            EXPECT_EQ(d.end(stop), 255);
            EXPECT_EQ(d.p.process.pending_failure, failure_stop(5));
            // Searching backwards from position 0 can only match at the start, so this tests a
            // prefix and leaves the text after "module" open.
            EXPECT_EQ(d.platform.stdout_bytes.rfind("\r\nIllegal function call in module", 0), 0u);
            EXPECT_EQ(d.platform.memory.cells(), cells);
            EXPECT_EQ(d.console.screen.cursor_row, before.cursor_row);
            EXPECT_EQ(d.console.screen.cursor_column, before.cursor_column);
            EXPECT_EQ(d.console.screen.cursor_visible, before.cursor_visible);
            EXPECT_EQ(d.console.screen.normal_shape, before.normal_shape);
            EXPECT_EQ(d.console.screen.output_attribute, before.output_attribute);
            EXPECT_EQ(d.console.screen.background, before.background);
        } else {
            EXPECT_EQ(stop, no_stop);
        }
    }
}

// The view port, and with it the rows locate accepts, follows the display's rows.
TEST(ScreenControlArguments, RowsFollowTheDisplayHeight) {
    for (int rows : {25, 43, 50}) {
        SCOPED_TRACE(rows);
        ScreenDisplay d(80, rows);
        d.platform.stdout_console = false;
        d.start_screen();
        // On 43 rows the calls try 42, 43 and 44. The first is the last row of the view port, the
        // second the key line, open because the labels are off, and the third lies outside the
        // display. A limit fixed at 25 would fail here.
        EXPECT_EQ(stop_of([&] { locate_cursor(d.console, rows - 1, 1); }), no_stop);
        EXPECT_EQ(stop_of([&] { locate_cursor(d.console, rows, 1); }), no_stop);
        EXPECT_EQ(stop_of([&] { locate_cursor(d.console, rows + 1, 1); }), failure_stop(5));
    }
}

}  // namespace
}  // namespace quentora::test
