// Starting the program under test: its environment, its exec, how it ended,
// and a plain run without any terminal.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Long enough for a loaded machine; a wait only runs this long when it fails.
inline constexpr std::chrono::milliseconds default_timeout = 10s;

// How a child ended.
struct ExitStatus {
    bool timed_out = false;  // still running at the deadline (then killed)
    bool signalled = false;
    int code = 0;            // exit code, when not signalled
    int signal = 0;          // terminating signal, when signalled
    // As a shell reports it: the exit code, or 128 + the signal.
    int shell() const { return signalled ? 128 + signal : code; }
};
std::ostream& operator<<(std::ostream& os, const ExitStatus& s);
ExitStatus exit_status_from_wait(int wstatus);

// The program the end-to-end tests run: the build's, or the one named by
// QUENTORA_E2E_PROGRAM (the package check names each package's).
std::string program_under_test();

// The program under test as a shell command line, inside
// QUENTORA_E2E_WRAPPER when one is set, for the tests that start it
// through a shell, tmux or GNU screen.
std::string program_command_line();

// What to start. Paths are relative to the test's current directory.
struct Command {
    std::string program = program_under_test();
    std::vector<std::string> args;
    // "NAME=value" entries added to (or replacing) the default environment:
    // TERM=xterm-256color, LANG=C.UTF-8, LC_ALL=C.UTF-8, PATH, HOME; a bare
    // "NAME" takes that variable out.
    std::vector<std::string> env;
    std::string cwd;                         // empty: the test's current directory
    std::optional<std::string> stdin_path;   // instead of the terminal
    std::optional<std::string> stdout_path;  // instead of the terminal; created or emptied
    // Runs in the child just before exec (e.g. to make system calls fail);
    // the child ends with 124 when it returns false.
    std::function<bool()> before_exec;
    // False: the terminal is only standard input and output, not the
    // program's controlling terminal, so its going away sends no SIGHUP.
    bool controlling_terminal = true;
    // False: never inside QUENTORA_E2E_WRAPPER, for a run the wrapper
    // cannot take part in (a tracer would follow the wrapper's own system
    // calls, a benchmark measures the program alone).
    bool wrapped = true;
};

// A shell command line, for checking the harness itself.
Command shell_command(const std::string& script);

// Everything exec needs, built before fork so the child only makes system calls.
class ExecImage {
public:
    explicit ExecImage(const Command& command);
    // In the child: chdir (else exit 126), signals back to their defaults,
    // before_exec (else exit 124), exec (else exit 127). Never returns.
    [[noreturn]] void exec() const;

private:
    std::vector<std::string> args_, env_;
    std::vector<char*> argv_, envp_;
    std::string cwd_;
    std::function<bool()> before_exec_;
};

// Opens a redirection target in the child; -1 on failure.
int open_stdin(const std::string& path);
int open_stdout(const std::string& path);
// In the child: makes fds[i] descriptor i for i = 0, 1, 2, whatever numbers
// they had, and closes every other descriptor; false when one is missing.
bool install_stdio(const int (&fds)[3]);

// Runs the command with no terminal at all (its own session, no
// controlling terminal); standard input and output are the given files, or
// /dev/null when none is given; standard error goes to /dev/null.
ExitStatus run_plain(const Command& command, std::chrono::milliseconds timeout = default_timeout);

}  // namespace e2e
