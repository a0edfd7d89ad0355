// Clearing, colours and cursor placement on the display.
#include <vector>

#include "screen_fixture.h"

namespace quentora::test {
namespace {

// Drives the clear, colour, locate, hardware cursor and key line functions on a scripted display
// and reads back the results. They share the screen state: colours set first decide what a later
// clear, label line or character looks like, and stored cursor shapes decide what show and restore
// send to the BIOS. Rows and columns count from 1 in the statements but from 0 in the BIOS cursor,
// so expected values there are one lower. Rows are often filled with letters first, so that
// untouched cells can be told from blanked ones.
TEST(ScreenControlClear, BlanksEveryRowWithTheFillAttributeAndHomesTheCursor) {
    ScreenDisplay d;
    d.start_screen();
    set_colors(d.console, {14, 1});
    // Marking gives the cells attribute 0x07, so the clear has to replace both letter and
    // attribute. The expected 0x1E is background 1 times 16 plus foreground 14.
    d.mark_rows();
    locate_cursor(d.console, 10, 10);
    clear_screen(d.console);
    for (int r = 1; r <= 25; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(d.cells(r), std::string(80, ' '));
        EXPECT_EQ(d.attr(r, 1), 0x1E);
        EXPECT_EQ(d.attr(r, 80), 0x1E);
    }
    d.expect_cursor(1, 1);
    EXPECT_EQ(d.platform.bios_cursor.row, 0);
    EXPECT_EQ(d.platform.bios_cursor.col, 0);
}

TEST(ScreenControlClear, ModesTwoAndOneLeaveTheKeyLineOrEverything) {
    ScreenDisplay d;
    d.start_screen();
    d.mark_rows();
    locate_cursor(d.console, 10, 10);
    // Mode 1 finds no window to clear here and leaves both the text and the cursor alone. Row 3
    // still holds 'C', the third letter.
    clear_screen(d.console, 1);
    EXPECT_EQ(d.cells(3), std::string(80, 'C'));
    d.expect_cursor(10, 10);

    // Mode 2 stops above the bottom row, whose 'Y' marks survive, yet it homes the cursor. The
    // marks are then still there for mode 0 to remove.
    clear_screen(d.console, 2);
    EXPECT_EQ(d.cells(24), std::string(80, ' '));
    EXPECT_EQ(d.cells(25), std::string(80, 'Y'));
    d.expect_cursor(1, 1);

    clear_screen(d.console, 0);
    EXPECT_EQ(d.cells(25), std::string(80, ' '));
}

TEST(ScreenControlClear, RedrawsTheLabelsWhenTheKeyLineIsShown) {
    ScreenDisplay d;
    d.start_screen();
    d.console.screen.function_key_line_shown = true;
    set_colors(d.console, {10});
    clear_screen(d.console);
    // Ten labels of eight columns fill the 80 exactly. The last column is a blank behind "10", so
    // its attribute shows that the padding takes the colours too.
    EXPECT_EQ(d.cells(25), "1       2       3       4       5       6       7       8       9       10      ");
    EXPECT_EQ(d.attr(25, 80), 0x0A);
}

TEST(ScreenControlColors, AttributeFromForegroundAndBackground) {
    struct Case {
        std::vector<Arg> colours;
        std::uint8_t attribute;
    };
    // Foreground bit 4 moves to bit 7 of the attribute. For 20 on 3, the 20 splits into 16 and 4,
    // giving 0x80 + 0x30 + 0x04 = 0xB4. An absent foreground keeps the 7 of a newly started
    // screen, hence 0x27 for background 2.
    const std::vector<Case> cases = {
        {{11}, 0x0B}, {{14}, 0x0E}, {{10}, 0x0A}, {{7, 1}, 0x17},
        {{20, 3}, 0xB4}, {{31, 15}, 0xFF}, {{Arg{}, 2}, 0x27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        ScreenDisplay d;
        d.start_screen();
        set_colors(d.console, c.colours);
        EXPECT_EQ(d.console.screen.output_attribute, c.attribute);
        EXPECT_EQ(d.console.screen.fill_attribute, c.attribute);
        put_char(d.console, 'a');
        EXPECT_EQ(d.attr(1, 1), c.attribute);
    }
}

TEST(ScreenControlColors, BorderGoesThroughTheBiosOnlyWhereThePaletteDoesNotHoldIt) {
    struct Case {
        Adapter adapter;
        Monitor monitor;
        bool border_set;
    };
    const std::vector<Case> cases = {
        {Adapter::cga, Monitor::colour_200_line, true},
        {Adapter::mda, Monitor::monochrome, true},
        {Adapter::hercules, Monitor::monochrome, true},
        {Adapter::ega, Monitor::colour_200_line, true},
        {Adapter::ega, Monitor::enhanced_colour, false},
        {Adapter::mcga, Monitor::analog_colour, false},
        {Adapter::vga, Monitor::analog_colour, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.adapter) * 10 + static_cast<int>(c.monitor));
        ScreenDisplay d;
        d.platform.video.adapter = c.adapter;
        d.platform.video.monitor = c.monitor;
        // 99 is a marker no call here would send. Finding it afterwards proves that the BIOS
        // border was not touched.
        d.platform.border = 99;
        d.start_screen();
        set_colors(d.console, {7, 9, 4});  // background with bit 3: border + 16
        EXPECT_EQ(d.platform.border, c.border_set ? 20 : 99);
        // Put back so that the second call has to send the border itself; otherwise the 20 of the
        // first call would satisfy the check.
        d.platform.border = 99;
        set_colors(d.console, {3});  // foreground alone: background and border kept
        EXPECT_EQ(d.console.screen.background, 9);
        EXPECT_EQ(d.console.screen.border, 4);
        EXPECT_EQ(d.platform.border, c.border_set ? 20 : 99);
    }
}

TEST(ScreenControlColors, EgaMonochromeKeepsOnlyReverseVideo) {
    struct Case {
        Adapter adapter;
        std::uint8_t mode;
        std::vector<Arg> colours;
        std::uint8_t background;
    };
    // With an EGA in mode 7 the background survives only if the low three bits are 0 in the
    // foreground and 7 in the background. So 8 on 15 keeps 15, while 1 on 7 falls back to 0.
    // Another mode or a VGA keeps the background as given.
    const std::vector<Case> cases = {
        {Adapter::ega, 7, {7, 1}, 0},
        {Adapter::ega, 7, {0, 7}, 7},
        {Adapter::ega, 7, {8, 15}, 15},
        {Adapter::ega, 7, {1, 7}, 0},
        {Adapter::ega, 3, {7, 1}, 1},
        {Adapter::vga, 7, {7, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.colours));
        ScreenDisplay d;
        d.platform.video.adapter = c.adapter;
        d.platform.video.mode = c.mode;
        d.start_screen();
        set_colors(d.console, c.colours);
        EXPECT_EQ(d.console.screen.background, c.background);
    }
}

TEST(ScreenControlLocate, AbsentRowOrColumnKeepsTheCurrentOne) {
    ScreenDisplay d;
    d.start_screen();
    locate_cursor(d.console, 5, 9);
    locate_cursor(d.console, Arg{}, 30);
    d.expect_cursor(5, 30);
    locate_cursor(d.console, 12);
    d.expect_cursor(12, 30);
    EXPECT_EQ(d.platform.bios_cursor.row, 11);
    EXPECT_EQ(d.platform.bios_cursor.col, 29);
}

TEST(ScreenControlLocate, ShapesChangeTheNormalStartAndBothEnds) {
    ScreenDisplay d;
    d.start_screen();
    // The stop line goes to both shapes, but the start only to the normal one: the insert shape
    // keeps its start of 4 and becomes 4 to 9.
    locate_cursor(d.console, {}, {}, {}, 2, 9);
    EXPECT_EQ(d.console.screen.normal_shape, (CursorShape{2, 9}));
    EXPECT_EQ(d.console.screen.insert_shape, (CursorShape{4, 9}));
    locate_cursor(d.console, {}, {}, {}, 6);
    EXPECT_EQ(d.console.screen.normal_shape, (CursorShape{6, 6}));
    EXPECT_EQ(d.console.screen.insert_shape, (CursorShape{4, 6}));
    EXPECT_EQ(d.platform.shape, hidden_cursor_shape);  // still hidden

    // Shapes set while the cursor was hidden were only stored; making it visible sends the stored
    // normal shape.
    locate_cursor(d.console, {}, {}, 1);
    EXPECT_EQ(d.platform.shape, (CursorShape{6, 6}));
    locate_cursor(d.console, {}, {}, 0);
    EXPECT_EQ(d.platform.shape, hidden_cursor_shape);
}

TEST(ScreenControlLocate, ShapeGoesToTheBiosOnlyWhenItChanges) {
    ScreenDisplay d;
    d.start_screen();
    // Counted after the start, which may set a shape itself; only the calls from here on matter.
    const int calls = d.platform.shape_calls;
    for (int r = 1; r <= 5; ++r) locate_cursor(d.console, r, r);
    put_text(d.console, "some text");
    new_line(d.console);
    EXPECT_EQ(d.platform.shape_calls, calls);
    show_hardware_cursor(d.console, false);
    // Asks for the shape already shown, so the count rises by one for the pair and not by two.
    show_hardware_cursor(d.console, false);
    EXPECT_EQ(d.platform.shape_calls, calls + 1);
}

TEST(ScreenControlHardwareCursor, ShowHideAndRestore) {
    ScreenDisplay d;
    d.start_screen();
    locate_cursor(d.console, 3, 4);
    show_hardware_cursor(d.console, false);
    EXPECT_EQ(d.platform.shape, (CursorShape{7, 7}));
    // The flag selects the insert shape, 4 to 7, instead of the normal 7 to 7. The BIOS cursor
    // still stands at the located row 3, column 4.
    show_hardware_cursor(d.console, true);
    EXPECT_EQ(d.platform.shape, (CursorShape{4, 7}));
    EXPECT_EQ(d.platform.bios_cursor.row, 2);
    EXPECT_EQ(d.platform.bios_cursor.col, 3);
    hide_hardware_cursor(d.console);
    EXPECT_EQ(d.platform.shape, hidden_cursor_shape);
    show_hardware_cursor(d.console, true);
    // Restore goes back to what the program asked for, not to what was last shown. Locate has not
    // made the cursor visible yet, so it disappears.
    restore_hardware_cursor(d.console);
    EXPECT_EQ(d.platform.shape, hidden_cursor_shape);
    locate_cursor(d.console, {}, {}, 1);  // the cursor made visible
    restore_hardware_cursor(d.console);
    EXPECT_EQ(d.platform.shape, (CursorShape{7, 7}));
}

TEST(ScreenControlFunctionKeyLine, LabelsOnFortyColumnsAndBlankingWithTheFill) {
    ScreenDisplay d(40, 25);
    d.start_screen();
    d.mark_rows();
    set_colors(d.console, {14, 1});
    d.console.screen.function_key_line_shown = true;
    draw_function_key_line(d.console);
    // Only five labels of eight columns fit into 40.
    EXPECT_EQ(d.cells(25), "1       2       3       4       5       ");
    EXPECT_EQ(d.attr(25, 1), 0x1E);
    EXPECT_EQ(d.cells(24), std::string(40, 'X'));

    set_colors(d.console, {7, 4});
    d.console.screen.function_key_line_shown = false;
    // With the flag off the same call blanks the row instead, in the current fill of 4 times 16
    // plus 7, and the cursor stays where it was.
    draw_function_key_line(d.console);
    EXPECT_EQ(d.cells(25), std::string(40, ' '));
    EXPECT_EQ(d.attr(25, 40), 0x47);
    d.expect_cursor(1, 1);
}

}  // namespace
}  // namespace quentora::test
