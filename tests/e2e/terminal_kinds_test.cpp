// The program as users meet it in the terminals they have: the bytes each
// kind of terminal sends for the editing keys, the key modes asked for and
// given back however the run ends, and answers nobody typed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness/e2e_fixture.h"
#include "harness/program_texts.h"
#include "harness/pty_session.h"
#include "support/without_bce.h"

namespace e2e {
namespace {

class E2eTerminalKinds : public E2eTest {};

// ---- key modes ----

struct Ending {
    const char* name;
    // Ends the run waiting at the first prompt; false when it could not.
    testing::AssertionResult (*end)(PtySession&);
};
std::ostream& operator<<(std::ostream& os, const Ending& e) { return os << e.name; }

testing::AssertionResult normal_end(PtySession& t) {
    auto entered = enter_lines(t, std::vector<std::string>(10, ""));
    return entered ? t.wait_for_exit() : entered;
}

// The key wait on `row` taken and the run ended.
testing::AssertionResult key_wait_end(PtySession& t, int row) {
    auto waiting = t.wait_for_row(row, hit_any_key);
    if (!waiting) return waiting;
    t.settle();
    t.type("x");
    return t.wait_for_exit();
}

testing::AssertionResult break_end(PtySession& t) {
    t.type("\x03");
    return key_wait_end(t, 8);
}

testing::AssertionResult failure_end(PtySession& t) {
    mkdir("mql.txt", 0755);  // a directory stands where the file goes
    auto entered = enter_lines(t, std::vector<std::string>(10, ""));
    return entered ? key_wait_end(t, 21) : entered;
}

testing::AssertionResult signal_end(PtySession& t) {
    t.send_signal(SIGTERM);
    return t.wait_for_exit();
}

// The program leads a session of its own: the system drops the stop, and
// the program takes the terminal back at once. Between the two the keypad
// was the shell's again.
testing::AssertionResult stop_then_end(PtySession& t) {
    const std::size_t before = t.output().size();
    t.send_signal(SIGTSTP);
    auto retaken = t.wait_for([&] { return t.application_keypad() && t.output().size() > before + 2; },
                              "the terminal taken back after the stop");
    if (!retaken) return retaken;
    const std::string after = t.output().substr(before);
    if (after.find("\x1b>") == std::string::npos) return testing::AssertionFailure() << "not given back at the stop";
    return break_end(t);
}

class E2eKeyModes : public E2eTerminalKinds, public testing::WithParamInterface<Ending> {};

TEST_P(E2eKeyModes, AreAskedForWhileTheProgramRunsAndGivenBackAtTheEnd) {
    PtySession t(Command{});
    ASSERT_TRUE(t.wait_for_cursor(Pos{7, 4}));
    t.settle();
    EXPECT_TRUE(t.application_keypad());
    // The PC's cursor blinks: an underline in overwrite mode, a block in insert mode.
    EXPECT_EQ(t.cursor_look(), std::make_pair(int{VTERM_PROP_CURSORSHAPE_UNDERLINE}, true));
    t.type("\x1b[2~");
    ASSERT_TRUE(t.wait_for([&] { return t.cursor_look().first == VTERM_PROP_CURSORSHAPE_BLOCK; }, "insert shape"));
    EXPECT_TRUE(t.cursor_look().second);
    t.type("\x1b[2~");
    ASSERT_TRUE(t.wait_for([&] { return t.cursor_look().first == VTERM_PROP_CURSORSHAPE_UNDERLINE; }, "overwrite shape"));
    ASSERT_TRUE(GetParam().end(t));
    EXPECT_FALSE(t.application_keypad());
    EXPECT_EQ(describe(t.termios_now()), describe(t.termios_before()));
    EXPECT_TRUE(t.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(E2eTerminalKinds, E2eKeyModes,
                         testing::Values(Ending{"normal", normal_end}, Ending{"break", break_end},
                                         Ending{"failure", failure_end}, Ending{"signal", signal_end},
                                         Ending{"stop", stop_then_end}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- editing keys, as each kind of terminal sends them ----

// What a terminal sends, with the program's key modes in force
// (application keypad, normal cursor keys).
struct TerminalKind {
    const char* name;
    const char* term;
    const char* home;
    const char* end;
    const char* left;
    const char* right;
    const char* word_left;
    const char* word_right;
    const char* insert;
    const char* del;
    const char* erase_to_end;  // Ctrl-End
    const char* backspace;
    const char* keypad_5;
    const char* keypad_enter;
};
std::ostream& operator<<(std::ostream& os, const TerminalKind& k) { return os << k.name; }

const std::string csi = "\x1b[";

class E2eEditingKeys : public E2eTerminalKinds, public testing::WithParamInterface<TerminalKind> {};

// One line edited with every editing key; Ctrl-J before it does nothing.
TEST_P(E2eEditingKeys, EditALineAndKeypadEnterEndsIt) {
    const TerminalKind& k = GetParam();
    Command c;
    c.env = {std::string("TERM=") + k.term};
    PtySession t(c);
    ASSERT_TRUE(t.wait_for_cursor(Pos{7, 4}));
    t.type("\none two");                       // "one two|"
    t.type(k.word_left);                       // "one |two"
    t.type(k.word_right);                      // "one two|"
    t.type(k.home);                            // "|one two"
    t.type(k.right);                           // "o|ne two"
    t.type(k.del);                             // "o|e two"
    t.type(k.insert);
    t.type("N");                               // "oN|e two"
    t.type(k.end);                             // "oNe two|", overwrite again
    t.type(k.left);                            // "oNe tw|o"
    t.type(k.backspace);                       // "oNe t|o"
    t.type(k.erase_to_end);                    // "oNe t|"
    t.type(k.keypad_5);                        // "oNe t5|"
    ASSERT_TRUE(t.wait_for_row(7, " 1:oNe t5"));
    EXPECT_EQ(t.cursor(), (Pos{7, 10}));
    t.type(k.keypad_enter);
    ASSERT_TRUE(t.wait_for_cursor(Pos{8, 4}));
    EXPECT_EQ(t.line(8), " 2:");
    EXPECT_EQ(t.bells(), 0);
    t.type("\x03");
    ASSERT_TRUE(t.wait_for_row(9, hit_any_key));
}

INSTANTIATE_TEST_SUITE_P(
    E2eTerminalKinds, E2eEditingKeys,
    testing::Values(
        TerminalKind{"xterm", "xterm-256color", "\x1b[H", "\x1b[F", "\x1b[D", "\x1b[C", "\x1b[1;5D", "\x1b[1;5C",
                     "\x1b[2~", "\x1b[3~", "\x1b[1;5F", "\x7f", "\x1bOu", "\x1bOM"},
        TerminalKind{"screen", "screen", "\x1b[1~", "\x1b[4~", "\x1b[D", "\x1b[C", "\x1b[1;5D", "\x1b[1;5C",
                     "\x1b[2~", "\x1b[3~", "\x1b[1;5F", "\x7f", "\x1bOu", "\x1bOM"},
        TerminalKind{"tmux", "tmux-256color", "\x1b[1~", "\x1b[4~", "\x1b[D", "\x1b[C", "\x1b[1;5D", "\x1b[1;5C",
                     "\x1b[2~", "\x1b[3~", "\x1b[1;5F", "\x7f", "\x1bOu", "\x1bOM"},
        TerminalKind{"st", "st-256color", "\x1b[H", "\x1b[4~", "\x1b[D", "\x1b[C", "\x1b[1;5D", "\x1b[1;5C",
                     "\x1b[2~", "\x1b[3~", "\x1b[1;5F", "\x7f", "\x1bOu", "\x1bOM"},
        // st where the keypad stays in normal mode: its own editing forms.
        TerminalKind{"st_normal_keypad", "st-256color", "\x1b[H", "\x1b[4~", "\x1b[D", "\x1b[C", "\x1b[1;5D",
                     "\x1b[1;5C", "\x1b[4h", "\x1b[P", "\x1b[J", "\x7f", "5", "\r"},
        // The Linux console has no Ctrl forms of the cursor keys: the Ctrl letters.
        TerminalKind{"linux", "linux", "\x1b[1~", "\x1b[4~", "\x1b[D", "\x1b[C", "\x02", "\x06", "\x1b[2~",
                     "\x1b[3~", "\x05", "\x7f", "\x1bOu", "\x1bOM"}),
    [](const auto& info) { return std::string(info.param.name); });

// The terminal's erase character is Backspace, whichever the user set.
class E2eEraseCharacter : public E2eTerminalKinds, public testing::WithParamInterface<cc_t> {};

TEST_P(E2eEraseCharacter, ErasesTheCharacterBeforeTheCursor) {
    Command c;
    const cc_t erase = GetParam();
    c.before_exec = [erase] {
        termios modes{};
        if (tcgetattr(0, &modes) != 0) return false;
        modes.c_cc[VERASE] = erase;
        return tcsetattr(0, TCSANOW, &modes) == 0;
    };
    PtySession t(c);
    ASSERT_TRUE(t.wait_for_cursor(Pos{7, 4}));
    t.type("abc" + std::string(1, static_cast<char>(erase)) + "d");
    ASSERT_TRUE(t.wait_for_row(7, " 1:abd"));
    EXPECT_EQ(t.cursor(), (Pos{7, 7}));
}

INSTANTIATE_TEST_SUITE_P(E2eTerminalKinds, E2eEraseCharacter, testing::Values(cc_t{0x08}, cc_t{0x7F}),
                         [](const auto& info) { return info.param == 0x08 ? "ctrl_h" : "del"; });

// ---- what nobody typed ----

struct Untyped {
    const char* name;
    std::string bytes;
};

// Each in the middle of a line: the line keeps only what was typed, and the
// sequence is one unassigned key, one bell.
TEST_F(E2eTerminalKinds, AnswersAndOverLongSequencesTypedMidLineAreOneUnassignedKey) {
    const std::vector<Untyped> rows{
        {"osc_colour_bel", "\x1b]11;rgb:0000/0000/0000\x07"},
        {"osc_colour_st", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
        {"osc_long", "\x1b]52;c;" + std::string(3000, 'Q') + "\x07"},
        {"dcs", "\x1bP1$r0m\x1b\\"},
        {"apc", "\x1b_Gi=1;OK\x1b\\"},
        {"pm", "\x1b^private\x1b\\"},
        {"sos", "\x1bXstring\x1b\\"},
        {"long_csi", csi + std::string(40, '1') + "~"},
    };
    PtySession t(Command{});
    ASSERT_TRUE(t.wait_for_cursor(Pos{7, 4}));
    for (const Untyped& row : rows) {
        SCOPED_TRACE(row.name);
        const int bells = t.bells();
        t.type("ab" + row.bytes + "cd");
        ASSERT_TRUE(t.wait_for_row(7, " 1:abcd"));
        t.settle();
        EXPECT_EQ(t.line(7), " 1:abcd");
        EXPECT_EQ(t.bells(), bells + 1);
        t.type("\x15");  // Ctrl-U: erase entry
        ASSERT_TRUE(t.wait_for_cursor(Pos{7, 4}));
    }
    t.type("x\r");
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(9, ""), 2));
    ASSERT_TRUE(t.wait_for_exit());
    std::vector<std::string> lines(10, "");
    lines[0] = "x";
    EXPECT_EQ(announcement(), records(lines));
}

// ---- blank cells, with and without background colour erase ----

struct EraseKind {
    const char* name;
    const char* term;
    bool bce;  // the terminal erases in the current background colour
};
std::ostream& operator<<(std::ostream& os, const EraseKind& k) { return os << k.name; }

class E2eBlankCells : public E2eTerminalKinds, public testing::WithParamInterface<EraseKind> {};

// Cleared, scrolled and erased, every cell of the display stays black
// behind its text, whatever the terminal does with erases.
TEST_P(E2eBlankCells, AreBlackAfterClearScrollAndErase) {
    Command c;
    c.env = {std::string("TERM=") + GetParam().term};
    PtySession t(c);
    if (!GetParam().bce) t.without_background_colour_erase();
    // Six lines of three rows each reach the bottom row: the last Enter scrolls.
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(6, std::string(200, 'x'))));
    ASSERT_TRUE(t.wait_for_cursor(Pos{24, 4}));
    t.type("abcdef\x15");  // typed, then erased
    ASSERT_TRUE(t.wait_for_cursor(Pos{24, 4}));
    t.settle();
    int coloured = 0;
    for (int r = 1; r <= 25; ++r)
        for (int col = 1; col <= 80; ++col) coloured += t.bg(r, col) == 0 ? 0 : 1;
    EXPECT_EQ(coloured, 0) << t.dump();
    EXPECT_EQ(t.line(24), " 7:");
}

INSTANTIATE_TEST_SUITE_P(E2eTerminalKinds, E2eBlankCells,
                         testing::Values(EraseKind{"xterm", "xterm-256color", true},
                                         EraseKind{"screen", "screen", false},
                                         EraseKind{"unknown", "no-such-terminal", false},
                                         EraseKind{"linux", "linux", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a shell command prints, and how it ended.
std::pair<std::string, int> shell_output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {out, -1};
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    return {out, pclose(pipe)};
}

// Rows of cells that are not on black, in tmux's capture of a pane with
// its colours (-e): each row's cells with the SGR state carried along, and
// the cells a row lacks at its end in the pane's own colours.
int cells_not_on_black(const std::string& capture, int rows, int cols) {
    int count = 0;
    std::string background = "49";
    std::size_t at = 0;
    for (int row = 0; row < rows; ++row) {
        const std::size_t end = std::min(capture.find('\n', at), capture.size());
        int cells = 0;
        for (std::size_t i = at; i < end;) {
            if (capture[i] == '\x1b' && i + 1 < end && capture[i + 1] == '[') {
                const std::size_t final = capture.find('m', i);
                background = quentora::test::background_after(capture.substr(i + 2, final - i - 2), background);
                i = final + 1;
                continue;
            }
            if ((static_cast<unsigned char>(capture[i]) & 0xC0) != 0x80) {
                ++cells;
                count += background == "40" ? 0 : 1;
            }
            ++i;
        }
        count += std::max(0, cols - cells);
        at = end + 1;
    }
    return count;
}

// GNU screen in a tmux pane: tmux shows the cells screen really holds.
TEST_F(E2eTerminalKinds, InsideGnuScreenEveryCellOfTheDisplayIsOnBlack) {
    if (shell_output("command -v tmux && command -v screen").second != 0) GTEST_SKIP() << "needs tmux and GNU screen";
    std::filesystem::create_directory(dir_ / "screens");
    std::filesystem::permissions(dir_ / "screens", std::filesystem::perms::owner_all);
    const std::string tmux = "env -u TMUX TMUX_TMPDIR='" + dir_.string() + "' tmux -L quentora -f /dev/null ";
    const std::string screen = "SCREENDIR='" + (dir_ / "screens").string() + "' screen ";
    const std::string inside = screen + "-c /dev/null -q " + program_command_line();
    ASSERT_EQ(shell_output(tmux + "new-session -d -x 80 -y 25 \"" + inside + "\"").second, 0);
    std::string shown;
    for (int tries = 0; tries < 100 && shown.find(" 1:") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(100ms);
        shown = shell_output(tmux + "capture-pane -p").first;
    }
    std::this_thread::sleep_for(300ms);
    const std::string capture = shell_output(tmux + "capture-pane -p -e -N").first;
    // Hung up, screen would keep its session, and the program, running.
    shell_output(screen + "-X quit");
    shell_output(tmux + "kill-server");
    ASSERT_NE(shown.find(" 1:"), std::string::npos) << shown;
    EXPECT_EQ(cells_not_on_black(capture, 24, 80), 0) << capture;
}

// ---- panes smaller than the display ----

struct Pane {
    const char* name;
    int rows, cols;
};
std::ostream& operator<<(std::ostream& os, const Pane& p) { return os << p.name; }

class E2eSmallPane : public E2eTerminalKinds, public testing::WithParamInterface<Pane> {};

// Every prompt stands in view at the cursor as its line is typed (a long
// line wraps within view too); the pane grown shows the whole display; the
// shell's prompt after the end comes on an empty row.
TEST_P(E2eSmallPane, KeepsTheTypingRowAndItsPromptInView) {
    PtySession t(Command{}, GetParam().rows, GetParam().cols);
    const auto shows = [&](const std::string& text) {
        for (int r = 1; r <= t.rows(); ++r)
            if (t.line(r) == text) return true;
        return false;
    };
    std::vector<std::string> lines;
    for (int k = 1; k <= 10; ++k) lines.push_back(k == 3 ? std::string(50, 'w') : "line " + std::to_string(k));
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        if (k == 3) {
            // Typed past the right edge: its prompt stays in view above.
            ASSERT_TRUE(t.wait_for([&] { return t.line(t.cursor().row) == prompt(3); }, "prompt 3"));
            t.type(lines[2]);
            // The display is 80 or 40 columns wide: the line ends on the
            // prompt's row or on the next, at a column the pane shows.
            const int width = GetParam().cols >= 80 ? 80 : 40, end = 3 + 50;
            ASSERT_TRUE(t.wait_for(
                [&] {
                    const Pos c = t.cursor();
                    const int prompt_row = end < width ? c.row : c.row - 1;
                    return c.col == end % width + 1 && prompt_row >= 1 && t.line(prompt_row).starts_with(prompt(3) + "w") &&
                           t.glyph(c.row, c.col - 1) == U'w';
                },
                "line 3 in view with its prompt"));
            t.type("\r");
            continue;
        }
        ASSERT_TRUE(enter_line(t, k, lines[k - 1]));
        if (k == 6) {
            t.settle();
            t.resize(25, 80);
            ASSERT_TRUE(t.wait_for([&] { return t.line(2) == " " + std::string(title) && shows(" 1:line 1") && shows(" 6:line 6"); },
                                   "the whole display"));
            t.settle();
            t.resize(GetParam().rows, GetParam().cols);
        }
    }
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(t.line(t.cursor().row), "") << t.dump();
    EXPECT_EQ(t.cursor().col, 1);
    EXPECT_EQ(announcement(), records(lines));
}

INSTANTIATE_TEST_SUITE_P(E2eTerminalKinds, E2eSmallPane,
                         testing::Values(Pane{"80x12", 12, 80}, Pane{"30x10", 10, 30}, Pane{"80x5", 5, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- redirected input shared with a following reader ----

TEST_F(E2eTerminalKinds, RedirectedInputNotTakenIsLeftForTheNextReader) {
    std::string lines;
    for (int k = 1; k <= 10; ++k) lines += "line " + std::to_string(k) + "\r";
    write_file("in.txt", lines + "the rest\n");
    const std::string program = program_command_line();
    for (const char* how : {"< in.txt", "cat in.txt |"}) {
        SCOPED_TRACE(how);
        const std::string run = "(" + program + " > out.txt; cat > rest.txt)";
        const std::string script = std::string(how).starts_with("<") ? run + " " + how : std::string(how) + " " + run;
        EXPECT_EQ(run_plain(shell_command(script)).shell(), 0);
        EXPECT_EQ(read_file("rest.txt"), "the rest\n");
    }
}

// ---- a break that always works ----

struct IdleInput {
    const char* name;
    bool fifo;    // a FIFO whose writer says nothing; else a pipe the same
    bool typed;   // Ctrl-C typed on the terminal; else SIGINT from outside
};
std::ostream& operator<<(std::ostream& os, const IdleInput& i) { return os << i.name; }

class E2eBreakWhileWaiting : public E2eTerminalKinds, public testing::WithParamInterface<IdleInput> {};

TEST_P(E2eBreakWhileWaiting, EndsTheRunAtOnceAsABreak) {
    Command c;
    int writer = -1;
    if (GetParam().fifo) {
        ASSERT_EQ(mkfifo("keys", 0644), 0);
        writer = open("keys", O_RDWR | O_CLOEXEC);  // held open, never written
        c.stdin_path = "keys";
    } else {
        // The program holds the pipe's writing end itself: no end comes.
        c.before_exec = [] {
            int ends[2];
            return pipe(ends) == 0 && dup2(ends[0], 0) == 0;
        };
    }
    PtySession t(c);
    ASSERT_TRUE(t.wait_for_cursor(Pos{7, 4}));
    t.settle();
    if (GetParam().typed) t.type("\x03");
    else t.send_signal(SIGINT);
    ASSERT_TRUE(t.wait_for_exit(2s));
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(t.line(7), " 1:*Break*");
    EXPECT_EQ(describe(t.termios_now()), describe(t.termios_before()));
    EXPECT_FALSE(announcement());
    if (writer >= 0) close(writer);
}

INSTANTIATE_TEST_SUITE_P(E2eTerminalKinds, E2eBreakWhileWaiting,
                         testing::Values(IdleInput{"pipe_ctrl_c", false, true}, IdleInput{"pipe_sigint", false, false},
                                         IdleInput{"fifo_ctrl_c", true, true}, IdleInput{"fifo_sigint", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
