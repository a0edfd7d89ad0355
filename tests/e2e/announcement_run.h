// Running the program with standard input from a file and standard output
// into a pipe, in a directory of the test's choosing, with what the child
// is to suffer first: a limit, a umask, another user, system calls made to
// fail, or a tracer that sends a signal at a chosen system call.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/e2e_fixture.h"

namespace announcement_e2e {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& content);
// The names in `dir`.
std::set<std::string> entries(const fs::path& dir);

// How a run ended.
struct Outcome {
    bool timed_out = false;  // killed at the deadline
    bool exited = false;
    int code = -1;    // exit status, when it exited
    int signal = 0;   // the signal that ended it, when it did not exit
    std::string out;  // what it wrote to standard output
};

// Started by the harness's launcher, inside QUENTORA_E2E_WRAPPER when the
// program is the one under test.
struct Launch {
    fs::path program = e2e::program_under_test();  // or a copy of it
    fs::path dir;       // the current directory of the program
    fs::path input;     // its standard input
    // Run in the child just before exec; false when it could not be done
    // (the run then ends with exit status 124).
    std::function<bool()> prepare;
    // False: plainly, for a run the wrapper could not take part in.
    bool wrapped = true;
    // A command the program runs under (strace, to make one call fail
    // once), or empty; found on the PATH, never inside the wrapper.
    std::vector<std::string> under;
};

// A system call made to fail with `err`, when its argument `arg` (if given)
// compares as told.
struct Injection {
    std::vector<long> calls;  // system call numbers
    enum Compare { any, equal, at_least, has_bits } compare = any;
    unsigned arg = 0;
    unsigned long value = 0;
    int err = 0;
};
// In the child: the injection as a seccomp filter, for the child and what
// it execs.
bool inject(const Injection& injection);

Outcome run(const Launch& launch);

// The file the program opens for writing first, named in a system call;
// the tracer counts stops from there.
inline constexpr const char* traced_file = "mql.txt";

// Runs the program traced, never inside QUENTORA_E2E_WRAPPER (the tracer
// counts the program's own system calls), and sends `signal` when it
// stands at its `stop`-th system-call stop (entries and exits both count;
// 0 is just before the first opening of the traced file). `reached` is false when the
// program ended before that stop.
struct TracedRun {
    bool traced = false;   // the tracer could follow the program
    bool reached = false;  // the signal was sent
    Outcome outcome;
};
TracedRun run_signalled_at(const Launch& launch, int stop, int signal);
// The same, with `act` run at that stop while the program stands still.
TracedRun run_traced_at(const Launch& launch, int stop, const std::function<void()>& act);

// A run in the end-to-end tests' fresh directory (`dir_`, inside `root_`,
// which also holds the typed input).
class AnnouncementRunTest : public e2e::E2eTest {
protected:
    // The directory is made by start_in_a_fresh_directory, once the
    // fixture knows the test can run.
    void SetUp() override {}
    // `input`: what standard input types.
    void start_in_a_fresh_directory(const std::string& input);
    fs::path mql() const { return dir_ / "mql.txt"; }

    Launch launch_;
};

// The user and group the tests take on to be someone other than root.
inline constexpr uid_t nobody = 65534;
bool become_nobody();

}  // namespace announcement_e2e
