// Taking over the display as found, and the first screen operation.
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace quentora::test {
namespace {

// The state placed in the scripted platform before adopt_display runs, with a label for the trace.
struct Found {
    const char* what;
    Adapter adapter;
    Monitor monitor;
    std::uint8_t mode;
    std::uint8_t width;
    // Counted from 0, so 24 means 25 rows and 42 means 43. The cases without a value expect 25
    // rows.
    std::optional<std::uint8_t> last_row;
};

// What the screen state must hold after adoption. When reset is true, width, rows and text_mode
// already describe the display as it will be after the mode set, although that has yet to happen.
struct Adopted {
    std::uint8_t width, rows;
    bool reset;
    std::uint8_t text_mode;
    CursorShape normal, insert;
};

constexpr CursorShape colour_normal{7, 7}, colour_insert{4, 7};
// Expected for the mda, hercules and vga cases in mode 7. The ega case in mode 7 with 43 rows
// expects the colour pair instead, so the mode number alone does not decide the shape.
constexpr CursorShape mono_normal{12, 12}, mono_insert{4, 12};

TEST(DisplayAdoption, DescriptionRowsAndModeReset) {
    // Row counts other than 25 are kept just where adapter and monitor allow them: 43 on the ega
    // except with the 200-line monitor, 50 on the vga but not on the ega or mcga. Other counts,
    // graphics modes and 132 columns fall back to 25 rows with a reset due. The width picks the
    // mode to return to: mode 4 at 40 columns gives mode 1, mode 0x12 at 80 columns gives mode 3.
    const std::vector<std::pair<Found, Adopted>> cases = {
        {{"vga 80x25", Adapter::vga, Monitor::analog_colour, 3, 80, 24},
         {80, 25, false, 3, colour_normal, colour_insert}},
        {{"cga 40x25", Adapter::cga, Monitor::colour_200_line, 1, 40, std::nullopt},
         {40, 25, false, 1, colour_normal, colour_insert}},
        {{"mda", Adapter::mda, Monitor::monochrome, 7, 80, std::nullopt},
         {80, 25, false, 7, mono_normal, mono_insert}},
        {{"hercules", Adapter::hercules, Monitor::monochrome, 7, 80, 24},
         {80, 25, false, 7, mono_normal, mono_insert}},
        {{"vga mode 7", Adapter::vga, Monitor::monochrome, 7, 80, 24},
         {80, 25, false, 7, mono_normal, mono_insert}},
        {{"ega mode 7, 43 rows", Adapter::ega, Monitor::monochrome, 7, 80, 42},
         {80, 43, false, 7, colour_normal, colour_insert}},
        {{"ega 43", Adapter::ega, Monitor::enhanced_colour, 3, 80, 42},
         {80, 43, false, 3, colour_normal, colour_insert}},
        {{"ega 43 on a 200-line monitor", Adapter::ega, Monitor::colour_200_line, 3, 80, 42},
         {80, 25, true, 3, colour_normal, colour_insert}},
        {{"ega 50", Adapter::ega, Monitor::enhanced_colour, 3, 80, 49},
         {80, 25, true, 3, colour_normal, colour_insert}},
        {{"vga 50", Adapter::vga, Monitor::analog_colour, 3, 80, 49},
         {80, 50, false, 3, colour_normal, colour_insert}},
        {{"vga 40x50", Adapter::vga, Monitor::analog_colour, 1, 40, 49},
         {40, 50, false, 1, colour_normal, colour_insert}},
        {{"mcga 50", Adapter::mcga, Monitor::analog_colour, 3, 80, 49},
         {80, 25, true, 3, colour_normal, colour_insert}},
        {{"vga 28 rows", Adapter::vga, Monitor::analog_colour, 3, 80, 27},
         {80, 25, true, 3, colour_normal, colour_insert}},
        {{"vga graphics 12h", Adapter::vga, Monitor::analog_colour, 0x12, 80, 29},
         {80, 25, true, 3, colour_normal, colour_insert}},
        {{"cga graphics 4", Adapter::cga, Monitor::colour_200_line, 4, 40, std::nullopt},
         {40, 25, true, 1, colour_normal, colour_insert}},
        {{"vga 132 columns", Adapter::vga, Monitor::analog_colour, 3, 132, 24},
         {80, 25, true, 3, colour_normal, colour_insert}},
    };
    for (const auto& [found, adopted] : cases) {
        SCOPED_TRACE(found.what);
        ScreenDisplay d;
        d.platform.video = {found.mode, found.width, found.last_row, 0, found.adapter,
                            found.monitor};
        adopt_display(d.console);
        const ScreenState& s = d.console.screen;
        EXPECT_EQ(s.width, adopted.width);
        EXPECT_EQ(s.rows, adopted.rows);
        EXPECT_EQ(s.view_top, 1);
        // The view port stops one row short of the display, which leaves the last row out of
        // scrolling: 25 rows give 1 to 24, 43 rows give 1 to 42.
        EXPECT_EQ(s.view_bottom, adopted.rows - 1);
        EXPECT_EQ(s.mode_reset_due, adopted.reset);
        EXPECT_EQ(s.text_mode, adopted.text_mode);
        EXPECT_EQ(s.normal_shape, adopted.normal);
        EXPECT_EQ(s.insert_shape, adopted.insert);
        EXPECT_EQ(s.output_attribute, 0x07);
        EXPECT_EQ(s.fill_attribute, 0x07);
    }
}

// Adoption may just read the display and note what it found; changes wait for the first screen
// operation. The counters for shape, mode and palette calls would reveal an early write.
TEST(DisplayAdoption, ChangesNothingOnTheDisplay) {
    ScreenDisplay d;
    d.mark_rows();
    d.platform.bios_cursor = {7, 11};
    d.platform.shape = {6, 7};
    adopt_display(d.console);
    // mark_rows gives each row its own letter, starting with A, so row 3 still reading C shows
    // that nothing moved.
    EXPECT_EQ(d.cells(3), std::string(80, 'C'));
    EXPECT_EQ(d.platform.shape_calls, 0);
    EXPECT_EQ(d.platform.mode_sets, 0);
    EXPECT_EQ(d.platform.palette_loads, 0);
    EXPECT_FALSE(d.console.screen.first_operation_done);
    // The platform counts rows and columns from 0 and the screen state from 1, so {7, 11} becomes
    // (8, 12).
    d.expect_cursor(8, 12);
    EXPECT_EQ(d.console.screen.found.cursor_shape, (CursorShape{6, 7}));
    EXPECT_FALSE(d.console.screen.scroll_due);
}

TEST(DisplayAdoption, RedirectionFlagsFromTheStandardHandles) {
    // All four combinations run, which would expose a flag that is taken from the wrong handle or
    // depends on the other one.
    for (bool in_console : {false, true}) {
        for (bool out_console : {false, true}) {
            ScreenDisplay d;
            d.platform.stdin_console = in_console;
            d.platform.stdout_console = out_console;
            adopt_display(d.console);
            EXPECT_EQ(d.console.screen.input_redirected, !in_console);
            EXPECT_EQ(d.console.screen.output_redirected, !out_console);
        }
    }
}

TEST(DisplayAdoptionFirstOperation, CursorOnTheLastRowTakesTheRowAboveAndScrollsOnce) {
    ScreenDisplay d;
    d.mark_rows();
    // Row 24 counted from 0 is row 25, below the view port. Adoption moves the cursor to row 24,
    // keeps its column (5 becomes 6) and notes a scroll that the first output has to carry out.
    d.platform.bios_cursor = {24, 5};
    adopt_display(d.console);
    d.expect_cursor(24, 6);
    EXPECT_TRUE(d.console.screen.scroll_due);
    put_char(d.console, 'z');
    // The owed scroll moves the B row up to row 1 and empties row 24, so z stands behind five
    // blanks. Row 25 keeps its Y because it lies outside the view port.
    EXPECT_EQ(d.cells(1), std::string(80, 'B'));
    EXPECT_EQ(d.cells(24).substr(0, 7), "     z ");
    EXPECT_EQ(d.cells(25), std::string(80, 'Y'));
    put_char(d.console, 'z');
    EXPECT_EQ(d.cells(1), std::string(80, 'B'));  // once only
    EXPECT_TRUE(d.console.screen.first_operation_done);
}

TEST(DisplayAdoptionFirstOperation, GraphicsModeIsResetToTextAndCleared) {
    ScreenDisplay d;
    d.platform.video.mode = 0x12;
    d.platform.video.last_row = 29;
    d.platform.video.page = 0;
    d.platform.bios_cursor = {10, 10};
    d.mark_rows();
    adopt_display(d.console);
    // The position found, {10, 10}, is dropped because a mode reset is due; the cursor counts from
    // the top left corner even before the mode is set.
    d.expect_cursor(1, 1);
    clear_screen(d.console);
    EXPECT_EQ(d.platform.mode_sets, 1);
    EXPECT_EQ(d.platform.video.mode, 3);
    EXPECT_EQ(d.platform.memory.rows(), 25);
    EXPECT_TRUE(d.console.screen.mode_reset_done);
    EXPECT_EQ(d.cells(10), std::string(80, ' '));
    // A second operation must not set the mode again, or everything written since the first one
    // would be lost.
    clear_screen(d.console);
    EXPECT_EQ(d.platform.mode_sets, 1);
}

TEST(DisplayAdoptionFirstOperation, PageAndPaletteOnce) {
    for (Adapter adapter : {Adapter::cga, Adapter::mcga, Adapter::ega, Adapter::vga}) {
        SCOPED_TRACE(static_cast<int>(adapter));
        ScreenDisplay d;
        d.platform.video.adapter = adapter;
        d.platform.video.page = 2;
        adopt_display(d.console);
        // Page 2 was found in use, but adoption leaves it unselected; the count of page and
        // palette work starts with the operations below.
        EXPECT_EQ(d.platform.page_selected, 0);
        // Two operations in a row, so that a palette load done by both would give a count of 2
        // instead of 1.
        locate_cursor(d.console, 3, 3);
        clear_screen(d.console);
        EXPECT_EQ(d.platform.page_selected, 2);
        EXPECT_EQ(d.platform.mode_sets, 0);
        // The palette is expected to load on the ega and vga alone; on the cga and mcga the count
        // has to stay 0.
        const bool palette = adapter == Adapter::ega || adapter == Adapter::vga;
        EXPECT_EQ(d.platform.palette_loads, palette ? 1 : 0);
    }
}

}  // namespace
}  // namespace quentora::test
