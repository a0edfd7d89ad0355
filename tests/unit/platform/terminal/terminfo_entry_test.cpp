/*
 * Checks the terminfo code that works on plain values: whether an entry's bytes are well formed,
 * what a flag in them says, and which files a name leads to. The entry tests start from whole
 * compiled entries and damage one thing at a time, by cutting the end or overwriting a header
 * field. The file tests compare lists of paths and touch no disk.
 */
#include "platform/terminal/terminfo_entry.h"

#include "support/compiled_terminfo.h"

#include <gtest/gtest.h>

namespace quentora {
namespace {

using test::booleans_with_bce;
using test::compiled_terminfo;

struct EntryCase {
    const char* what;
    std::string bytes;
    bool valid;
    bool bce;
};

// Overwrites the 16-bit number at index `field`, low byte first, in a copy of the entry. Field 2
// set to 500 (0x01f4) puts f4 in byte 4 and 01 in byte 5; -1 becomes ff ff. The entry must hold at
// least 2 * field + 2 bytes.
std::string with_field(std::string entry, int field, int value) {
    entry[2 * field] = static_cast<char>(value & 0xff);
    entry[2 * field + 1] = static_cast<char>((value >> 8) & 0xff);
    return entry;
}

const std::string plain = compiled_terminfo("qt|a test terminal", booleans_with_bce(1));
// Extended capabilities: their header (one boolean, one item in a table of
// three bytes), the boolean, padding, the item's offset, the table.
const std::string extended = std::string("\1\0\0\0\0\0\1\0\3\0" "\1" "\0" "\0\0" "ab\0", 17);
// Names and booleans of an odd length: a byte of padding follows them.
const std::string padded = compiled_terminfo("qtx", booleans_with_bce(1));

class TerminfoEntryFlags : public testing::TestWithParam<EntryCase> {};

TEST_P(TerminfoEntryFlags, ReadsBceOnlyFromAWellFormedEntry) {
    const EntryCase& c = GetParam();
    EXPECT_EQ(terminfo_entry_valid(c.bytes), c.valid) << c.what;
    // The flag is read only from entries expected to be valid; for the others the bce column has
    // no effect.
    if (c.valid) {
        EXPECT_EQ(terminfo_flag(c.bytes, back_color_erase), c.bce) << c.what;
    }
}

// The cuts sit right at the limits: 11 bytes is one short of the main header, and 9 is one short
// of the ten-byte extended header. Twenty-eight booleans, all 1, end at index 27, just before bce
// at 28, so the answer must be false and not a neighbour's value. A cancelled bce is stored as -2,
// which is not zero but must still read as false.
INSTANTIATE_TEST_SUITE_P(
    Entries, TerminfoEntryFlags,
    testing::Values(
        EntryCase{"16-bit numbers, bce set", plain, true, true},
        EntryCase{"32-bit numbers, bce set", compiled_terminfo("qt", booleans_with_bce(1), true), true, true},
        EntryCase{"odd names and booleans, padded", padded, true, true},
        EntryCase{"bce absent", compiled_terminfo("qt", booleans_with_bce(0)), true, false},
        EntryCase{"bce cancelled", compiled_terminfo("qt", booleans_with_bce(-2)), true, false},
        EntryCase{"booleans end before bce", compiled_terminfo("qt", std::vector<signed char>(28, 1)), true,
                  false},
        EntryCase{"no entry at all", "", false, false},
        EntryCase{"header cut short", plain.substr(0, 11), false, false},
        EntryCase{"string table cut short", plain.substr(0, plain.size() - 1), false, false},
        EntryCase{"padded entry cut short", padded.substr(0, padded.size() - 1), false, false},
        EntryCase{"unknown magic", with_field(plain, 0, 0433), false, false},
        EntryCase{"negative count", with_field(plain, 4, -1), false, false},
        EntryCase{"more booleans than bytes", with_field(plain, 2, 500), false, false},
        EntryCase{"extended capabilities whole", plain + extended, true, true},
        EntryCase{"a partial extended header, taken for none", plain + extended.substr(0, 9), true, true},
        EntryCase{"extended capabilities cut short", plain + extended.substr(0, extended.size() - 1), false,
                  false},
        EntryCase{"extended count negative", plain + with_field(extended, 0, -1), false, false}));

TEST(TerminfoEntryFiles, SearchesTheVariablesThenTheSystemDirectories) {
    // The middle element of "/a::/b" is empty and becomes /etc/terminfo, which then appears again
    // among the three system directories. Duplicates stay in the list, so the order and the count
    // of eight both matter.
    const TerminfoPlaces places{"/ti", "/home/u", "/a::/b"};
    EXPECT_EQ(terminfo_files(places, "xterm"),
              (std::vector<std::string>{"/ti/x/xterm", "/home/u/.terminfo/x/xterm", "/a/x/xterm",
                                        "/etc/terminfo/x/xterm", "/b/x/xterm", "/etc/terminfo/x/xterm",
                                        "/lib/terminfo/x/xterm", "/usr/share/terminfo/x/xterm"}));
}

TEST(TerminfoEntryFiles, PassesOverVariablesThatAreUnsetOrEmpty) {
    const std::vector<std::string> system{"/etc/terminfo/s/st", "/lib/terminfo/s/st", "/usr/share/terminfo/s/st"};
    EXPECT_EQ(terminfo_files({}, "st"), system);
    EXPECT_EQ(terminfo_files({"", std::nullopt, ""}, "st"), system);
    // An empty HOME is the root folder's.
    EXPECT_EQ(terminfo_files({std::nullopt, "", std::nullopt}, "st").front(), "/.terminfo/s/st");
    // An element left empty stands for the system's own directory.
    EXPECT_EQ(terminfo_files({std::nullopt, std::nullopt, ":"}, "st").size(), system.size() + 2);
}

// A refused name yields no paths at all, not even those in the system directories.
TEST(TerminfoEntryFiles, RefusesNamesThatCouldLeaveTheDirectories) {
    for (const char* name : {"", "../../etc/passwd", "x/xterm", "/xterm"})
        EXPECT_TRUE(terminfo_files({"/ti", "/home/u", "/a"}, name).empty()) << name;
}

}  // namespace
}  // namespace quentora
