/*
 * Runs scripts of characters and commands through a LineEditor and compares the line, cursor,
 * insert mode and bells with what is wanted. Typed characters first collect in a group of up to
 * 16, which goes into the line as a whole when another character follows a full group, when a
 * command arrives or when put_group is called. A group that would take the line past 255
 * characters is refused whole with one bell. The tests therefore depend on when a group ends as
 * well as on which keys are pressed.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "console/line_editor.h"

namespace quentora {
namespace {

using enum EditCommand;

// Stands in for the console and counts the calls the editor makes. The editor receives it on
// construction, so each test declares it first and it outlives the editor.
struct Recorder : LineEditorEvents {
    int bells = 0;
    int label_toggles = 0;
    void bell() override { ++bells; }
    void label_row_toggle() override { ++label_toggles; }
};

// A script step: characters read one after the other (one key group unless
// more than 16), a command, or the moment no key is waiting.
struct GroupEnd {};
using Step = std::variant<std::string, EditCommand, GroupEnd>;

void run(LineEditor& editor, const std::vector<Step>& script) {
    for (const Step& step : script) {
        if (const auto* chars = std::get_if<std::string>(&step)) {
            // The cast keeps a code such as 0xE9 in the range 0 to 255 where char is signed.
            for (char c : *chars) editor.press(character_key(static_cast<std::uint8_t>(c)));
        } else if (const auto* command = std::get_if<EditCommand>(&step)) {
            editor.press(command_key(*command));
        } else {
            editor.put_group();
        }
    }
    // Puts in whatever is still waiting, since line() does not show characters that are held in
    // the group. It also lets a test expect pending() to be 0.
    editor.put_group();
}

// An editor holding `line` with the cursor at `cursor`, in the given mode.
void prepare(LineEditor& editor, const std::string& line, std::size_t cursor, bool insert) {
    // Expects a fresh editor and a cursor no greater than the line length; going further right
    // would append blanks to the line.
    std::vector<Step> script{line, go_to_start};
    for (std::size_t i = 0; i < cursor; ++i) script.emplace_back(cursor_right);
    // Comes last because cursor_right ends insert mode, so switching it on before the moves would
    // have no effect.
    if (insert) script.emplace_back(insert_toggle);
    run(editor, script);
}

// The first four members give the state that prepare builds, keys is the script under test, and
// the want members give the state after it. The bells counted are those from keys, as preparing
// must not ring any.
struct EditCase {
    const char* name;
    std::string line;
    std::size_t cursor;
    bool insert;
    std::vector<Step> keys;
    std::string want_line;
    std::size_t want_cursor;
    bool want_insert;
    int want_bells;
};

// GoogleTest calls this to show the parameter, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Lengths chosen around the limit of 255: 250 leaves room for five characters, 253 for two and 255
// for none.
const std::string a250(250, 'a');
const std::string a253(253, 'a');
const std::string a255(255, 'a');

// At 250 a group of ten would make 260 and is refused, yet the next five fit and give 255. Tab
// stops lie every eight positions: from 5 it puts three blanks, from 8 it puts eight. With 253
// characters an inserted tab would need 261 and is refused, while overwriting from 0 leaves the
// length at 253. Movement commands end insert mode; backspace, delete and tab keep it. In the case
// with 0xE9 that code counts as a separator, so word_right lands on y at 3.
const EditCase edit_cases[] = {
    {"TypingIntoEmptyLine", "", 0, false, {"abc"}, "abc", 3, false, 0},
    {"OverwriteReplaces", "abcdef", 2, false, {"XY"}, "abXYef", 4, false, 0},
    {"OverwriteGrowsPastTheEnd", "abc", 2, false, {"XYZ"}, "abXYZ", 5, false, 0},
    {"InsertMovesTheRestRight", "abcdef", 2, true, {"XY"}, "abXYcdef", 4, true, 0},
    {"InsertToggleThenTypingInserts", "abc", 0, false, {insert_toggle, "X"}, "Xabc", 1, true, 0},
    {"FullLineRefusesInsert", a255, 10, true, {"b"}, a255, 10, true, 1},
    {"FullLineRefusesOverwriteAtEnd", a255, 255, false, {"b"}, a255, 255, false, 1},
    {"FullLineStillOverwritesInside", a255, 254, false, {"b"}, std::string(254, 'a') + "b", 255,
     false, 0},
    {"GroupOfTenAt250RefusedWholeLaterGroupTaken", a250, 250, false,
     {"0123456789", GroupEnd{}, "01234"}, a250 + "01234", 255, false, 1},
    {"SeventeenthCharacterPutsTheFullGroupIn", a250, 250, false, {"ABCDEFGHIJKLMNOPwxyz"},
     a250 + "wxyz", 254, false, 1},
    {"CursorRightAtEndAppendsBlanks", "ab", 2, false, {cursor_right, cursor_right}, "ab  ", 4,
     false, 0},
    {"CursorRightAtEndOfFullLineBells", a255, 255, false, {cursor_right}, a255, 255, false, 1},
    {"CursorRightInsideEndsInsertMode", "abc", 1, true, {cursor_right}, "abc", 2, false, 0},
    {"CursorLeftEndsInsertMode", "abc", 1, true, {cursor_left, "X"}, "Xbc", 1, false, 0},
    {"CursorLeftAtStartStays", "abc", 0, false, {cursor_left}, "abc", 0, false, 0},
    {"GoToEndEndsInsertMode", "abc", 1, true, {go_to_end}, "abc", 3, false, 0},
    {"GoToStart", "abc", 2, false, {go_to_start}, "abc", 0, false, 0},
    {"BackspaceDeletesBeforeAndKeepsInsert", "abc", 2, true, {backspace}, "ac", 1, true, 0},
    {"BackspaceAtStartDeletesUnderCursor", "abc", 0, false, {backspace}, "bc", 0, false, 0},
    {"BackspaceOnEmptyLineDoesNothing", "", 0, false, {backspace}, "", 0, false, 0},
    {"DeleteKeepsInsert", "abc", 1, true, {delete_char}, "ac", 1, true, 0},
    {"DeleteAtEndDoesNothing", "abc", 3, false, {delete_char}, "abc", 3, false, 0},
    {"TabAtFivePutsThree", "abcdefgh", 5, false, {tab}, "abcde   ", 8, false, 0},
    {"TabAtEightPutsEight", "abcdefgh", 8, false, {tab}, "abcdefgh        ", 16, false, 0},
    {"TabInsertsAndKeepsInsert", "abc", 1, true, {tab}, "a       bc", 8, true, 0},
    {"TabThatDoesNotFitInsertedIsRefused", a253, 0, true, {tab}, a253, 0, true, 1},
    {"TabOverwritingStillFits", a253, 0, false, {tab}, "        " + a253.substr(8), 8, false, 0},
    {"EscErasesTheEntry", "abc", 2, true, {erase_entry, "x"}, "x", 1, false, 0},
    {"EraseToEndKeepsTheCursor", "abcdef", 2, false, {erase_to_end}, "ab", 2, false, 0},
    {"CommandPutsTypedAheadCharactersFirst", "", 0, false, {"abc", go_to_start, "X"}, "Xbc", 1,
     false, 0},
    {"UnassignedBellsAndKeepsInsert", "ab", 1, true, {unassigned, "X"}, "aXb", 2, true, 1},
    {"FunctionKeyIsSilent", "ab", 1, false, {function_key}, "ab", 1, false, 0},
    {"NoActionEndsInsert", "ab", 1, true, {no_action}, "ab", 1, false, 0},
    {"WordRightOnce", "ab  cd", 0, false, {word_right}, "ab  cd", 4, false, 0},
    {"WordRightToTheEnd", "ab  cd", 0, false, {word_right, word_right}, "ab  cd", 6, false, 0},
    {"WordLeftOnce", "ab  cd", 6, false, {word_left}, "ab  cd", 4, false, 0},
    {"WordLeftToTheStart", "ab  cd", 6, false, {word_left, word_left}, "ab  cd", 0, false, 0},
    {"WordsSeparatedByPunctuationAndHighCodes", "x.\xE9y9 z", 0, false, {word_right},
     "x.\xE9y9 z", 3, false, 0},
    {"WordLeftFromInsideAWord", "hello world", 9, true, {word_left}, "hello world", 6, false, 0},
    {"DigitsAreAWordGoingRight", "ab 12 cd", 0, false, {word_right}, "ab 12 cd", 3, false, 0},
    {"DigitsAreAWordGoingLeft", "ab 12 cd", 6, false, {word_left}, "ab 12 cd", 3, false, 0},
};

class LineEditorEdits : public testing::TestWithParam<EditCase> {};

TEST_P(LineEditorEdits, GiveLineCursorModeAndBells) {
    const EditCase& c = GetParam();
    Recorder events;
    LineEditor editor(events);
    prepare(editor, c.line, c.cursor, c.insert);
    // The starting state is confirmed with ASSERT, because a wrong start would make every later
    // result meaningless.
    ASSERT_EQ(editor.line(), c.line);
    ASSERT_EQ(editor.cursor(), c.cursor);
    ASSERT_EQ(events.bells, 0);
    run(editor, c.keys);
    EXPECT_EQ(editor.line(), c.want_line);
    EXPECT_EQ(editor.cursor(), c.want_cursor);
    EXPECT_EQ(editor.insert_mode(), c.want_insert);
    EXPECT_EQ(events.bells, c.want_bells);
    EXPECT_EQ(editor.pending(), 0u);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Edits, LineEditorEdits, testing::ValuesIn(edit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditor, KeysWaitInTheGroupUntilPutIn) {
    Recorder events;
    LineEditor editor(events);
    // The 17th character pushes the full group of 16 into the line and then waits alone as the
    // start of a new group.
    for (char c : std::string(17, 'k')) editor.press(character_key(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(editor.line(), std::string(16, 'k'));
    EXPECT_EQ(editor.pending(), 1u);
    // The command first puts in the waiting k, then finds the cursor at the end. The blank it adds
    // goes through the group like a typed character, so the line is still 17 long.
    EXPECT_EQ(editor.press(command_key(cursor_right)), EntryEnd::none);
    EXPECT_EQ(editor.line(), std::string(17, 'k'));
    EXPECT_EQ(editor.pending(), 1u);  // the blank Cursor right brings
}

TEST(LineEditor, EnterAndBreakEndTheEntryAfterTheGroup) {
    Recorder events;
    LineEditor editor(events);
    // No put_group call is needed: enter and break_entry put the waiting characters in before they
    // report the end, so the caller can read line() at once. The editor does not clear itself
    // afterwards, which is why b joins a.
    editor.press(character_key('a'));
    EXPECT_EQ(editor.press(command_key(enter)), EntryEnd::enter);
    EXPECT_EQ(editor.line(), "a");
    editor.press(character_key('b'));
    EXPECT_EQ(editor.press(command_key(break_entry)), EntryEnd::break_entry);
    EXPECT_EQ(editor.line(), "ab");
}

TEST(LineEditor, LabelRowToggleLeavesLineAndModeAlone) {
    Recorder events;
    LineEditor editor(events);
    // Starts in insert mode inside the line, where a cursor command would switch the mode off and
    // so show a toggle treated like one.
    prepare(editor, "abc", 1, true);
    editor.press(command_key(label_row_toggle));
    editor.press(command_key(label_row_toggle));
    EXPECT_EQ(events.label_toggles, 2);
    EXPECT_EQ(editor.line(), "abc");
    EXPECT_EQ(editor.cursor(), 1u);
    EXPECT_TRUE(editor.insert_mode());
}

}  // namespace
}  // namespace quentora
