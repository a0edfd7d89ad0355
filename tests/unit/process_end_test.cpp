/*
 * Drives a normal end, a break and a numbered failure on the scripted platform and checks what
 * each leaves in the display, cursor, key queue and exit status. A test first sets up `p` and
 * `platform`, then `status_of` catches the ProgramExit that finishes the run, so both can still be
 * inspected. Rows given to the fixture count from 1, while `bios_cursor` and `memory` count from
 * 0.
 */
#include <gtest/gtest.h>

#include "program/program_end.h"
#include "process_test_fixture.h"

namespace quentora {
namespace {

class ProcessEnd : public ProcessFixture {
protected:
    // As start-up leaves them: break checking saved on and switched off,
    // handlers in place.
    void taken_over() {
        p.process.saved_break_checking = true;
        p.process.handlers_installed = true;
        // Both platform flags are the opposite of what an end must leave, so a skipped restore
        // shows up in the checks.
        platform.break_check = false;
        platform.handlers = true;
    }
};

TEST_F(ProcessEnd, NormalEndWritesNothingAndShowsTheCursorAsFound) {
    platform.shape = {6, 7};
    screen_in_use(18, 1);
    taken_over();
    // This has to follow `screen_in_use`, whose cursor calls would otherwise overwrite it. Row 18
    // must still come out as 17.
    platform.bios_cursor = {0, 0};  // the logical cursor counts, not where the BIOS was left
    const auto before = platform.memory.cells();
    EXPECT_EQ(status_of([&] { end_program(p); }), 0);
    EXPECT_EQ(platform.stdout_bytes, "");
    EXPECT_EQ(platform.memory.cells(), before);
    EXPECT_EQ(platform.keys_read, 0);
    EXPECT_EQ(platform.bios_cursor.row, 17);
    EXPECT_EQ(platform.bios_cursor.col, 0);
    EXPECT_EQ(platform.shape, (CursorShape{6, 7}));
    EXPECT_TRUE(platform.break_check);
    EXPECT_FALSE(platform.handlers);
    EXPECT_EQ(p.process.pending_failure, 0);
}

TEST_F(ProcessEnd, StartUpShapeThatWasNotVisibleGivesTheNormalShape) {
    struct Case {
        CursorShape found, shown;
    };
    // A start of 0x20 or 0x26 has bit 5 set, which hides the cursor, and {8, 7} starts below its
    // end. These three come back as {7, 7}, while a visible shape returns unchanged.
    for (const Case c : {Case{{6, 7}, {6, 7}}, Case{{0, 13}, {0, 13}}, Case{{0x20, 0x07}, {7, 7}},
                         Case{{0x26, 0x07}, {7, 7}}, Case{{8, 7}, {7, 7}}}) {
        // The shape is set before the display is adopted, so that it counts as the one found at
        // start-up.
        platform.shape = c.found;
        screen_in_use(5, 1);
        status_of([&] { end_program(p); });
        EXPECT_EQ(platform.shape, c.shown) << int{c.found.start} << "-" << int{c.found.end};
    }
}

TEST_F(ProcessEnd, CursorPastTheEdgeShowsInTheLastColumn) {
    // Column 81 is one past an 80-column row; the end clamps it to 80, which is 79 counted from 0.
    screen_in_use(3, 81);
    status_of([&] { end_program(p); });
    EXPECT_EQ(platform.bios_cursor.row, 2);
    EXPECT_EQ(platform.bios_cursor.col, 79);
}

TEST_F(ProcessEnd, DisplayGoesBackToTheFoundModePaletteAndPage) {
    platform.video.mode = 0x12;  // a graphics mode: the first screen operation set text
    platform.video.last_row = 29;
    platform.video.page = 1;
    screen_in_use(12, 7);
    ASSERT_TRUE(p.screen.mode_reset_done);
    // The counts are taken after the first mode set, so the differences below belong to the ending
    // alone.
    const int mode_sets = platform.mode_sets, palette_loads = platform.palette_loads;
    // Moving off page 1 makes the return to it observable.
    platform.page_selected = 0;
    status_of([&] { end_program(p); });
    EXPECT_EQ(platform.mode_sets, mode_sets + 1);
    EXPECT_EQ(platform.video.mode, 0x12);
    EXPECT_EQ(platform.memory.rows(), 30);
    EXPECT_EQ(platform.palette_loads, palette_loads + 1);
    EXPECT_EQ(platform.page_selected, 1);
    EXPECT_EQ(platform.bios_cursor.row, 0);  // the mode set cleared the display
    EXPECT_EQ(platform.bios_cursor.col, 0);
}

TEST_F(ProcessEnd, FunctionKeyLineIsSwitchedOffAndBlanked) {
    screen_in_use(10, 1);
    p.screen.function_key_line_shown = true;
    draw_function_key_line(p);
    // Colour 14 is chosen after the line is drawn, so attribute 0x0E across all 80 cells proves
    // that the blanking used the current colour.
    set_colors(p, {14});
    ASSERT_EQ(row(25).substr(0, 9), "1       2");
    status_of([&] { end_program(p); });
    EXPECT_FALSE(p.screen.function_key_line_shown);
    EXPECT_EQ(row(25), "");
    EXPECT_EQ(platform.row_attrs(24), std::vector<std::uint8_t>(80, 0x0E));
}

TEST_F(ProcessEnd, NoPaletteOutsideEgaAndVgaAndNothingWhenTheScreenWasUnused) {
    platform.video.adapter = Adapter::cga;
    screen_in_use(4, 1);
    status_of([&] { end_program(p); });
    EXPECT_EQ(platform.palette_loads, 0);
    EXPECT_EQ(platform.mode_sets, 0);
    EXPECT_EQ(platform.bios_cursor.row, 3);

    ScriptedPlatform untouched;
    // A program that never adopted the display must end without touching it. `status_of` reads the
    // fixture's own platform, so the throw is checked directly here.
    Program fresh{untouched};
    EXPECT_THROW(end_program(fresh), ProgramExit);
    EXPECT_EQ(untouched.shape_calls, 0);
    EXPECT_EQ(untouched.palette_loads, 0);
    EXPECT_EQ(untouched.exit_status, 0);
}

TEST_F(ProcessEnd, BreakWritesItsMessageAtTheCursorAndWaitsOnTheNextRow) {
    screen_in_use(7, 4);
    const std::string_view prompt = " 1:";
    // The prompt goes straight into the cells, which leaves the cursor at column 4, right behind
    // its three characters.
    for (std::size_t i = 0; i < prompt.size(); ++i)
        platform.memory.at(6, static_cast<int>(i)).ch = static_cast<std::uint8_t>(prompt[i]);
    taken_over();
    platform.keys_waiting = {Key{'a', 0x1E}};  // typed ahead behind the Ctrl-C
    // Enter is the answer to the wait; `keys_read` stays at 1 because the waiting 'a' is discarded
    // and not read as the answer.
    platform.type({Key{0x0D, 0x1C}});
    EXPECT_EQ(status_of([&] { stop_on_break(p); }), 0);
    EXPECT_EQ(row(7), " 1:*Break*");
    EXPECT_EQ(row(8), "Hit any key to return to system");
    EXPECT_EQ(platform.keys_read, 1);
    EXPECT_TRUE(platform.keys_waiting.empty());
    EXPECT_EQ(p.process.pending_failure, break_code);
    EXPECT_TRUE(platform.file_calls.empty());
    EXPECT_EQ(p.screen.cursor_row, 9);
    EXPECT_EQ(platform.bios_cursor.row, 8);
    EXPECT_TRUE(platform.break_check);
}

TEST_F(ProcessEnd, BreakWithRedirectedInputEndsBehindTheMessage) {
    screen_in_use(7, 4);
    redirect(true, false);
    EXPECT_EQ(status_of([&] { stop_on_break(p); }), 0);
    EXPECT_EQ(row(7), "   *Break*");
    EXPECT_EQ(platform.keys_read, 0);
    EXPECT_EQ(platform.bios_cursor.row, 6);
    // The message starts at column 3 counted from 0 and is seven characters long, so the cursor
    // stops at 10 on the same row, with no key wait.
    EXPECT_EQ(platform.bios_cursor.col, 10);
}

TEST_F(ProcessEnd, KeyWaitTakesOneKeyAndLeavesNothingPending) {
    screen_in_use(10, 1);
    platform.keys_waiting = {Key{'a', 0x1E}, Key{'b', 0x30}};  // typed ahead: not the answer
    platform.type({Key{0x00, 0x3B}, Key{'z', 0x2C}});          // F1, and a key behind it
    platform.type({Key{'y', 0x15}});                           // typed after the program ended
    EXPECT_EQ(status_of([&] { raise_failure(p, 57); }), 255);
    EXPECT_EQ(platform.keys_read, 1);
    EXPECT_TRUE(platform.keys_waiting.empty());
    ASSERT_EQ(platform.key_groups.size(), 1u);
    // Only the group typed after the end survives: 'a' and 'b' are dropped before the wait, and
    // 'z' after F1 has answered it.
    EXPECT_EQ(platform.key_groups.front().front().ch, 'y');
}

TEST_F(ProcessEnd, FailureDropsTheSelectedChannel) {
    // With both streams redirected the failure ends without waiting for a key.
    redirect(true, true);
    p.channels.selected = 1;
    EXPECT_EQ(status_of([&] { raise_failure(p, 70); }), 255);
    EXPECT_EQ(p.channels.selected, 0);
    EXPECT_EQ(p.process.pending_failure, 70);
}

}  // namespace
}  // namespace quentora
