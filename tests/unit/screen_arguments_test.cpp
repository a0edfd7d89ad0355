// Which arguments the screen statements accept, and that a refusal ends the
// program with failure 5 and changes nothing. Standard output is redirected
// so the failure report goes there and leaves the display as the refusal did.
#include <functional>
#include <vector>

#include "screen_fixture.h"

namespace quentora::test {
namespace {

// One call and its expected outcome. The last two members have defaults, so most rows stop at
// refused; a row that turns the key line on must also give the width, because members are filled
// in order.
struct ArgumentCase {
    const char* what;
    // Held as a function so that it runs later, inside exit_status_of, on the program made for its
    // case.
    std::function<void(Program&)> operation;
    bool refused;
    int width = 80;
    bool key_line_shown = false;
};

const std::vector<ArgumentCase> argument_cases = {
    {"clear none", [](Program& p) { clear_screen(p); }, false},
    {"clear 0", [](Program& p) { clear_screen(p, 0); }, false},
    {"clear 1", [](Program& p) { clear_screen(p, 1); }, false},
    {"clear 2", [](Program& p) { clear_screen(p, 2); }, false},
    {"clear 3", [](Program& p) { clear_screen(p, 3); }, true},
    {"clear -1", [](Program& p) { clear_screen(p, -1); }, true},
    {"clear 256", [](Program& p) { clear_screen(p, 256); }, true},

    {"locate 2,2", [](Program& p) { locate_cursor(p, 2, 2); }, false},
    {"locate 24,80", [](Program& p) { locate_cursor(p, 24, 80); }, false},
    {"locate row 0", [](Program& p) { locate_cursor(p, 0, 1); }, true},
    {"locate column 0", [](Program& p) { locate_cursor(p, 1, 0); }, true},
    {"locate column 81", [](Program& p) { locate_cursor(p, 1, 81); }, true},
    {"locate row 26", [](Program& p) { locate_cursor(p, 26, 1); }, true},
    {"locate row 256", [](Program& p) { locate_cursor(p, 256, 1); }, true},
    {"locate row -1", [](Program& p) { locate_cursor(p, -1, 1); }, true},
    {"locate column 257", [](Program& p) { locate_cursor(p, {}, 257); }, true},
    {"locate key line, labels off", [](Program& p) { locate_cursor(p, 25, 1); }, false},
    {"locate key line, labels on", [](Program& p) { locate_cursor(p, 25, 1); }, true, 80, true},
    {"locate 24 with labels on", [](Program& p) { locate_cursor(p, 24, 1); }, false, 80, true},
    {"locate column 41 on 40", [](Program& p) { locate_cursor(p, 1, 41); }, true, 40},
    {"locate column 40 on 40", [](Program& p) { locate_cursor(p, 1, 40); }, false, 40},
    {"locate visible 0", [](Program& p) { locate_cursor(p, {}, {}, 0); }, false},
    {"locate visible 1", [](Program& p) { locate_cursor(p, {}, {}, 1); }, false},
    {"locate visible 2", [](Program& p) { locate_cursor(p, {}, {}, 2); }, true},
    {"locate start 0 stop 31", [](Program& p) { locate_cursor(p, {}, {}, {}, 0, 31); }, false},
    {"locate start 32", [](Program& p) { locate_cursor(p, {}, {}, {}, 32); }, true},
    {"locate stop 32", [](Program& p) { locate_cursor(p, {}, {}, {}, 1, 32); }, true},
    {"locate stop without start", [](Program& p) { locate_cursor(p, {}, {}, {}, {}, 5); }, true},

    {"colours none", [](Program& p) { set_colors(p, {}); }, true},
    {"colours fg 31", [](Program& p) { set_colors(p, {31}); }, false},
    {"colours fg 32", [](Program& p) { set_colors(p, {32}); }, true},
    {"colours fg -1", [](Program& p) { set_colors(p, {-1}); }, true},
    {"colours bg 15", [](Program& p) { set_colors(p, {7, 15}); }, false},
    {"colours bg 16", [](Program& p) { set_colors(p, {7, 16}); }, true},
    {"colours bg alone", [](Program& p) { set_colors(p, {Arg{}, 1}); }, false},
    {"colours border 15", [](Program& p) { set_colors(p, {7, 0, 15}); }, false},
    {"colours border 16", [](Program& p) { set_colors(p, {7, 0, 16}); }, true},
    {"colours border 256", [](Program& p) { set_colors(p, {Arg{}, Arg{}, 256}); }, true},
    {"colours after border", [](Program& p) { set_colors(p, {7, 0, 0, 0}); }, true},
};

TEST(ScreenArguments, RefusedValuesEndWithTheFailureStatusAndChangeNothing) {
    for (const ArgumentCase& c : argument_cases) {
        SCOPED_TRACE(c.what);
        ScreenDisplay d(c.width, 25);
        d.platform.stdout_console = false;
        d.start();
        // The flag alone is set and no labels are drawn; it is what closes row 25 to locate.
        d.p.screen.function_key_line_shown = c.key_line_shown;
        // A position that fits both widths, 80 and 40, and lies away from the top left corner, so
        // that a stray move shows.
        locate_cursor(d.p, 5, 7);
        // Indexes 4 and 6 are row 5, column 7, the cell under the cursor. A clear that wiped first
        // and checked its argument afterwards would lose it.
        d.platform.memory.at(4, 6) = Cell{'x', 0x1E};
        const ScreenState before = d.p.screen;
        const std::vector<Cell> cells = d.platform.memory.cells();

        // A refusal leaves the operation as a ProgramExit, which is caught and gives its status;
        // an accepted call returns and gives none.
        const std::optional<int> status = exit_status_of([&] { c.operation(d.p); });
        if (c.refused) {
            EXPECT_EQ(status, 255);
            EXPECT_EQ(d.p.process.pending_failure, 5);
            // Searching backwards from position 0 tests just the start of the output, so the
            // address further on is left open.
            EXPECT_EQ(d.platform.stdout_bytes.rfind("\r\nIllegal function call in module", 0), 0u);
            EXPECT_EQ(d.platform.memory.cells(), cells);
            // An argument that is valid by itself must not take effect when a later one is
            // refused, as with start 1 before stop 32.
            EXPECT_EQ(d.p.screen.cursor_row, before.cursor_row);
            EXPECT_EQ(d.p.screen.cursor_column, before.cursor_column);
            EXPECT_EQ(d.p.screen.cursor_visible, before.cursor_visible);
            EXPECT_EQ(d.p.screen.normal_shape, before.normal_shape);
            EXPECT_EQ(d.p.screen.output_attribute, before.output_attribute);
            EXPECT_EQ(d.p.screen.background, before.background);
        } else {
            EXPECT_EQ(status, std::nullopt);
        }
    }
}

// The view port, and with it the rows locate accepts, follows the display's rows.
TEST(ScreenArguments, RowsFollowTheDisplayHeight) {
    for (int rows : {25, 43, 50}) {
        SCOPED_TRACE(rows);
        ScreenDisplay d(80, rows);
        d.platform.stdout_console = false;
        d.start();
        // With 43 rows, 42 is the last row of the view port, 43 the key line's row, open while the
        // labels are off, and 44 is refused. The refusal comes last because it ends the program
        // that the three calls share.
        EXPECT_EQ(exit_status_of([&] { locate_cursor(d.p, rows - 1, 1); }), std::nullopt);
        EXPECT_EQ(exit_status_of([&] { locate_cursor(d.p, rows, 1); }), std::nullopt);
        EXPECT_EQ(exit_status_of([&] { locate_cursor(d.p, rows + 1, 1); }), 255);
    }
}

}  // namespace
}  // namespace quentora::test
