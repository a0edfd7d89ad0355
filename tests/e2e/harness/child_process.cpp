/*
 * Turns a Command into a running child and its end into an ExitStatus. ExecImage settles arguments
 * and environment before the fork; the child then arranges its descriptors, resets its signals and
 * calls exec, while the parent polls until the child ends or the deadline passes. Setup failures
 * in the child can only be told by exit codes, 124 to 127, which reach the test like a status of
 * the program itself.
 */
#include "harness/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace e2e {

// The timeout is tested first, because such a status keeps code 0 and would otherwise print as a
// normal exit.
std::ostream& operator<<(std::ostream& os, const ExitStatus& s) {
    if (s.timed_out) return os << "still running at the deadline";
    if (s.signalled) return os << "killed by signal " << s.signal;
    return os << "exit status " << s.code;
}

ExitStatus exit_status_from_wait(int wstatus) {
    ExitStatus s;
    if (WIFSIGNALED(wstatus)) {
        s.signalled = true;
        s.signal = WTERMSIG(wstatus);
    } else {
        s.code = WEXITSTATUS(wstatus);
    }
    return s;
}

// The script travels as a single argument, so it needs no extra quoting.
Command shell_command(const std::string& script) {
    Command c;
    c.program = "/bin/sh";
    c.args = {"-c", script};
    return c;
}

namespace {

std::string getenv_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

// An entry without '=' gives npos and so comes back whole, which lets a bare "NAME" match the
// variable it removes.
std::string env_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::string program_under_test() { return getenv_or("QUENTORA_E2E_PROGRAM", QUENTORA_BINARY); }

std::string program_command_line() {
    std::string line;
    if (const char* wrapper = std::getenv("QUENTORA_E2E_WRAPPER")) line = std::string(wrapper) + " ";
    // The wrapper stays unquoted so that the shell splits it into words, while the quotes hold a
    // program path with blanks together.
    return line + "'" + program_under_test() + "'";
}

ExecImage::ExecImage(const Command& command)
    : cwd_(command.cwd), before_exec_(command.before_exec) {
    // QUENTORA_E2E_WRAPPER (e.g. "/usr/bin/valgrind -q --error-exitcode=99")
    // runs the program under test inside another program.
    if (const char* wrapper = std::getenv("QUENTORA_E2E_WRAPPER");
        wrapper && command.wrapped && command.program == program_under_test()) {
        std::istringstream words(wrapper);
        for (std::string word; words >> word;) args_.push_back(word);
    }
    args_.push_back(command.program);
    args_.insert(args_.end(), command.args.begin(), command.args.end());
    // The environment is built from nothing, so the tester's own locale or NO87 cannot change a
    // result.
    env_ = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
            "PATH=" + getenv_or("PATH", "/usr/bin:/bin"), "HOME=" + getenv_or("HOME", "/")};
    for (const std::string& extra : command.env) {
        // Removing first keeps names unique: "TERM=dumb" replaces the default entry, and plain
        // "TERM" only removes it.
        std::erase_if(env_, [&](const std::string& e) { return env_name(e) == env_name(extra); });
        if (extra.find('=') != std::string::npos) env_.push_back(extra);
    }
    // The pointers lead into the strings of args_ and env_, so they are taken once both vectors
    // are complete; a later push_back could move the strings and leave them dangling.
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    for (std::string& e : env_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
}

void ExecImage::exec() const {
    if (!cwd_.empty() && chdir(cwd_.c_str()) != 0) _exit(126);
    // Blocked and ignored signals survive exec, so without this reset the program would inherit
    // those of the test process.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD})
        signal(sig, SIG_DFL);
    if (before_exec_ && !before_exec_()) _exit(124);
    execve(argv_[0], argv_.data(), envp_.data());
    _exit(127);
}

int open_stdin(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int open_stdout(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// With fds {1, 0, 5}, a direct dup2(1, 0) would overwrite descriptor 0 before it was copied to 1.
// The copies made by dup2 lack close-on-exec, so 0 to 2 outlive the exec.
bool install_stdio(const int (&fds)[3]) {
    // Move them all above 2 first, so no dup2 closes one still to be used.
    int high[3];
    for (int i = 0; i < 3; ++i) {
        if (fds[i] < 0) return false;
        high[i] = fcntl(fds[i], F_DUPFD_CLOEXEC, 3);
        if (high[i] < 0) return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (dup2(high[i], i) < 0) return false;
    }
    close_range(3, ~0U, 0);  // nothing else of the test process leaks in
    return true;
}

ExitStatus run_plain(const Command& command, std::chrono::milliseconds timeout) {
    const ExecImage image(command);
    const std::string in = command.stdin_path.value_or("/dev/null");
    const std::string out = command.stdout_path.value_or("/dev/null");
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        // Opened before exec changes to command.cwd, so relative redirection paths belong to the
        // test's directory.
        const int fds[3] = {open_stdin(in), open_stdout(out),
                            open("/dev/null", O_WRONLY | O_CLOEXEC)};
        if (!install_stdio(fds)) _exit(125);
        image.exec();
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie stays behind.
            waitpid(pid, &wstatus, 0);
            return ExitStatus{.timed_out = true};
        }
        std::this_thread::sleep_for(5ms);
    }
    return exit_status_from_wait(wstatus);
}

}  // namespace e2e
