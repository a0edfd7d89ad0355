/*
 * Runs the end sequence after a normal end, a break and a failure, and checks the state left
 * behind: display mode, cursor, waiting keys, break checking and channels. The fixture starts the
 * program and places the cursor; end then does the work and returns the exit status. A break or
 * failure with neither handle redirected waits for a key, so those tests queue one with
 * platform.type, while keys_waiting holds keys typed earlier.
 */
#include <gtest/gtest.h>

#include "started_program_fixture.h"

namespace quentora::test {
namespace {

using ProgramEnd = StartedProgramFixture;

TEST_F(ProgramEnd, NormalEndWritesNothingAndShowsTheCursorAsFound) {
    platform.shape = {6, 7};
    screen_in_use(18, 1);
    platform.bios_cursor = {0, 0};  // the logical cursor counts, not where the BIOS was left
    const auto before = platform.memory.cells();
    EXPECT_EQ(end(), 0);
    EXPECT_EQ(platform.stdout_bytes, "");
    EXPECT_EQ(platform.memory.cells(), before);
    EXPECT_EQ(platform.keys_read, 0);
    EXPECT_EQ(platform.bios_cursor.row, 17);
    EXPECT_EQ(platform.bios_cursor.col, 0);
    EXPECT_EQ(platform.shape, (CursorShape{6, 7}));
    EXPECT_TRUE(platform.break_check);
    EXPECT_FALSE(platform.handlers);
    EXPECT_EQ(p.process.pending_failure, no_stop);
}

TEST_F(ProgramEnd, StartUpShapeThatWasNotVisibleGivesTheNormalShape) {
    struct Case {
        CursorShape found, shown;
    };
    // A start greater than the end, as in 0x20 against 7 or 8 against 7, counts as not visible and
    // becomes {7, 7}. The other shapes, such as {0, 13}, are kept.
    for (const Case c : {Case{{6, 7}, {6, 7}}, Case{{0, 13}, {0, 13}}, Case{{0x20, 0x07}, {7, 7}},
                         Case{{0x26, 0x07}, {7, 7}}, Case{{8, 7}, {7, 7}}}) {
        // Set before screen_in_use: from the second round on, that call adopts the display again
        // and so finds this round's shape.
        platform.shape = c.found;
        screen_in_use(5, 1);
        end();
        EXPECT_EQ(platform.shape, c.shown) << int{c.found.start} << "-" << int{c.found.end};
    }
}

TEST_F(ProgramEnd, CursorPastTheEdgeShowsInTheLastColumn) {
    // Printing into column 80 leaves the logical cursor at 81; the BIOS gets column 79 counted
    // from 0, the last real one.
    screen_in_use(3, 81);
    end();
    EXPECT_EQ(platform.bios_cursor.row, 2);
    EXPECT_EQ(platform.bios_cursor.col, 79);
}

TEST_F(ProgramEnd, DisplayGoesBackToTheFoundModePaletteAndPage) {
    platform.video.mode = 0x12;  // a graphics mode: the first screen operation set text
    platform.video.last_row = 29;
    platform.video.page = 1;
    screen_in_use(12, 7);
    ASSERT_TRUE(console.screen.mode_reset_done);
    // Counted after the change to text, so the + 1 below is the end's own mode set. Page 0 is then
    // selected so that page 1 can come only from the end.
    const int mode_sets = platform.mode_sets, palette_loads = platform.palette_loads;
    platform.page_selected = 0;
    end();
    EXPECT_EQ(platform.mode_sets, mode_sets + 1);
    EXPECT_EQ(platform.video.mode, 0x12);
    EXPECT_EQ(platform.memory.rows(), 30);
    EXPECT_EQ(platform.palette_loads, palette_loads + 1);
    EXPECT_EQ(platform.page_selected, 1);
    EXPECT_EQ(platform.bios_cursor.row, 0);  // the mode set cleared the display
    EXPECT_EQ(platform.bios_cursor.col, 0);
}

TEST_F(ProgramEnd, FunctionKeyLineIsSwitchedOffAndBlanked) {
    screen_in_use(10, 1);
    console.screen.function_key_line_shown = true;
    draw_function_key_line(console);
    // The colours change after the line is drawn, so attribute 0x0E, 14 on background 0, has to
    // come from the blanking.
    set_colors(console, {14});
    ASSERT_EQ(row(25).substr(0, 9), "1       2");
    end();
    EXPECT_FALSE(console.screen.function_key_line_shown);
    EXPECT_EQ(row(25), "");
    EXPECT_EQ(platform.row_attrs(24), std::vector<std::uint8_t>(80, 0x0E));
}

TEST_F(ProgramEnd, NoPaletteOutsideEgaAndVgaAndNothingWhenTheScreenWasUnused) {
    platform.video.adapter = Adapter::cga;
    screen_in_use(4, 1);
    end();
    EXPECT_EQ(platform.palette_loads, 0);
    EXPECT_EQ(platform.mode_sets, 0);
    EXPECT_EQ(platform.bios_cursor.row, 3);

    // This program never went through start-up or used the display, so its end must leave cursor
    // shape and palette alone and just set the status.
    ScriptedPlatform untouched;
    Program fresh{untouched};
    EXPECT_EQ(end_program(fresh, no_stop), 0);
    EXPECT_EQ(untouched.shape_calls, 0);
    EXPECT_EQ(untouched.palette_loads, 0);
    EXPECT_EQ(untouched.exit_status, 0);
}

TEST_F(ProgramEnd, BreakWritesItsMessageAtTheCursorAndWaitsOnTheNextRow) {
    screen_in_use(7, 4);
    const std::string_view prompt = " 1:";
    // The prompt goes straight into memory, which leaves the cursor at column 4; the message must
    // follow there without a line end first.
    for (std::size_t i = 0; i < prompt.size(); ++i)
        platform.memory.at(6, static_cast<int>(i)).ch = static_cast<std::uint8_t>(prompt[i]);
    platform.keys_waiting = {Key{'a', 0x1E}};  // typed ahead behind the Ctrl-C
    platform.type({Key{0x0D, 0x1C}});
    EXPECT_EQ(end(break_stop), 0);
    EXPECT_EQ(row(7), " 1:*Break*");
    EXPECT_EQ(row(8), "Hit any key to return to system");
    EXPECT_EQ(platform.keys_read, 1);
    EXPECT_TRUE(platform.keys_waiting.empty());
    EXPECT_EQ(p.process.pending_failure, break_stop);
    EXPECT_TRUE(platform.file_calls.empty());
    EXPECT_EQ(console.screen.cursor_row, 9);
    EXPECT_EQ(platform.bios_cursor.row, 8);
    EXPECT_TRUE(platform.break_check);
}

TEST_F(ProgramEnd, BreakWithRedirectedInputEndsBehindTheMessage) {
    redirect(true, false);
    screen_in_use(7, 4);
    EXPECT_EQ(end(break_stop), 0);
    EXPECT_EQ(row(7), "   *Break*");
    EXPECT_EQ(platform.keys_read, 0);
    // Without a wait no line end follows: seven characters from column 4 leave the cursor at
    // column 11, BIOS column 10.
    EXPECT_EQ(platform.bios_cursor.row, 6);
    EXPECT_EQ(platform.bios_cursor.col, 10);
}

TEST_F(ProgramEnd, KeyWaitTakesOneKeyAndLeavesNothingPending) {
    screen_in_use(10, 1);
    platform.keys_waiting = {Key{'a', 0x1E}, Key{'b', 0x30}};  // typed ahead: not the answer
    // The first group arrives whole: F1, a key with character 0, is the one answer, and the z
    // behind it is dropped like a and b before it. The second group stays queued.
    platform.type({Key{0x00, 0x3B}, Key{'z', 0x2C}});          // F1, and a key behind it
    platform.type({Key{'y', 0x15}});                           // typed after the program ended
    EXPECT_EQ(end(failure_stop(57)), 255);
    EXPECT_EQ(platform.keys_read, 1);
    EXPECT_TRUE(platform.keys_waiting.empty());
    ASSERT_EQ(platform.key_groups.size(), 1u);
    EXPECT_EQ(platform.key_groups.front().front().ch, 'y');
}

TEST_F(ProgramEnd, FailureDropsTheSelectedChannel) {
    redirect(true, true);
    open_for_output(files, "mql.txt", 1);
    select_channel(files, 1);
    EXPECT_EQ(end(failure_stop(70)), 255);
    // Channel 0 is selected again and the file closed, while failure 70 stays the pending one.
    EXPECT_EQ(files.channels.selected, 0);
    EXPECT_FALSE(files.channels.open);
    EXPECT_EQ(p.process.pending_failure, failure_stop(70));
}

}  // namespace
}  // namespace quentora::test
