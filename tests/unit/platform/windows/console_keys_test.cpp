// Console key records to BIOS keys, in both flavours the backend meets:
// the records wine's console makes from a terminal's bytes, and the ones
// a Windows console makes from a keyboard.
#include <gtest/gtest.h>

#include <optional>

#include "platform/pc_keyboard.h"
#include "platform/windows/console_keys.h"

namespace quentora {
namespace {

using namespace key_state;

// Feeds single console key records to bios_key and compares each result with the expected pair of
// character and scan code. The records stand in two tables, and one parameterised test runs over
// both, so adding a row adds a test. The helpers down and up fill in the press flag and a repeat
// count of 1, which leaves a row to state just the virtual key, scan code, character and modifier
// state. A row's name becomes part of the test's name and is what a failure prints.
struct KeyCase {
    // Used as a test name suffix, so it must be unique within its table and hold just letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    ConsoleKeyEvent event;
    // An empty optional means the record yields no key at all. That differs from unknown_key,
    // which is a key: a record of zeros expects nothing, while the character 0x20AC, which the
    // code page lacks, expects unknown_key.
    std::optional<Key> expected;
};

// A press. The arguments follow the order of the record: virtual key, scan code, UTF-16 character,
// modifier bits.
constexpr ConsoleKeyEvent down(std::uint16_t vk, std::uint16_t scan, std::uint16_t ch,
                               std::uint32_t state = 0) {
    // The repeat count stays 1 because the translation is checked for one record; repeats are a
    // matter for the platform's key queue.
    return {true, 1, vk, scan, ch, state};
}
// A release, which normally expects no key. The exception is releasing Alt (virtual key 0x12) with
// a character in the record: 0x00E9 then expects the pair 0x82, 0x00.
constexpr ConsoleKeyEvent up(std::uint16_t vk, std::uint16_t scan, std::uint16_t ch,
                             std::uint32_t state = 0) {
    return {false, 1, vk, scan, ch, state};
}

// As wine 8.0 delivers them: no ENHANCED_KEY, Esc without its character.
const KeyCase wine_cases[] = {
    {"Letter", down(0x41, 0x1E, 'a'), Key{'a', 0x1E}},
    {"ShiftedLetter", down(0x41, 0x1E, 'A', shift), Key{'A', 0x1E}},
    {"Enter", down(0x0D, 0x1C, 0x0D), Key{0x0D, 0x1C}},
    {"CtrlEnterIsLineFeed", down(0x0D, 0x1C, 0x0A, left_ctrl), Key{0x0A, 0x1C}},
    {"Backspace", down(0x08, 0x0E, 0x08), Key{0x08, 0x0E}},
    {"EscWithoutCharacter", down(0x1B, 0x01, 0), Key{0x1B, 0x01}},
    {"Tab", down(0x09, 0x0F, 0x09), Key{0x09, 0x0F}},
    {"ShiftTab", down(0x09, 0x0F, 0x09, shift), Key{0x00, 0x0F}},
    {"UpWithoutEnhancedFlag", down(0x26, 0x48, 0), Key{0x00, 0x48}},
    {"Home", down(0x24, 0x47, 0), Key{0x00, 0x47}},
    {"Delete", down(0x2E, 0x53, 0), Key{0x00, 0x53}},
    {"CtrlLeft", down(0x25, 0x4B, 0, left_ctrl), Key{0x00, 0x73}},
    {"CtrlRight", down(0x27, 0x4D, 0, left_ctrl), Key{0x00, 0x74}},
    {"CtrlHome", down(0x24, 0x47, 0, left_ctrl), Key{0x00, 0x77}},
    {"CtrlEnd", down(0x23, 0x4F, 0, left_ctrl), Key{0x00, 0x75}},
    {"CtrlPageDown", down(0x22, 0x51, 0, left_ctrl), Key{0x00, 0x76}},
    {"F1", down(0x70, 0x3B, 0), Key{0x00, 0x3B}},
    {"ShiftF1", down(0x70, 0x3B, 0, shift), Key{0x00, 0x54}},
    {"F11", down(0x7A, 0x57, 0), Key{0x00, 0x85}},
    {"F12", down(0x7B, 0x58, 0), Key{0x00, 0x86}},
    {"AltLetter", down(0x41, 0x1E, 'a', left_alt), Key{0x00, 0x1E}},
    {"AltX", down(0x58, 0x2D, 'x', left_alt), Key{0x00, 0x2D}},
    {"CtrlA", down(0x41, 0x1E, 0x01, left_ctrl), Key{0x01, 0x1E}},
    {"CtrlC", down(0x43, 0x2E, 0x03, left_ctrl), Key{0x03, 0x2E}},
    {"CtrlTwoIsNul", down(0x32, 0x03, 0, left_ctrl | shift), Key{0x00, 0x03}},
    {"UnknownSequenceRecord", down(0, 0, 0), std::nullopt},
    {"SyntheticShift", down(0x10, 0x2A, 0, shift), std::nullopt},
    {"SyntheticCtrl", down(0x11, 0x1D, 0, left_ctrl), std::nullopt},
    {"SyntheticAlt", down(0x12, 0x38, 0, left_alt), std::nullopt},
    {"SyntheticAltRelease", up(0x12, 0x38, 0), std::nullopt},
    {"KeyRelease", up(0x41, 0x1E, 'a'), std::nullopt},
    {"TypedAccentedLetter", down(0, 0, 0x00E9), Key{0x82, 0x00}},
    {"TypedBoxGlyph", down(0, 0, 0x2554), Key{0xC9, 0x00}},
    {"CharacterOutsideCodePage", down(0, 0, 0x20AC), unknown_key},
    {"HalfOfASurrogatePair", down(0, 0, 0xD83D), unknown_key},
};

// As a Windows console delivers them.
const KeyCase windows_cases[] = {
    {"GreyUp", down(0x26, 0x48, 0, enhanced), Key{0xE0, 0x48}},
    {"GreyHome", down(0x24, 0x47, 0, enhanced), Key{0xE0, 0x47}},
    {"GreyInsert", down(0x2D, 0x52, 0, enhanced), Key{0xE0, 0x52}},
    {"GreyCtrlLeft", down(0x25, 0x4B, 0, enhanced | right_ctrl), Key{0xE0, 0x73}},
    {"GreyAltLeft", down(0x25, 0x4B, 0, enhanced | left_alt), Key{0x00, 0x9B}},
    {"KeypadLeftNumLockOff", down(0x25, 0x4B, 0), Key{0x00, 0x4B}},
    {"EscWithCharacter", down(0x1B, 0x01, 0x1B), Key{0x1B, 0x01}},
    {"KeypadEnter", down(0x0D, 0x1C, 0x0D, enhanced), Key{0x0D, 0xE0}},
    {"KeypadSlash", down(0x6F, 0x35, '/', enhanced), Key{'/', 0xE0}},
    {"CtrlBackspace", down(0x08, 0x0E, 0x7F, left_ctrl), Key{0x7F, 0x0E}},
    {"AltGrCharacter", down(0x51, 0x10, '@', right_alt | left_ctrl), Key{'@', 0x10}},
    {"AltNumpadDigitTypesNothing", down(0x66, 0x4D, 0, left_alt), std::nullopt},
    {"AltNumpadDigitNumLockOff", down(0x27, 0x4D, 0, left_alt), std::nullopt},
    {"AltReleaseBringsTheComposedCharacter", up(0x12, 0x38, 0x00E9), Key{0x82, 0x00}},
    {"AltReleaseComposedAscii", up(0x12, 0x38, 'A'), Key{'A', 0x00}},
    {"AltReleaseComposedOutsideCodePage", up(0x12, 0x38, 0x20AC), unknown_key},
    {"CapsLock", down(0x14, 0x3A, 0), std::nullopt},
    {"PauseHasNoCode", down(0x13, 0x45, 0), std::nullopt},
    {"LayoutScanCodeKept", down(0x41, 0x10, 'a'), Key{'a', 0x10}},
    {"TypedAlphaIsNoGreyKey", down(0x41, 0x1E, 0x03B1), Key{0xE0, 0x00}},
    {"TypedIdenticalToIsNoGreyKey", down(0x41, 0x1E, 0x2261), Key{0xF0, 0x00}},
    {"CtrlBreakRecord", down(0x03, 0x46, 0x03, left_ctrl), std::nullopt},
    {"KeypadDigitNumLockOn", down(0x67, 0x47, '7'), Key{'7', 0x47}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failure would show the raw bytes of the case.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Needs no state of its own, since the translation depends on the record alone.
class ConsoleKeys : public ::testing::TestWithParam<KeyCase> {};

// For example, Left with scan code 0x4B and left Ctrl expects 0x00, 0x73. With the enhanced flag
// and right Ctrl the scan code is the same 0x73 but the character becomes 0xE0.
TEST_P(ConsoleKeys, TranslatesToTheBiosPair) {
    const KeyCase& c = GetParam();
    // Compares two optionals, so an empty result matches an empty expectation and a key with zero
    // in both halves does not.
    EXPECT_EQ(bios_key(c.event), c.expected);
}

// Passed to both instantiations in place of the default numbering, so that a single row can be
// picked with a test filter.
std::string case_name(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

// The prefix keeps the two tables apart, so a name may occur in both of them.
INSTANTIATE_TEST_SUITE_P(Wine, ConsoleKeys, ::testing::ValuesIn(wine_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Windows, ConsoleKeys, ::testing::ValuesIn(windows_cases), case_name);

}  // namespace
}  // namespace quentora
