/*
 * Runs whole line entries through input_line on a scripted platform and looks at the returned
 * string, the display rows, the cursor, the bells and the bytes sent to standard output. A test
 * queues its keys or redirected bytes first and then calls entry() or exit_status(), because the
 * call runs until the entry ends and nothing can be typed in between. What happened during the
 * entry is read afterwards from the positions and shapes that WatchedPlatform noted at each key
 * wait. The fixture counts rows and columns from 1, the platform from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/program_fixture.h"

namespace quentora::test {
namespace {

// Records where, and in which shape, the hardware cursor stood each time
// the entry waited for a key.
class WatchedPlatform : public ScriptedPlatform {
public:
    using ScriptedPlatform::ScriptedPlatform;
    // Row and column are counted from 0, as the platform reports them.
    struct Wait {
        int row;
        int col;
        CursorShape shape;
    };
    std::vector<Wait> waits;
    TeletypeCursor cursor_at_flush{-1, -1};  // at the first flush: the one the break makes
    Key read_key() override {
        // Noted before the key is taken, so an entry shows the effect of all earlier keys but not
        // of the one about to be read.
        waits.push_back({bios_cursor.row, bios_cursor.col, shape});
        return ScriptedPlatform::read_key();
    }
    void flush_keyboard() override {
        // Looks at the counter ahead of the base call, while it still stands at the number of
        // earlier flushes. The initial {-1, -1} would remain if no flush came.
        if (keyboard_flushes == 0) cursor_at_flush = bios_cursor;
        ScriptedPlatform::flush_keyboard();
    }
};

// Each key is a character code followed by a scan code. Those with character code 0, such as home
// and del, are told apart by the scan code alone.
constexpr Key enter{0x0D, 0x1C};
constexpr Key esc{0x1B, 0x01};
constexpr Key backspace{0x08, 0x0E};
constexpr Key tab{0x09, 0x0F};
constexpr Key ctrl_c{0x03, 0x2E};
constexpr Key ctrl_e{0x05, 0x12};
constexpr Key ctrl_t{0x14, 0x14};
constexpr Key home{0x00, 0x47};
constexpr Key left{0x00, 0x4B};
constexpr Key ins{0x00, 0x52};
constexpr Key del{0x00, 0x53};
constexpr Key up{0x00, 0x48};
constexpr CursorShape normal_shape{7, 7};
constexpr CursorShape insert_shape{4, 7};

using Typed = std::variant<std::string, Key>;

std::vector<Key> keys_of(const std::vector<Typed>& typed) {
    std::vector<Key> keys;
    for (const Typed& t : typed) {
        if (const auto* text = std::get_if<std::string>(&t)) {
            // Text gets scan code 0, so control characters written in a string, such as 0x01,
            // arrive by their code alone.
            for (char c : *text) keys.push_back({static_cast<std::uint8_t>(c), 0});
        } else {
            keys.push_back(std::get<Key>(t));
        }
    }
    return keys;
}

// Blanks are added up to the width, and longer text is cut to it. padded("", 80) stands for an
// empty row.
std::string padded(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

class LineEntry : public testing::Test {
protected:
    // A cleared display of the given width, light green text, cursor at
    // (row, 1); standard input and output as given.
    void start(int width, int row, bool stdin_console = true, bool stdout_console = true) {
        // SetUp has already run this once with the defaults, so a test that calls it again gets a
        // new platform and program and loses whatever it had queued or set before.
        platform_.emplace(width, 25);
        // The handle flags are in place before the program is built, so start_up already sees
        // which sides are redirected.
        platform_->stdin_console = stdin_console;
        platform_->stdout_console = stdout_console;
        program_.emplace(*platform_);
        start_up(*program_);
        clear_screen(p());
        set_colors(p(), {10});
        locate_cursor(p(), row, 1);
    }
    void SetUp() override { start(80, 7); }

    WatchedPlatform& platform() { return *platform_; }
    Console& p() { return program_->console; }

    // Each key typed on its own, after the entry waits for it.
    void type_one_by_one(const std::vector<Typed>& typed) {
        // A separate type call for each key makes it a group of its own, so the entry has to show
        // the result of one key before it waits for the next.
        for (const Key& k : keys_of(typed)) platform().type({k});
    }
    // All keys typed ahead at once.
    void type_ahead(const std::vector<Typed>& typed) { platform().type(keys_of(typed)); }

    std::string entry(std::string_view prompt = " 1:", std::uint16_t fixed_length = line_as_typed,
                      std::uint16_t flags = line_end_flag) {
        // Starts with other text so that a test notices if the entry leaves the string as it was.
        std::string line = "previous";
        input_line(p(), prompt, line, fixed_length, flags);
        return line;
    }
    // The exit status of an entry that ends the program; -1 when it returns.
    int exit_status(std::string& line) {
        // stop_of turns the way the call ended into a value, and end_program makes the exit status
        // from it. The line is passed by reference so that the caller can see whether a stopped
        // entry changed it.
        const Stop stop = stop_of([&] { input_line(p(), " 1:", line, line_as_typed, line_end_flag); });
        return stop == no_stop ? -1 : end_program(*program_, stop);
    }

    std::string row(int row_1based) const { return platform_->row_text(row_1based - 1); }
    std::pair<int, int> cursor() const {
        return {program_->console.screen.cursor_row, program_->console.screen.cursor_column};
    }
    // Where the cursor showed at the last wait, 1-based.
    std::pair<int, int> shown_before_last_key() const {
        // Needs at least one key wait, so it does not suit redirected input. The last key is
        // usually Enter, which makes this the cursor position just before the entry ended.
        const auto& w = platform_->waits.back();
        return {w.row + 1, w.col + 1};
    }

private:
    // Declared before the program, which is built on it, so that it is destroyed after the
    // program.
    std::optional<WatchedPlatform> platform_;
    std::optional<Program> program_;
};

TEST_F(LineEntry, SeventySevenCharactersShowTheCursorOnTheNextRow) {
    // The prompt takes three columns, so 77 characters fill row 7 exactly. The cursor already
    // shows on row 8, and Enter moves on from there to row 9.
    const std::string text(77, 'x');
    type_one_by_one({text, enter});
    EXPECT_EQ(entry(), text);
    EXPECT_EQ(row(7), " 1:" + text);
    EXPECT_EQ(shown_before_last_key(), std::make_pair(8, 1));
    EXPECT_EQ(row(8), padded("", 80));
    EXPECT_EQ(cursor(), std::make_pair(9, 1));  // row 8 stays empty
    // Index 79 is the last cell of row 7, and 0x0A is the colour 10 set in start.
    EXPECT_EQ(platform().row_attrs(6)[79], 0x0A);
}

TEST_F(LineEntry, FullLineSpansFourRowsAndRefusesMore) {
    std::string text;
    // The repeating alphabet makes each row different, so text drawn at a wrong offset cannot
    // pass.
    for (int i = 0; i < 255; ++i) text += static_cast<char>('a' + i % 26);
    type_one_by_one({text, "!", enter});
    EXPECT_EQ(entry(), text);
    EXPECT_EQ(platform().bells, 1);
    // The 255 characters divide into 77 behind the prompt, two full rows of 80 and 18 on row 10,
    // which puts the cursor in column 19. The extra character just rings the bell.
    EXPECT_EQ(row(7), " 1:" + text.substr(0, 77));
    EXPECT_EQ(row(8), text.substr(77, 80));
    EXPECT_EQ(row(9), text.substr(157, 80));
    EXPECT_EQ(row(10), padded(text.substr(237), 80));
    EXPECT_EQ(shown_before_last_key(), std::make_pair(10, 19));
    EXPECT_EQ(cursor(), std::make_pair(11, 1));
}

TEST_F(LineEntry, EnterOnAnEarlierRowEndsTheRowBelowTheCursor) {
    const std::string text(100, 'y');
    // Home brings the cursor back to row 7. Enter moves to the row below the cursor, not below the
    // text, so the cursor ends on row 8 in front of the 23 characters shown there.
    type_one_by_one({text, home, enter});
    EXPECT_EQ(entry(), text);
    EXPECT_EQ(row(8), padded(std::string(23, 'y'), 80));
    EXPECT_EQ(cursor(), std::make_pair(8, 1));
}

TEST_F(LineEntry, StepsBackAcrossRowsAndBlanksWhatWasRemoved) {
    // One character more than row 7 holds, so the first backspace has to blank a cell on row 8 and
    // the second one on row 7. The 76 left over end in column 79, with the cursor in 80.
    const std::string text(78, 'z');
    type_one_by_one({text, backspace, backspace, enter});
    EXPECT_EQ(entry(), std::string(76, 'z'));
    EXPECT_EQ(row(7), padded(" 1:" + std::string(76, 'z'), 80));
    EXPECT_EQ(row(8), padded("", 80));
    EXPECT_EQ(shown_before_last_key(), std::make_pair(7, 80));
    EXPECT_EQ(cursor(), std::make_pair(8, 1));
}

TEST_F(LineEntry, WrapOnTheBottomRowScrollsTheViewPort) {
    locate_cursor(p(), 1, 1);
    put_text(p(), "top");
    // Row 24 is the bottom of the view port, so the wrap has no row to move to and must scroll
    // instead.
    locate_cursor(p(), 24, 1);
    const std::string text(77, 'w');
    type_one_by_one({text, enter});
    EXPECT_EQ(entry(), text);
    // The wrap after the 77th character scrolled once, Enter once more.
    EXPECT_EQ(shown_before_last_key(), std::make_pair(24, 1));
    // Two scrolls carry the entry from row 24 up to row 22, and the cursor stays on row 24
    // throughout.
    EXPECT_EQ(row(22), " 1:" + text);
    EXPECT_EQ(row(23), padded("", 80));
    EXPECT_EQ(row(24), padded("", 80));
    EXPECT_EQ(row(1), padded("", 80));  // "top" went off the display
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(LineEntry, PromptEndingInTheLastColumnStartsTheTextOnTheNextRow) {
    // The three characters of the prompt take columns 78 to 80, so the first key wait must already
    // show the cursor at the start of row 8, which is row 7 counted from 0.
    locate_cursor(p(), 7, 78);
    type_one_by_one({"ab", enter});
    EXPECT_EQ(entry(), "ab");
    EXPECT_EQ(platform().waits.front().row, 7);
    EXPECT_EQ(platform().waits.front().col, 0);
    EXPECT_EQ(row(8), padded("ab", 80));
    EXPECT_EQ(cursor(), std::make_pair(9, 1));
}

// Display and returned string are checked separately, since a line can be stored correctly while
// old characters stay visible.
struct EditedDisplay {
    const char* name;
    std::vector<Typed> typed;
    std::string shown;   // row 7 from column 1
    std::string stored;
};

void PrintTo(const EditedDisplay& c, std::ostream* os) { *os << c.name; }

// The display is compared over all 80 columns, so cells freed by deleting, Esc or erasing have to
// be blanked. Tab counts from the first typed character and not from the screen edge: after ab it
// adds six blanks to reach position 8, so c shows in column 12 behind the prompt.
const EditedDisplay edited_displays[] = {
    {"DeletedCharactersLeaveBlanks", {"abcdef", home, del, del, enter}, " 1:cdef", "cdef"},
    {"InsertMovesTheRestRight", {"abc", home, ins, "XY", enter}, " 1:XYabc", "XYabc"},
    {"EscBlanksBackToThePrompt", {"abcdef", esc, "d", enter}, " 1:d", "d"},
    {"EraseToEnd", {"abcdef", left, left, ctrl_e, enter}, " 1:abcd", "abcd"},
    {"BackspaceInside", {"abc", left, backspace, enter}, " 1:ac", "ac"},
    {"TabStopsCountFromTheFirstCharacter", {"ab", tab, "c", enter}, " 1:ab      c",
     "ab      c"},
    {"ControlCharacterShowsAsItsGlyph", {"a\x01\x1A", enter}, " 1:a\x01\x1A", "a\x01\x1A"},
    {"UnassignedKeyChangesNothing", {"ab", up, "c", enter}, " 1:abc", "abc"},
};

class LineEntryEdits : public LineEntry, public testing::WithParamInterface<EditedDisplay> {};

TEST_P(LineEntryEdits, ShowTheEditedLine) {
    const EditedDisplay& c = GetParam();
    type_one_by_one(c.typed);
    EXPECT_EQ(entry(), c.stored);
    EXPECT_EQ(row(7), padded(c.shown, 80));
}

// With every key waiting at once the characters reach the editor in groups and the display need
// not be redrawn after each key. The end result has to match the one-by-one run over the same
// table.
TEST_P(LineEntryEdits, ShowTheSameWhenTypedAhead) {
    const EditedDisplay& c = GetParam();
    type_ahead(c.typed);
    EXPECT_EQ(entry(), c.stored);
    EXPECT_EQ(row(7), padded(c.shown, 80));
}

INSTANTIATE_TEST_SUITE_P(Edits, LineEntryEdits, testing::ValuesIn(edited_displays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineEntry, CursorShapeFollowsInsertMode) {
    type_one_by_one({"a", left, ins, "b", left, enter});
    EXPECT_EQ(entry(), "ba");
    std::vector<CursorShape> shapes;
    for (const auto& wait : platform().waits) shapes.push_back(wait.shape);
    // One shape for each of the six keys. Ins is read in the normal shape and takes effect from
    // the wait for b; the second Left ends insert mode, so the wait for Enter is back to normal.
    EXPECT_EQ(shapes, (std::vector<CursorShape>{normal_shape, normal_shape, normal_shape,
                                                insert_shape, insert_shape, normal_shape}));
    // The cursor is shown during the entry and hidden again once it has ended.
    EXPECT_EQ(platform().shape, hidden_cursor_shape);
}

TEST_F(LineEntry, FortyColumnsWrapAfterThirtySevenCharacters) {
    start(40, 9);
    // At 40 columns the three of the prompt leave room for 37, so the wrap comes there and Enter
    // goes on from row 10 to row 11.
    const std::string text(37, 'q');
    type_one_by_one({text, enter});
    EXPECT_EQ(entry(), text);
    EXPECT_EQ(row(9), " 1:" + text);
    EXPECT_EQ(shown_before_last_key(), std::make_pair(10, 1));
    EXPECT_EQ(cursor(), std::make_pair(11, 1));
}

TEST_F(LineEntry, LabelRowToggleDrawsAndBlanksTheLastRow) {
    type_one_by_one({"ab", ctrl_t, enter});
    EXPECT_EQ(entry(), "ab");
    EXPECT_TRUE(p().screen.function_key_line_shown);
    std::string labels;
    // Ten labels of eight columns fill the 80 columns of row 25, each with its number followed by
    // blanks.
    for (int k = 1; k <= 10; ++k) labels += padded(std::to_string(k), 8);
    EXPECT_EQ(row(25), labels);
    EXPECT_EQ(row(7), padded(" 1:ab", 80));
    // The label row stays on after the first entry ends, so the same key in the next entry
    // switches it off and must blank the row.
    type_one_by_one({ctrl_t, enter});
    EXPECT_EQ(entry(" 2:"), "");
    EXPECT_FALSE(p().screen.function_key_line_shown);
    EXPECT_EQ(row(25), padded("", 80));
}

TEST_F(LineEntry, FixedLengthPadsOrCutsAndFlagTwoKeepsTheRow) {
    type_one_by_one({"ab", enter});
    // The result is padded to 5, but the padding is not counted on the display: the cursor stays
    // in column 3, right behind ab.
    EXPECT_EQ(entry("", 5, 2), "ab   ");
    EXPECT_EQ(cursor(), std::make_pair(7, 3));
    type_one_by_one({"cdefg", enter});
    // Carries on from column 3 of the same row, as there is no prompt. All five characters are
    // accepted and the result is then cut to 3; flag 1 moves the cursor to the next row.
    EXPECT_EQ(entry("", 3, 1), "cde");
    EXPECT_EQ(cursor(), std::make_pair(8, 1));
}

TEST_F(LineEntry, BreakStopsWithTheCursorAtTheEndAndTheKeyboardFlushed) {
    // Home leaves the cursor on the first character, so that the break has to move it behind the
    // text before anything is reported.
    type_one_by_one({"abc", home});
    // Ctrl-C and zz form one group, so zz is already waiting when the break flushes the keyboard.
    // The k belongs to a later group and survives.
    type_ahead({ctrl_c, "zz"});
    type_one_by_one({"k"});  // for the key wait after the break message
    std::string line = "kept";
    EXPECT_EQ(exit_status(line), 0);
    EXPECT_EQ(line, "kept");
    EXPECT_TRUE(platform().keys_waiting.empty());  // "zz" was discarded, "k" taken by the key wait
    EXPECT_EQ(platform().key_groups.size(), 0u);
    // Counted from 0: row 6 is row 7, and column 6 follows three columns of prompt and three of
    // text.
    EXPECT_EQ(platform().cursor_at_flush.row, 6);  // behind "abc", where the message goes
    EXPECT_EQ(platform().cursor_at_flush.col, 6);
    EXPECT_EQ(row(7).substr(0, 6), " 1:abc");
}

// The entry ends the way the program's catch takes a device failure: the
// failure the device table gives, its report, status 255.
TEST_F(LineEntry, KeyboardThatFailsForGoodEndsWithTheDevicesFailure) {
    // Standard output is redirected so that the failure report can be found in stdout_bytes.
    start(80, 7, true, false);
    type_one_by_one({"ab"});
    platform().keyboard_failure = FileError::not_ready;
    std::string line = "kept";
    // A failing device ends with status 255, unlike the break, which ends with 0. In both cases
    // the caller's string keeps its old value.
    EXPECT_EQ(exit_status(line), 255);
    EXPECT_EQ(line, "kept");
    EXPECT_NE(platform().stdout_bytes.find("\r\nDisk not ready in module QUENTORA"),
              std::string::npos)
        << platform().stdout_bytes;
}

// The bytes make up the whole of standard input, lines holds the results of successive entries,
// and bells is the total over all of them.
struct RedirectedInput {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    int bells;
};

void PrintTo(const RedirectedInput& c, std::ostream* os) { *os << c.name; }

std::string numbered(int from, int to) {
    std::string text;
    // Cycles through the 90 codes from ! to z, so no blank or control code gets in. The character
    // depends on its number alone, so numbered(289, 300) equals the last twelve of numbered(1,
    // 300).
    for (int i = from; i <= to; ++i) text += static_cast<char>('!' + i % 90);
    return text;
}

// In the case of 300 bytes, 15 groups of 16 give 240 characters. Each of the next three groups
// would make 256 and is refused with a bell, which drops 241 to 288; the last 12 fit and give 252.
// The string with a zero byte passes its length of 4, as it would otherwise end at that byte. The
// split literals keep b from being read as part of the hexadecimal escape.
const RedirectedInput redirected_inputs[] = {
    {"CarriageReturnEndsLineFeedDoesNothing", "abc\r\ndef\r\n", {"abc", "def"}, 0},
    {"ByteZeroBells", std::string("a\0b\r", 4), {"ab"}, 1},
    {"ByteTwentySixIsACharacter", "a\x1A" "b\r", {"a\x1A" "b"}, 0},
    {"GroupsOfSixteenPastTheLimitAreRefused", numbered(1, 300) + "\r",
     {numbered(1, 240) + numbered(289, 300)}, 3},
    {"EditingKeysWork", "abcd\x08\x0B" "X\r", {"Xbc"}, 0},
};

class LineEntryRedirected : public LineEntry,
                            public testing::WithParamInterface<RedirectedInput> {};

TEST_P(LineEntryRedirected, InputGivesTheLines) {
    const RedirectedInput& c = GetParam();
    start(80, 7, false, true);
    platform().stdin_bytes = c.bytes;
    // Each call takes the bytes up to the next carriage return. The line feed left behind opens
    // the following entry and does nothing there.
    for (const std::string& want : c.lines) EXPECT_EQ(entry(), want);
    EXPECT_EQ(platform().bells, c.bells);
    // Redirected input must leave the keyboard alone, although the display still shows the line.
    EXPECT_EQ(platform().keys_read, 0);
    // Shows the first line, cut to the 77 characters that fit behind the prompt on row 7.
    EXPECT_EQ(row(7), padded(" 1:" + c.lines[0].substr(0, 77), 80));
}

INSTANTIATE_TEST_SUITE_P(Inputs, LineEntryRedirected, testing::ValuesIn(redirected_inputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineEntry, RedirectedInputEndingEarlyFails) {
    start(80, 7, false, true);
    // The second line has no carriage return. The input runs out in the middle of the entry, which
    // ends the program with 255 instead of returning de.
    platform().stdin_bytes = "abc\r\nde";
    EXPECT_EQ(entry(), "abc");
    std::string line = "kept";
    EXPECT_EQ(exit_status(line), 255);
    EXPECT_EQ(line, "kept");
}

TEST_F(LineEntry, RedirectedOutputGetsPromptLineAndLineEnd) {
    start(80, 7, true, false);
    type_one_by_one({"hello", enter});
    EXPECT_EQ(entry(), "hello");
    // Home and the wrapless Enter test that output receives the finished line and not the cursor
    // movements.
    type_one_by_one({"world", home, enter});  // Enter inside the line: the line once
    EXPECT_EQ(entry(" 2:"), "world");
    EXPECT_EQ(platform().stdout_bytes, " 1:hello\r\n 2:world\r\n");
    // The console being typed on shows the lines, without the prompts.
    EXPECT_EQ(row(7), padded("hello", 80));
    EXPECT_EQ(row(8), padded("world", 80));
    EXPECT_EQ(cursor(), std::make_pair(9, 1));
}

TEST_F(LineEntry, BothRedirectedLeaveTheDisplayAlone) {
    start(80, 7, false, false);
    // Taken after start, so that any shape calls made during start-up are not blamed on the entry.
    const int shape_calls = platform().shape_calls;
    // 0x1D acts as an editing key and moves the cursor left; neither the returned line nor the
    // output may contain it.
    platform().stdin_bytes = "abc\x1D\r";
    EXPECT_EQ(entry(), "abc");
    EXPECT_EQ(platform().stdout_bytes, " 1:abc\r\n");
    EXPECT_EQ(row(7), padded("", 80));
    EXPECT_EQ(cursor(), std::make_pair(7, 1));
    EXPECT_EQ(platform().shape_calls, shape_calls);
}

}  // namespace
}  // namespace quentora::test
