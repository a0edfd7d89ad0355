// The rules of /etc/xattr.conf, read as the system's copying tools read
// them: each case but one is how they answered for the same text and name.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/terminal/xattr_copy_rules.h"

namespace quentora {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Short names for the actions keep each row of the table below on a line or two.
constexpr XattrCopyAction copy = XattrCopyAction::copy;
constexpr XattrCopyAction skip = XattrCopyAction::skip;
constexpr XattrCopyAction permissions = XattrCopyAction::permissions;

// Part of the file Debian ships.
constexpr std::string_view debian =
    "# /etc/xattr.conf\n#\n# Format:\n# <pattern> <action>\n\n"
    "system.nfs4_acl\t\t\tpermissions\n"
    "system.posix_acl_access\t\tpermissions\n"
    "trusted.SGI_DMI_*\t\tskip\t\t# xfs specific\n"
    "user.Beagle.*\t\t\tskip\t\t# ignore Beagle index data\n"
    "security.evm\t\t\tskip\t\t# may only be written by kernel\n";

// The rules are a string_view so that a text can contain NUL bytes; rows that need this use the sv
// suffix, as a plain literal would be measured only up to its first NUL.
struct Case {
    const char* what;
    std::string_view rules;
    const char* name;
    XattrCopyAction action;
};

const Case cases[] = {
    {"a skipped family", debian, "user.Beagle.x", skip},
    {"a name no line names", debian, "user.note", copy},
    {"patterns keep their case", debian, "user.beagle.x", copy},
    {"an access control list", debian, "system.nfs4_acl", permissions},
    {"a glob in the middle of a family", debian, "trusted.SGI_DMI_foo", skip},
    {"the whole name must match", "user.a skip\n", "user.ab", copy},
    {"a set", "user.[ab]* skip\n", "user.bx", skip},
    {"outside the set", "user.[ab]* skip\n", "user.c", copy},
    {"a negated set", "user.[!a] skip\n", "user.a", copy},
    {"one character", "user.?x skip\n", "user.abx", copy},
    {"an escaped star is a star", "user.\\* skip\n", "user.*", skip},
    {"an escaped star is no glob", "user.\\* skip\n", "user.a", copy},
    {"a star crosses slashes", "user.* skip\n", "user.a/b", skip},
    {"a star takes a leading dot", "* skip\n", ".x", skip},
    {"the last matching line wins", "user.* permissions\nuser.a skip\n", "user.a", skip},
    {"a later wider line wins too", "user.a skip\nuser.* permissions\n", "user.a", permissions},
    {"blanks, blank lines and comments around",
     "  # user.b skip\n\n \t\n\tuser.b \t skip \t # why\n", "user.b", skip},
    {"a comment line skips nothing", "  # user.b skip\nuser.a skip\n", "user.b", copy},
    {"a comment right after the action", "user.a skip#why\n", "user.a", skip},
    {"a comment without a newline at the end", "user.a skip # why", "user.a", skip},
    {"blanks without a newline at the end", "user.a skip\n \t", "user.a", skip},
    // A pattern alone, without a newline, is dropped at the very end only.
    {"a pattern alone at the end", "user.a skip\nuser.b", "user.a", skip},
    {"no rules", "", "user.Beagle.x", copy},
    {"the text ends at a NUL byte", "user.a skip\n\0junk\nuser.b skip\n"sv, "user.b", copy},
    {"the text before a NUL byte", "user.a skip\n\0junk\nuser.b skip\n"sv, "user.a", skip},
    // One line of another shape and none of them count.
    {"an unknown action", "user.a skip\nuser.b copy\n", "user.a", copy},
    {"an action in capitals", "user.a SKIP\n", "user.a", copy},
    {"a pattern without an action", "user.b\nuser.a skip\n", "user.a", copy},
    {"a pattern and blanks without an action", "user.a skip\nuser.b \n", "user.a", copy},
    {"a comment inside the pattern", "user.b#x skip\nuser.a skip\n", "user.a", copy},
    // The tools abort here (a double free); the line still spoils the rest.
    {"a pattern without an action after a rule", "user.a skip\nuser.b\n", "user.a", copy},
    {"a word after the action", "user.a skip skip\n", "user.a", copy},
    {"a carriage return after the action", "user.a skip\r\n", "user.a", copy},
    {"a blank line of a carriage return", "\r\nuser.a skip\n", "user.a", copy},
    {"a vertical tab for a blank", "user.a\vskip\n", "user.a", copy},
    {"the last rule without its newline", "user.a skip\nuser.b skip", "user.a", copy},
    {"blanks after the last rule without a newline", "user.a skip\t", "user.a", copy},
    {"a NUL byte cutting a rule", "user.a skip\0\n"sv, "user.a", copy},
};

// The trace names the row in a failure message, since the loop runs all rows from the same line of
// code.
TEST(XattrCopyRules, EachNameTakesTheActionTheSystemsToolsGiveIt) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xattr_copy_action(c.rules, c.name), c.action);
    }
}

// Gives each test a new directory, so that reading can be tried on real files.
class XattrCopyRulesFile : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the string must be writable and holds
        // the real directory name afterwards.
        std::string pattern = testing::TempDir() + "quentora_xattr_rules_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // This also removes the file left with mode 0, since deleting needs write permission on the
    // directory and not on the file.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
};

TEST_F(XattrCopyRulesFile, IsReadWholeOrNotAtAll) {
    // At 10026 bytes the text is longer than a small read buffer, and it has a NUL near its end.
    // The s suffix keeps that NUL and the rule after it.
    const std::string text = "user.a skip\n" + std::string(10000, '#') + "\n\0user.b skip\n"s;
    std::ofstream(dir_ / "xattr.conf", std::ios::binary) << text;
    // Reading must return the bytes past the NUL too; stopping there is left to xattr_copy_action.
    EXPECT_EQ(read_xattr_copy_rules((dir_ / "xattr.conf").c_str()), text);
    // Missing or unreadable: no rules, nothing left out.
    EXPECT_EQ(read_xattr_copy_rules((dir_ / "missing").c_str()), "");
    // A directory can be opened for reading on Linux, but read on it fails, so this covers a
    // failure after a successful open.
    EXPECT_EQ(read_xattr_copy_rules(dir_.c_str()), "");
    // Root may read a file whatever its mode, so for root the check would not hold.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod((dir_ / "xattr.conf").c_str(), 0), 0);
        EXPECT_EQ(read_xattr_copy_rules((dir_ / "xattr.conf").c_str()), "");
    }
}

}  // namespace
}  // namespace quentora
