// The name checks, and the full path the name stands for.
#include <gtest/gtest.h>

#include "files/file_names.h"
#include "support/announcement_steps.h"
#include "support/scripted_platform.h"

namespace quentora {
namespace {

// Checks the two steps from a written name to a path. checked_name works on the text alone: it
// fits each part of the name to eight characters and an extension of three, or returns no value.
// resolve_name then puts the current directory in front and holds the result to the host's length
// limit. The directory tests run a whole save and read the path from the first file call it made.
TEST(FileNames, NamesThatPassAndHowTheyAreAdjusted) {
    const struct {
        const char* name;
        const char* checked;
    } cases[] = {
        {"mql.txt", "mql.txt"},
        {"MQL.TXT", "MQL.TXT"},              // case stays as written
        {"abcdefghij", "abcdefgh.ij"},       // the ninth character starts the extension
        {"abcdefghijklmn", "abcdefgh.ijk"},
        {"abc.defg", "abc.def"},             // the extension keeps three
        {"abcdefgh.txt", "abcdefgh.txt"},
        {"ann/mql.txt", "ann/mql.txt"},
        {"../mql.txt", "../mql.txt"},
        {"/var/tmp/mql.txt", "/var/tmp/mql.txt"},
        {"longdirectory/mql.txt", "longdire.cto/mql.txt"},  // each part is a name
        {"\xE9t\xE9.\x80", "\xE9t\xE9.\x80"},
    };
    for (const auto& c : cases) {
        const auto checked = checked_name(c.name);
        // Has to stop the test, since reading an empty optional below is undefined.
        ASSERT_TRUE(checked.has_value()) << c.name;
        EXPECT_EQ(*checked, c.checked) << c.name;
    }
}

TEST(FileNames, NamesThatFail) {
    // In "abcdefghi.txt" the ninth character already starts an extension, so the dot would start a
    // second one, as in "a.b.c". The last four names each have an empty part.
    const char* const bad[] = {
        "m*.txt", "m?l.txt", "m\"l.txt", "m+l.txt", "m,l.txt", "c:mql.txt", "m;l.txt",
        "m<l.txt", "m=l.txt", "m>l.txt", "m[l.txt", "m]l.txt", "m|l.txt", "m\x1Fl.txt",
        "m\tl.txt", "a.b.c", "abcdefghi.txt", "dir/", "a//b", "/", "",
    };
    for (const char* name : bad) EXPECT_FALSE(checked_name(name).has_value()) << name;
}

struct FileNamesResolution : ::testing::Test, test::AnnouncementProgram {

    // The save's first file call is the open; at() throws if no call was made.
    std::string opened_path() const { return platform.file_calls.at(0).path; }
};

TEST_F(FileNamesResolution, CurrentDirectoryThenTheName) {
    platform.cwd = "/home/ann";
    ASSERT_EQ(test::write_announcement(p, test::ten_lines(1)), 0);
    EXPECT_EQ(opened_path(), "/home/ann/mql.txt");
    EXPECT_EQ(platform.file_content("/home/ann/mql.txt"), test::records_of(test::ten_lines(1)));
}

TEST_F(FileNamesResolution, InTheRootDirectoryOneSeparator) {
    // Not assigned from the literal: GCC 12 at -O3 warns falsely (-Wrestrict) there.
    platform.cwd = std::string("/");
    ASSERT_EQ(test::write_announcement(p, test::ten_lines(1)), 0);
    EXPECT_EQ(opened_path(), "/mql.txt");
}

TEST_F(FileNamesResolution, TheHostsPathLimitHoldsNotDosOne) {
    const std::string name = "mql.txt";
    // The slash in front, the separator and the name take their share, so directory, separator and
    // name together come to exactly the limit. One more d below goes past it.
    platform.cwd = "/" + std::string(max_path_length - name.size() - 2, 'd');
    EXPECT_EQ(resolve_name(p.platform, name).size(), max_path_length);

    platform.cwd += 'd';
    EXPECT_EQ(test::failure_of(p, [&] { resolve_name(p.platform, name); }), 64);
}

}  // namespace
}  // namespace quentora
