// quentora.exe under wine in a pseudo-terminal, read back through the same
// libvterm harness as the terminal build: what wine's console shows of the
// Windows backend. What wine cannot show (Ctrl-Break, resizing, the
// caret's shape, ENHANCED_KEY, lock and write-protect errors) is tested
// against fakes in the unit tests.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/e2e_fixture.h"
#include "harness/program_texts.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

// Colours as libvterm reads them: wine sends the bright colours 90..97.
constexpr PcColour light_cyan = 11, yellow = 14, light_green = 10;

Command wine_command() {
    Command c;
    c.program = "/usr/bin/wine";
    c.args = {QUENTORA_WINDOWS_EXE};
    c.env = {"WINEPREFIX=" QUENTORA_WINEPREFIX, "WINEDEBUG=-all"};
    return c;
}

// The files the run left in its directory, by name.
std::vector<std::string> files_left(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool screen_shows(const PtySession& t, std::string_view text) {
    for (int r = 1; r <= t.rows(); ++r)
        if (t.row_text(r).find(text) != std::string::npos) return true;
    return false;
}

class WineE2e : public E2eTest {
protected:
    // wine's console puts the terminal into raw mode only once it runs;
    // keys typed before that would be echoed and held for a line.
    static testing::AssertionResult started(PtySession& t) { return t.wait_for_raw_mode(30s); }
};

TEST_F(WineE2e, EntryScreenRowsAndColoursThenTheLinesInTheFile) {
    PtySession t(wine_command());
    ASSERT_TRUE(started(t));
    ASSERT_TRUE(t.wait_for_row(7, prompt(1)));
    EXPECT_EQ(t.line(2), " " + std::string(title));
    EXPECT_EQ(t.line(4), instruction);
    EXPECT_EQ(t.line(6), ruler);
    EXPECT_EQ(t.fg(2, 2), light_cyan);
    EXPECT_EQ(t.fg(4, 1), yellow);
    EXPECT_EQ(t.fg(6, 4), light_green);
    // Editing keys as a terminal sends them: Left, Home as ESC [ H, End as
    // ESC [ F, Ctrl-Left, Del, Ins (insert mode).
    // Alt+x (ESC x) types nothing.
    const std::vector<std::string> keys = {
        "Spring\x1bx sale", "", "abXc\x1b[D\x1b[D\x1b[3~", "ord\x1b[H\x1b[2~w\x1b[F!",
        "one two\x1b[1;5D\x1b[1;5D\x1b[2~>", "", "", "", "", "last",
    };
    ASSERT_TRUE(enter_lines(t, keys));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    const std::vector<std::string> lines = {"Spring sale", "", "abc", "word!", ">one two",
                                            "", "", "", "", "last"};
    EXPECT_EQ(announcement(), records(lines));
    EXPECT_EQ(t.line(7), " 1:Spring sale");
    EXPECT_EQ(t.cursor(), (Pos{18, 1}));
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_EQ(files_left(dir_), std::vector<std::string>{"mql.txt"}) << "no file aside left";
    EXPECT_EQ(describe(t.termios_now()), describe(t.termios_before()));
}

TEST_F(WineE2e, AKeyTypedRedrawsOnlyWhatChanged) {
    PtySession t(wine_command());
    ASSERT_TRUE(started(t));
    ASSERT_TRUE(t.wait_for_cursor(Pos{7, 4}));
    t.settle();
    const std::size_t before = t.output().size();
    t.type("q");
    ASSERT_TRUE(t.wait_for_cursor(Pos{7, 5}));
    t.settle();
    // One cell and a cursor move, not the screen again (a whole frame is
    // well over a thousand bytes).
    EXPECT_LT(t.output().size() - before, 64u) << testing::PrintToString(t.output().substr(before));
    EXPECT_EQ(t.line(7), prompt(1) + "q");
}

TEST_F(WineE2e, ExistingFileGetsExactlyTheNewContent) {
    write_file("mql.txt", std::string(2000, 'o'));
    PtySession t(wine_command());
    ASSERT_TRUE(started(t));
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(10, "new")));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(read_file("mql.txt"), records(std::vector<std::string>(10, "new")));
}

TEST_F(WineE2e, CtrlCBreaksWithoutAFile) {
    PtySession t(wine_command());
    ASSERT_TRUE(started(t));
    ASSERT_TRUE(enter_line(t, 1, "first"));
    ASSERT_TRUE(t.wait_for_row(8, prompt(2)));
    t.type("abc");
    ASSERT_TRUE(t.wait_for_row(8, prompt(2) + "abc"));
    t.type("\x03");
    ASSERT_TRUE(t.wait_for_row(9, hit_any_key));
    EXPECT_EQ(t.line(8), prompt(2) + "abc*Break*");
    t.settle();
    EXPECT_TRUE(t.running()) << "no wait for a key";
    t.type("k");
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(announcement(), std::nullopt);
    EXPECT_TRUE(files_left(dir_).empty());
}

TEST_F(WineE2e, RefusedFileIsReportedWaitsForAKeyAndStaysAsItWas) {
    // No write permission bit: wine gives the file DOS's read-only
    // attribute, which the program refuses for every user, root included.
    const std::function<void()> refusals[] = {
        [] {
            write_file("mql.txt", "old\r\n");
            chmod("mql.txt", 0444);
        },
        [] { std::filesystem::create_directory("mql.txt"); },
    };
    for (const auto& refuse : refusals) {
        std::filesystem::remove_all("mql.txt");
        refuse();
        const bool directory = std::filesystem::is_directory("mql.txt");
        PtySession t(wine_command());
        ASSERT_TRUE(started(t));
        ASSERT_TRUE(enter_lines(t, std::vector<std::string>(10, "x")));
        ASSERT_TRUE(t.wait_for_row(21, hit_any_key));
        EXPECT_TRUE(std::regex_match(t.line(19), std::regex(report_pattern("Path/File access error"))))
            << t.line(19);
        t.settle();
        EXPECT_TRUE(t.running()) << "no wait for a key";
        t.type(" ");
        ASSERT_TRUE(t.wait_for_exit());
        EXPECT_EQ(t.status().shell(), 255);
        if (!directory) {
            EXPECT_EQ(read_file("mql.txt"), "old\r\n");
        }
        EXPECT_EQ(files_left(dir_), std::vector<std::string>{"mql.txt"});
    }
}

// A file system with no room left: the new content does not fit beside the
// old, the run ends with "Disk full" and the old content is all there.
TEST_F(WineE2e, FullDiskReportsDiskFullAndKeepsTheOldFile) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    std::filesystem::create_directory("small");
    ASSERT_EQ(mount("tmpfs", "small", "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    struct Unmount {
        ~Unmount() { umount2("small", MNT_DETACH); }
    } unmount;
    write_file("small/mql.txt", "old\r\n");
    {
        std::ofstream filler("small/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size()) && filler.flush()) {}
    }
    Command c = wine_command();
    c.cwd = "small";
    PtySession t(c);
    ASSERT_TRUE(started(t));
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(10, std::string(70, 'n'))));
    ASSERT_TRUE(t.wait_for_row(21, hit_any_key));
    EXPECT_TRUE(std::regex_match(t.line(19), std::regex(report_pattern("Disk full")))) << t.line(19);
    t.settle();
    t.type(" ");
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 255);
    EXPECT_EQ(read_file("small/mql.txt"), "old\r\n");
    EXPECT_EQ(files_left("small"), (std::vector<std::string>{"filler", "mql.txt"}));
}

TEST_F(WineE2e, RedirectedInputGivesTheLinesWithoutTheKeyboard) {
    write_file("in.txt", "from a file\r\n\r\nthird\r\n\r\n\r\n\r\n\r\n\r\n\r\nten\r\n");
    Command c = wine_command();
    c.stdin_path = "in.txt";
    PtySession t(c);
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(announcement(),
              records({"from a file", "", "third", "", "", "", "", "", "", "ten"}));
    EXPECT_TRUE(screen_shows(t, "from a file"));
}

// Input shared with a following reader keeps what the program did not take,
// from a file and from a pipe.
TEST_F(WineE2e, RedirectedInputNotTakenIsLeftForTheNextReader) {
    write_file("in.txt", "one\r\r\r\r\r\r\r\r\rten\rthe rest\n");
    for (const char* feed : {"< in.txt", "cat in.txt |"}) {
        std::filesystem::remove("mql.txt");
        std::filesystem::remove("rest.txt");
        Command c = wine_command();
        const std::string run = "(\"$0\" \"$@\" > out.txt; cat > rest.txt)";
        c.args.insert(c.args.begin(), {"-c", std::string(feed).starts_with("<") ? run + " " + feed : feed + (" " + run),
                                       c.program});
        c.program = "/bin/sh";
        EXPECT_EQ(run_plain(c, 30s).shell(), 0) << feed;
        EXPECT_EQ(read_file("rest.txt"), "the rest\n") << feed;
        EXPECT_EQ(announcement(), records({"one", "", "", "", "", "", "", "", "", "ten"})) << feed;
    }
}

// No terminal at all: wine makes no console, standard input and output are
// files; NO87 is found whatever the case of its name, as Windows matches.
TEST_F(WineE2e, NoConsoleAtAllReadsAndWritesTheStandardHandles) {
    for (const std::string no87 : {"NO87=hello", "no87=hello"}) {
        std::filesystem::remove("mql.txt");
        write_file("in.txt", "one\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nten\r\n");
        Command c = wine_command();
        c.env.push_back(no87);
        c.stdin_path = "in.txt";
        c.stdout_path = "out.txt";
        EXPECT_EQ(run_plain(c, 30s).shell(), 0) << no87;
        const std::string out = read_file("out.txt");
        EXPECT_TRUE(out.starts_with("hello\r\n" + std::string(title) + "\r\n"))
            << testing::PrintToString(out);
        EXPECT_NE(out.find(" 1:one\r\n"), std::string::npos) << testing::PrintToString(out);
        EXPECT_EQ(announcement(), records({"one", "", "", "", "", "", "", "", "", "ten"})) << no87;
    }
}

TEST_F(WineE2e, ScreenLeftByTheShellDoesNotShiftTheFirstFrame) {
    // wine believes the terminal's cursor is at the top left and sends
    // nothing at start-up: a first frame that wine placed by relative moves
    // from there would land below the shell's lines.
    Command c = wine_command();
    c.program = "/bin/sh";
    c.args = {"-c", "printf 'shell line\\r\\n%.0s' 1 2 3 4 5 6 7 8 9 10 11 12; exec /usr/bin/wine \"$0\"",
              QUENTORA_WINDOWS_EXE};
    PtySession t(c);
    ASSERT_TRUE(started(t));
    ASSERT_TRUE(t.wait_for_row(7, prompt(1)));
    EXPECT_EQ(t.line(2), " " + std::string(title));
    EXPECT_EQ(t.line(6), ruler);
    EXPECT_FALSE(screen_shows(t, "shell line")) << t.dump();
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(10, "")));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
}

}  // namespace
}  // namespace e2e
