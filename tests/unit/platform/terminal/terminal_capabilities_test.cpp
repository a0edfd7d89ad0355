/*
 * Compares erases_in_background_colour with the system's terminfo library, both reading the same
 * environment variables and the same files. The fixture saves the variables, gives each test a
 * folder of its own and restores everything afterwards. Tests place compiled entries below that
 * folder, point the variables at them and ask both sides, so an expected value is mostly checked
 * against the library as well. The later tests drop fixed expectations and require plain
 * agreement, over every cut length of one entry and over every installed entry.
 */
#include "platform/terminal/terminal_capabilities.h"

#include "support/compiled_terminfo.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Last: it defines macros named like ordinary words.
#include <term.h>

namespace quentora {
namespace {

namespace fs = std::filesystem;

// SetUp saves the values in this order and TearDown matches them up by index.
const char* const variables[] = {"TERM", "TERMINFO", "HOME", "TERMINFO_DIRS"};

// What the system's terminfo library answers for TERM in this environment:
// the reference the program's own reading must agree with.
bool library_says_bce() {
    // With a place for the error code, setupterm reports failure instead of ending the process; a
    // null name makes it take TERM. Both a good return and found == 1 are required, because a
    // hardcopy terminal is found yet refused. tigetflag gives -1 for a name that is no boolean
    // capability, hence the test for more than 0.
    int found = 0;
    const bool set_up = setupterm(nullptr, -1, &found) == 0 && found == 1;
    char name[] = "bce";
    const bool bce = set_up && tigetflag(name) > 0;
    // A hardcopy terminal is refused but read all the same: free it too.
    if (cur_term != nullptr) del_curterm(cur_term);
    // Left set, the pointer could be freed a second time by the next call, if that one fails
    // before loading a terminal.
    cur_term = nullptr;
    return bce;
}

// Sets the four variables for one test and puts them back after it.
class TerminalCapabilities : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : variables) {
            const char* value = getenv(name);
            // Unset and empty are kept apart, since the terminfo search treats them differently.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        // The process id keeps test processes running side by side out of each other's folder; a
        // leftover from an earlier process with the same id is removed first.
        root_ = fs::temp_directory_path() / ("quentora-terminfo-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) setenv(variables[i], saved_[i]->c_str(), 1);
            else unsetenv(variables[i]);
        }
        fs::remove_all(root_);
    }
    std::string dir(const std::string& name) const { return (root_ / name).string(); }
    // The entry `qt` in directory `name`, with the given bytes.
    void place(const std::string& name, const std::string& bytes) {
        // Entries lie in a subfolder named after their first letter, so `qt` goes to q/qt. Placing
        // the same name again overwrites the file, and the temporary stream closes it at the end
        // of the statement, before anyone reads it.
        fs::create_directories(root_ / name / "q");
        std::ofstream(root_ / name / "q" / "qt", std::ios::binary) << bytes;
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    fs::path root_;
    std::vector<std::optional<std::string>> saved_;
};

// One row of the search table. The three places are names below the test's folder, with nullopt
// for an unset variable; dirs may list several, separated by colons. The name "none" is a folder
// no test creates.
struct Search {
    const char* what;
    std::optional<std::string> terminfo, home, dirs;  // below the test's folder
    bool bce;
    bool library_too = true;  // the library waits for a writer at a FIFO
};

TEST_F(TerminalCapabilities, FindsTheEntryWhereTheTerminfoLibraryDoes) {
    place("yes", test::compiled_terminfo("qt", test::booleans_with_bce(1)));
    place("no", test::compiled_terminfo("qt", test::booleans_with_bce(0)));
    // Twenty bytes keep the 12-byte header and 8 bytes after it, less than the header announces.
    place("damaged", test::compiled_terminfo("qt", test::booleans_with_bce(1)).substr(0, 20));
    place("home/.terminfo", test::compiled_terminfo("qt", test::booleans_with_bce(1)));
    fs::create_directories(root_ / "folder" / "q" / "qt");
    std::vector<signed char> hardcopy = test::booleans_with_bce(1);
    hardcopy[7] = 1;  // hc
    // This entry has bce set, and its row lists "yes" as the next place, yet expects false: a
    // hardcopy entry ends the search instead of being passed over like a damaged one.
    place("hardcopy", test::compiled_terminfo("qt", hardcopy));
    fs::create_directories(root_ / "fifo" / "q");
    // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo((root_ / "fifo" / "q" / "qt").c_str(), 0600), 0);
    place("long", test::compiled_terminfo("qt", test::booleans_with_bce(1)) + std::string(100000, '\0'));
    const Search searches[] = {
        {"TERMINFO first", "yes", "none", "no", true},
        {"TERMINFO first, without bce", "no", "none", "yes", false},
        {"TERMINFO without the entry", "none", "none", "no", false},
        {"HOME's .terminfo before TERMINFO_DIRS", std::nullopt, "home", "no", true},
        {"TERMINFO before HOME's .terminfo", "no", "home", std::nullopt, false},
        {"TERMINFO_DIRS in order", std::nullopt, "none", "no:yes", false},
        {"TERMINFO_DIRS in order, turned", std::nullopt, "none", "yes:no", true},
        {"a damaged entry is passed over", "damaged", "none", "yes", true},
        {"a folder in the entry's place is passed over", "folder", "none", "yes", true},
        {"nowhere", std::nullopt, "none", "none", false},
        {"a FIFO in the entry's place is passed over", "fifo", "none", "no", false, false},
        {"a long file is read from its start", "long", "none", "no", true},
        {"a hardcopy terminal is none to draw on", "hardcopy", "none", "yes", false},
    };
    // Puts the test's folder before each element of a colon list: "no:yes" becomes
    // <root>/no:<root>/yes. When no colon is left, min turns npos into the length, so the last
    // element runs to the end and the next start lies past it, which stops the loop.
    const auto under = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
        if (!v) return std::nullopt;
        std::string out;
        for (std::size_t at = 0; at <= v->size();) {
            const std::size_t colon = std::min(v->find(':', at), v->size());
            if (!out.empty()) out += ':';
            out += dir(v->substr(at, colon - at));
            at = colon + 1;
        }
        return out;
    };
    // All four variables are set anew for each row, so nothing carries over from the row before.
    for (const Search& s : searches) {
        set("TERM", "qt");
        set("TERMINFO", under(s.terminfo));
        set("HOME", under(s.home));
        set("TERMINFO_DIRS", under(s.dirs));
        EXPECT_EQ(erases_in_background_colour(), s.bce) << s.what;
        if (s.library_too) {
            EXPECT_EQ(library_says_bce(), s.bce) << s.what << " (the terminfo library)";
        }
    }
}

TEST_F(TerminalCapabilities, NoTerminalNoBce) {
    unsetenv("TERM");
    EXPECT_FALSE(erases_in_background_colour());
    set("TERM", "");
    EXPECT_FALSE(erases_in_background_colour());
    set("TERMINFO", dir("."));
    set("TERM", "../yes/q/qt");
    place("yes", test::compiled_terminfo("qt", test::booleans_with_bce(1)));
    EXPECT_FALSE(erases_in_background_colour());
}

// An empty element of TERMINFO_DIRS stands for the library's own default
// folder: shown with an entry only /usr/share/terminfo has, and a copy
// without bce in the folder after the empty element.
TEST_F(TerminalCapabilities, AnEmptyElementOfTheListIsTheLibrarysDefaultFolder) {
    unsetenv("TERMINFO");
    set("HOME", dir("none"));
    unsetenv("TERMINFO_DIRS");
    std::string name;
    std::error_code error;
    // The error_code forms keep a missing or unreadable folder from throwing; the walk just ends,
    // and the test is skipped if no name was found.
    for (fs::recursive_directory_iterator it("/usr/share/terminfo", error), end; !error && it != end;
         it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        const std::string sub = candidate.substr(0, 1) + "/" + candidate;
        // A name that also exists in /etc/terminfo or /lib/terminfo could be found there first,
        // and the result would no longer tell the folders apart.
        if (!it->is_regular_file() || fs::exists("/etc/terminfo/" + sub) || fs::exists("/lib/terminfo/" + sub))
            continue;
        set("TERM", candidate);
        if (library_says_bce()) {
            name = candidate;
            break;
        }
    }
    if (name.empty()) GTEST_SKIP() << "no entry with bce only in /usr/share/terminfo here";
    fs::create_directories(root_ / "no" / name.substr(0, 1));
    std::ofstream(root_ / "no" / name.substr(0, 1) / name, std::ios::binary)
        << test::compiled_terminfo(name, test::booleans_with_bce(0));
    set("TERMINFO_DIRS", std::string(":").append(dir("no")));
    // The list is an empty element followed by the folder "no". Had the empty element stood for
    // all system folders, the entry with bce in /usr/share/terminfo would be found first and the
    // answer would be true; false shows that the search went on to the copy.
    EXPECT_FALSE(library_says_bce()) << name;
    EXPECT_FALSE(erases_in_background_colour()) << name;
}

// A cut file, at every length, in the first place searched, before a whole
// entry without bce: each read as the library reads it.
TEST_F(TerminalCapabilities, PassesOverACutEntryWhereTheTerminfoLibraryDoes) {
    std::ifstream in("/lib/terminfo/x/xterm-256color", std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(whole.size(), 1000u) << "no xterm-256color entry installed";
    place("no", test::compiled_terminfo("qt", test::booleans_with_bce(0)));
    set("TERM", "qt");
    set("TERMINFO", dir("cut"));
    set("HOME", dir("none"));
    set("TERMINFO_DIRS", dir("no"));
    // Where a cut file is refused, the search moves on to the entry in "no" and the answer is
    // false. The last round uses the whole file. ASSERT stops at the first length that differs,
    // rather than reporting each one.
    for (std::size_t size = 1; size <= whole.size(); ++size) {
        place("cut", whole.substr(0, size));
        ASSERT_EQ(erases_in_background_colour(), library_says_bce()) << "cut to " << size << " bytes";
    }
}

// Every entry installed here, as TERM: the same answer as the library's.
TEST_F(TerminalCapabilities, AgreesWithTheTerminfoLibraryOnEveryInstalledEntry) {
    unsetenv("TERMINFO");
    unsetenv("TERMINFO_DIRS");
    set("HOME", dir("none"));
    // A set, because the same name may be installed in more than one of the folders.
    std::set<std::string> names;
    for (const char* top : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(top, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file()) names.insert(it->path().filename().string());
    }
    ASSERT_TRUE(names.count("xterm")) << "no terminfo entries installed";
    int with_bce = 0;
    for (const std::string& name : names) {
        set("TERM", name);
        const bool ours = erases_in_background_colour();
        EXPECT_EQ(ours, library_says_bce()) << name;
        with_bce += ours;
    }
    // Agreement alone would also hold if both sides said no to everything; at least one entry must
    // have bce.
    EXPECT_GT(with_bce, 0);
}

}  // namespace
}  // namespace quentora
