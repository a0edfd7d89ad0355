// The Windows platform's display and keyboard on a fake console: what is
// written into the window, where the caret is and how it looks, which
// keys the program reads, and what is given back.
#include <gtest/gtest.h>

#include "support/filled_video.h"
#include "support/windows_fakes.h"
#include "platform/windows/windows_platform.h"

namespace quentora {
namespace {

using namespace key_state;

// Checks the platform object directly, without running the program. Tests set up the fake console,
// build a platform on it, change its video memory or cursor, and then call something that shows
// the display, such as flush_keyboard or read_key. Input reaches the platform in two ways:
// `console.input` holds records ready now, and `console.arrivals` holds batches that a wait brings
// in. Ctrl-C and Ctrl-Break come separately, through the shared ConsoleSignals.
ConsoleInput key_down(std::uint16_t vk, std::uint16_t scan, std::uint16_t ch, std::uint32_t state = 0,
                      std::uint16_t repeat = 1) {
    return {ConsoleInput::Kind::key, {true, repeat, vk, scan, ch, state}};
}
// A release. The platform has to read past these without handing out a key.
ConsoleInput key_up(std::uint16_t vk, std::uint16_t scan, std::uint16_t ch, std::uint32_t state = 0) {
    return {ConsoleInput::Kind::key, {false, 1, vk, scan, ch, state}};
}

class WindowsPlatformConsole : public ::testing::Test {
protected:
    FakeConsole console;
    FakeProcess process;
    FakeFiles files;
    ConsoleSignals signals;

    // Called by the test and not in the set-up, because the platform takes over the window size,
    // caret and colours it finds when it is built.
    WindowsPlatform platform() { return WindowsPlatform(console, process, files, signals); }
};

// The window's size, then the expected width and the zero-based number of the last row.
struct SizeCase {
    int cols, rows;
    int width, last_row;
};

// The display is 40 or 80 columns wide with 25, 43 or 50 rows, the largest that fits: 100x43 gives
// 80 columns and last row 42. A window too small for the least size gets that size anyway, so
// 80x24 still has 25 rows.
TEST_F(WindowsPlatformConsole, AdoptsTheDisplayTheWindowHolds) {
    const SizeCase cases[] = {
        {80, 25, 80, 24}, {80, 24, 80, 24}, {120, 30, 80, 24}, {100, 43, 80, 42},
        {80, 50, 80, 49}, {132, 60, 80, 49}, {40, 25, 40, 24}, {30, 20, 40, 24},
    };
    for (const SizeCase& c : cases) {
        console.resize_buffer(c.cols, c.rows);
        WindowsPlatform p = platform();
        const VideoState state = p.video_state();
        EXPECT_EQ(int(state.width), c.width) << c.cols << "x" << c.rows;
        EXPECT_EQ(int(state.last_row.value_or(0)), c.last_row) << c.cols << "x" << c.rows;
    }
}

TEST_F(WindowsPlatformConsole, FirstFrameClearsOnceAndDrawsAtTheWindowsCorner) {
    // The third argument is the buffer row at the top of the window.
    console.resize_buffer(80, 25, 300);  // scrolled down a long buffer
    WindowsPlatform p = platform();
    // Video memory is addressed by row and column, the fake console by column and row.
    p.video_memory().at(0, 0) = Cell{'Q', 0x1E};
    p.video_memory().at(24, 79) = Cell{0x10, 0x0A};
    p.flush_keyboard();  // shows the display
    EXPECT_EQ(console.clears, 1);
    EXPECT_EQ(console.at(0, 300), (ConsoleCell{'Q', 0x1E}));
    // Row 24 of the display lands on buffer row 300 + 24, and the byte 0x10 arrives as a glyph.
    EXPECT_EQ(console.at(79, 324), (ConsoleCell{0x25BA, 0x0A}));
    ASSERT_EQ(console.writes.size(), 1u);
    EXPECT_EQ(console.writes[0], (ConsoleRect{0, 300, 79, 324}));
    p.flush_keyboard();
    EXPECT_EQ(console.clears, 1);
    EXPECT_EQ(console.writes.size(), 1u) << "nothing changed, nothing written";
}

TEST_F(WindowsPlatformConsole, LaterFramesWriteOnlyTheChangedRuns) {
    WindowsPlatform p = platform();
    p.flush_keyboard();
    console.writes.clear();
    p.video_memory().at(3, 10) = Cell{'a', 0x07};
    p.video_memory().at(4, 12) = Cell{'b', 0x07};
    p.video_memory().at(9, 5) = Cell{'c', 0x0E};
    p.flush_keyboard();
    // Left, top, right, bottom. The changes on rows 3 and 4 are joined into one rectangle spanning
    // columns 10 to 12, while row 9 is apart and gets its own.
    const std::vector<ConsoleRect> expected{{10, 3, 12, 4}, {5, 9, 5, 9}};
    EXPECT_EQ(console.writes, expected);
    EXPECT_EQ(console.row_text(4), std::string(12, ' ') + "b");
}

TEST_F(WindowsPlatformConsole, SmallWindowGetsWhatFits) {
    console.resize_buffer(30, 20);
    WindowsPlatform p = platform();
    test::fill(p.video_memory(), Cell{'x', 0x07});
    // The last cell of the 40x25 display, which lies outside this window.
    p.set_cursor_position(24, 39);
    // The caret must be visible here, as a hidden one is not moved.
    p.set_cursor_shape({7, 7});
    p.flush_keyboard();
    ASSERT_EQ(console.writes.size(), 1u);
    EXPECT_EQ(console.writes[0], (ConsoleRect{0, 0, 29, 19}));
    // Column 39 and row 24 are held to the window's last column and row.
    EXPECT_EQ(console.caret_at, (std::pair{29, 19}));
}

TEST_F(WindowsPlatformConsole, ResizeRedrawsEverythingAtTheNewWindow) {
    WindowsPlatform p = platform();
    p.video_memory().at(0, 0) = Cell{'R', 0x07};
    p.flush_keyboard();
    console.writes.clear();
    // The same 80x25 size, but five rows further down the buffer.
    console.info.window = {0, 5, 79, 29};
    console.input.push_back({ConsoleInput::Kind::resize, {}});
    // Reading the input takes in the resize record, which is no key. It also makes the next frame
    // a full one.
    EXPECT_FALSE(p.key_waiting());
    p.flush_keyboard();
    ASSERT_EQ(console.writes.size(), 1u);
    // No cell changed since the last frame, yet the whole window is written, because the new place
    // has none of it.
    EXPECT_EQ(console.writes[0], (ConsoleRect{0, 5, 79, 29}));
    EXPECT_EQ(console.at(0, 5).ch, 'R');
}

TEST_F(WindowsPlatformConsole, CaretFollowsTheShapeAndTheUsersComesBack) {
    console.caret = {19, true};  // the user's own caret
    console.text_attribute = 0x1F;
    console.info.attributes = 0x1F;
    {
        WindowsPlatform p = platform();
        p.set_cursor_position(6, 3);
        // The last step repeats the shape the display starts with, so it brings back the user's
        // height of 19 and not the 25 that this shape otherwise stands for.
        const std::pair<CursorShape, CursorInfo> steps[] = {
            {hidden_cursor_shape, {25, false}},
            {{7, 7}, {25, true}},  // overwrite
            {{4, 7}, {50, true}},  // insert
            {{6, 7}, {19, true}},  // the shape found at start-up: the user's
        };
        for (const auto& [shape, caret] : steps) {
            p.set_cursor_shape(shape);
            p.flush_keyboard();
            EXPECT_EQ(console.caret, caret) << int(shape.start) << "-" << int(shape.end);
        }
        EXPECT_EQ(console.caret_at, (std::pair{3, 6}));
        // Leaves the caret hidden and the colour changed, so that the checks after the block can
        // tell whether both were restored.
        p.set_cursor_shape(hidden_cursor_shape);
        console.text_attribute = 0x4E;
        p.exit_to_system(0);
    }
    EXPECT_EQ(console.caret, (CursorInfo{19, true}));
    EXPECT_EQ(console.text_attribute, 0x1F);
}

TEST_F(WindowsPlatformConsole, HiddenCaretIsNotMoved) {
    WindowsPlatform p = platform();
    p.set_cursor_shape(hidden_cursor_shape);
    p.set_cursor_position(10, 10);
    p.flush_keyboard();
    // Placing an invisible caret would be wasted calls.
    EXPECT_EQ(console.caret_moves, 0);
    EXPECT_FALSE(console.caret.visible);
}

TEST_F(WindowsPlatformConsole, InputModesTakenAndGivenBack) {
    console.in_mode = 0x2F7;  // with processed, line, echo and escape-sequence input
    {
        WindowsPlatform p = platform();
        p.install_handlers();
        // 0x207 covers the four modes named above, bits 0x1, 0x2, 0x4 and 0x200, which were all
        // set before.
        EXPECT_EQ(console.in_mode & 0x207, 0u);
        // Without this mode the console sends no resize records.
        EXPECT_NE(console.in_mode & console_mode::window_input, 0u);
        // Modes that do not get in the way keep the user's setting.
        EXPECT_EQ(console.in_mode & console_mode::quick_edit, console_mode::quick_edit);
    }
    EXPECT_EQ(console.in_mode, 0x2F7u) << "given back by the destructor as well";
}

TEST_F(WindowsPlatformConsole, InputModesRefusedIsADeviceFailure) {
    console.refuse_input_mode = true;
    WindowsPlatform p = platform();
    EXPECT_THROW(p.install_handlers(), DeviceFailure);
    // A refused change must leave the mode as it was found.
    EXPECT_EQ(console.in_mode, 0x1F7u);
}

TEST_F(WindowsPlatformConsole, KeysOfBothFlavoursInOrder) {
    WindowsPlatform p = platform();
    // wine: synthetic Shift around a capital, Esc without its character, a
    // record for a sequence it does not know; Windows: a repeated grey key.
    console.input = {key_down(0x10, 0x2A, 0, shift), key_down(0x41, 0x1E, 'A', shift),
                     key_up(0x41, 0x1E, 'A', shift), key_up(0x10, 0x2A, 0),
                     key_down(0x1B, 0x01, 0),       key_up(0x1B, 0x01, 0),
                     key_down(0, 0, 0),             key_up(0, 0, 0),
                     key_down(0x25, 0x4B, 0, enhanced, 3)};
    // Nine records give five keys: the Shift records, the releases and the record of zeros give
    // none, and the last one counts three times through its repeat count.
    const Key expected[] = {{'A', 0x1E}, {0x1B, 0x01}, {0xE0, 0x4B}, {0xE0, 0x4B}, {0xE0, 0x4B}};
    for (const Key& key : expected) EXPECT_EQ(p.read_key(), key);
    EXPECT_EQ(console.waits, 0);
    EXPECT_FALSE(p.key_waiting());
}

TEST_F(WindowsPlatformConsole, ReadKeyDrawsThenBlocksOnTheInput) {
    WindowsPlatform p = platform();
    p.video_memory().at(2, 2) = Cell{'W', 0x07};
    console.arrivals.push_back({key_down(0x30, 0x0B, '0')});
    EXPECT_EQ(p.read_key(), (Key{'0', 0x0B}));
    EXPECT_EQ(console.waits, 1);
    // No flush came before, so the frame must be shown by read_key itself; otherwise the user
    // would be asked for a key on an outdated screen.
    EXPECT_EQ(console.at(2, 2).ch, 'W') << "drawn before the wait";
}

TEST_F(WindowsPlatformConsole, ControlEventsBecomeKeysAtTheNextRead) {
    WindowsPlatform p = platform();
    signals.ctrl_c();  // wine raises Ctrl-C as an event even with processed input off
    // A pending signal counts as a waiting key, although the console has no record for it.
    EXPECT_TRUE(p.key_waiting());
    EXPECT_EQ(p.read_key(), (Key{0x03, 0x2E}));
    signals.ctrl_break();
    // Ctrl-Break is the pair of two zeros, distinct from the 0x03, 0x2E of Ctrl-C.
    EXPECT_EQ(p.read_key(), (Key{0x00, 0x00}));
    // A break that arrives during the wait ends it.
    console.arrivals.push_back({});
    signals.ctrl_break();
    EXPECT_EQ(p.read_key(), (Key{0x00, 0x00}));
}

TEST_F(WindowsPlatformConsole, FlushDropsTypedAheadKeysAndBreaks) {
    WindowsPlatform p = platform();
    console.input = {key_down(0x41, 0x1E, 'a')};
    // The platform has now looked at 'a', while 'b' below is still unread in the console and the
    // break waits in the signals. The flush has to empty all three.
    EXPECT_TRUE(p.key_waiting());
    console.input.push_back(key_down(0x42, 0x30, 'b'));
    signals.ctrl_break();
    p.flush_keyboard();
    EXPECT_FALSE(p.key_waiting());
    EXPECT_EQ(console.flushes, 1);
}

TEST_F(WindowsPlatformConsole, WithoutConsoleInputAnyKeyReadIsABreak) {
    console.console_input = false;
    WindowsPlatform p = platform();
    // With no keyboard to wait on, a break is returned at once, so a program asking for a key can
    // end and does not hang.
    EXPECT_EQ(p.read_key(), (Key{0x00, 0x00}));
    EXPECT_EQ(console.waits, 0);
}

TEST_F(WindowsPlatformConsole, ConsoleInputThatFailsIsADeviceFailureAfterItsKeys) {
    WindowsPlatform p = platform();
    console.input = {key_down(0x41, 0x1E, 'a')};
    EXPECT_EQ(p.read_key(), (Key{'a', 0x1E}));
    EXPECT_THROW(p.read_key(), DeviceFailure);  // the fake's wait fails with nothing to come
    EXPECT_EQ(console.waits, 1);
    // The failure is remembered, so a further read throws again without another wait.
    EXPECT_THROW(p.read_key(), DeviceFailure);
    EXPECT_EQ(console.waits, 1) << "no wait on input that failed";
}

TEST_F(WindowsPlatformConsole, BellSoundsAfterTheTextBeforeIt) {
    WindowsPlatform p = platform();
    p.write_stdout('O');
    p.write_stdout('K');
    EXPECT_EQ(console.beeps, 0);
    // The bell must first bring out the text written so far, or the user would hear it before
    // seeing "OK".
    p.write_stdout(0x07);
    EXPECT_EQ(console.beeps, 1);
    EXPECT_EQ(console.row_text(0), "OK");
}

TEST_F(WindowsPlatformConsole, RedirectedHandlesAreStreams) {
    process.stdin_console = process.stdout_console = false;
    process.stdin_bytes = "line one\rline two\r";
    WindowsPlatform p = platform();
    EXPECT_FALSE(p.handle_is_console(0));
    EXPECT_FALSE(p.handle_is_console(1));
    std::string read;
    // The loop ends when read_stdin reports no more bytes. The carriage returns come through
    // unchanged.
    for (std::uint8_t byte = 0; p.read_stdin(byte);) read += static_cast<char>(byte);
    EXPECT_EQ(read, process.stdin_bytes);
    for (char c : std::string("out\r\n")) p.write_stdout(static_cast<std::uint8_t>(c));
    p.exit_to_system(0);
    // Checked after the exit, by which time anything held back has to be written.
    EXPECT_EQ(process.stdout_bytes, "out\r\n");
    EXPECT_EQ(console.row_text(0), "") << "redirected output stays off the console";
}

TEST_F(WindowsPlatformConsole, EnvironmentNamesAsDosSetMakesThem) {
    process.variables = {"no87=Kept as typed", "Path=C:\\Windows", "ÄB=1", "=C:=C:\\x"};
    WindowsPlatform p = platform();
    // Letters before the equals sign become capitals and the value keeps its case. An entry that
    // starts with an equals sign passes through as it is.
    const std::vector<std::string> expected{"NO87=Kept as typed", "PATH=C:\\Windows", "ÄB=1",
                                            "=C:=C:\\x"};
    EXPECT_EQ(p.environment(), expected);
}

}  // namespace
}  // namespace quentora
