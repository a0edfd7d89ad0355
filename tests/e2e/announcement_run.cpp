#include "announcement_run.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <sstream>

namespace announcement_e2e {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

bool become_nobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

namespace {

sock_filter statement(std::uint16_t code, std::uint32_t k) { return BPF_STMT(code, k); }
sock_filter jump(std::uint16_t code, std::uint32_t k, std::uint8_t jt, std::uint8_t jf) {
    return BPF_JUMP(code, k, jt, jf);
}

std::uint16_t comparison(Injection::Compare compare) {
    switch (compare) {
        case Injection::equal: return BPF_JMP | BPF_JEQ | BPF_K;
        case Injection::at_least: return BPF_JMP | BPF_JGE | BPF_K;
        default: return BPF_JMP | BPF_JSET | BPF_K;
    }
}

constexpr std::uint32_t allow = SECCOMP_RET_ALLOW;

// Where a tool named by its bare name is found on the PATH; the name
// itself when it is nowhere (the exec then fails with 127).
std::string on_the_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return name;
}

// The launcher's command for a run; `wrapped`: inside QUENTORA_E2E_WRAPPER
// when the program is the one under test.
e2e::Command command_of(const Launch& launch, bool wrapped) {
    e2e::Command c;
    c.program = launch.program.string();
    c.cwd = launch.dir.string();
    c.before_exec = launch.prepare;
    c.wrapped = wrapped;
    if (!launch.under.empty()) {
        // The tool follows the program itself, never inside the wrapper.
        c.program = on_the_path(launch.under.front());
        c.args.assign(launch.under.begin() + 1, launch.under.end());
        c.args.push_back(launch.program.string());
        // A sanitizer build's leak check cannot run under a tracer.
        c.env.push_back("ASAN_OPTIONS=detect_leaks=0");
        c.wrapped = false;
    }
    return c;
}

// The child side of a run: its standard handles, its own session, then the
// launcher (its directory, what it is to suffer, the program).
[[noreturn]] void start_child(const Launch& launch, const e2e::ExecImage& image, int out) {
    // Nothing inherited beyond the standard handles: the program's own
    // descriptors get the same numbers in every run.
    const int fds[3] = {e2e::open_stdin(launch.input.string()), out,
                        ::open("/dev/null", O_WRONLY | O_CLOEXEC)};
    if (!e2e::install_stdio(fds)) ::_exit(126);
    ::setsid();
    image.exec();
}

void note_status(Outcome& o, int status) {
    o.exited = WIFEXITED(status);
    if (o.exited) o.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
}

// Reads what the pipe holds now; true at its end.
bool drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return n == 0;
        into.append(buffer, static_cast<std::size_t>(n));
    }
}

// A pipe for standard output whose reading end never blocks.
bool output_pipe(int (&fds)[2]) {
    return ::pipe2(fds, O_CLOEXEC) == 0 && ::fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0;
}

// The path a traced program names at `address`.
std::string path_at(pid_t pid, std::uint64_t address) {
    std::string path;
    for (std::size_t i = 0; i < 4096; i += sizeof(long)) {
        errno = 0;
        const long word = ::ptrace(PTRACE_PEEKDATA, pid, address + i, nullptr);
        if (errno != 0) break;
        const char* bytes = reinterpret_cast<const char*>(&word);
        for (std::size_t b = 0; b < sizeof word; ++b) {
            if (bytes[b] == '\0') return path;
            path += bytes[b];
        }
    }
    return path;
}

// Whether this system call, stopped at by the filter, opens the traced file.
bool opens_traced_file(pid_t pid, const __ptrace_syscall_info& info) {
    const std::string suffix = std::string("/") + traced_file;
    std::uint64_t address = 0;
    if (info.seccomp.nr == SYS_openat) address = info.seccomp.args[1];
#ifdef SYS_open
    else if (info.seccomp.nr == SYS_open) address = info.seccomp.args[0];
#endif
    if (address == 0) return false;
    const std::string path = path_at(pid, address);
    return path == traced_file || path.ends_with(suffix);
}

// In the child: every opening stops for the tracer, nothing else does.
bool stop_at_openings() {
    std::vector<sock_filter> f;
    f.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
#ifdef SYS_open
    f.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 2, 0));
#endif
    f.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0));
    f.push_back(statement(BPF_RET | BPF_K, allow));
    f.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

// Both kinds of traced run; `traced`, when given, learns the program's pid.
TracedRun run_traced(const Launch& launch, int stop, const std::function<void()>& act,
                     pid_t* traced);

bool inject(const Injection& injection) {
    std::vector<sock_filter> f;
    f.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    const std::size_t n = injection.calls.size();
    for (std::size_t i = 0; i < n; ++i)
        f.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(injection.calls[i]),
                         static_cast<std::uint8_t>(n - i), 0));
    f.push_back(statement(BPF_RET | BPF_K, allow));
    if (injection.compare != Injection::any) {
        // The low half of the argument: every value compared here fits.
        f.push_back(statement(BPF_LD | BPF_W | BPF_ABS,
                              offsetof(seccomp_data, args) + 8 * injection.arg));
        f.push_back(jump(comparison(injection.compare),
                         static_cast<std::uint32_t>(injection.value), 0, 1));
    }
    f.push_back(statement(BPF_RET | BPF_K,
                          SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(injection.err)));
    f.push_back(statement(BPF_RET | BPF_K, allow));
    sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

Outcome run(const Launch& launch) {
    Outcome o;
    int pipe_fds[2];
    if (!output_pipe(pipe_fds)) return o;
    const e2e::ExecImage image(command_of(launch, launch.wrapped));
    const pid_t pid = ::fork();
    if (pid == 0) start_child(launch, image, pipe_fds[1]);
    ::close(pipe_fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pollfd p{pipe_fds[0], POLLIN, 0};
    // Standard output is read as it comes, so no write of the child waits on it.
    while (std::chrono::steady_clock::now() < deadline && ::poll(&p, 1, 100) >= 0)
        if (p.revents != 0 && drain(pipe_fds[0], o.out)) break;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            o.timed_out = true;
            ::kill(pid, SIGKILL);
        }
        ::usleep(10000);
    }
    ::close(pipe_fds[0]);
    note_status(o, status);
    return o;
}

TracedRun run_signalled_at(const Launch& launch, int stop, int signal) {
    pid_t traced = 0;
    return run_traced(launch, stop, [&] { ::kill(traced, signal); }, &traced);
}

TracedRun run_traced_at(const Launch& launch, int stop, const std::function<void()>& act) {
    return run_traced(launch, stop, act, nullptr);
}

TracedRun run_traced(const Launch& launch, int stop, const std::function<void()>& act,
                     pid_t* traced) {
    TracedRun r;
    int pipe_fds[2];
    if (!output_pipe(pipe_fds)) return r;
    e2e::Command command = command_of(launch, false);
    // A sanitizer build's leak check cannot run under a tracer.
    command.env.push_back("ASAN_OPTIONS=detect_leaks=0");
    const e2e::ExecImage image(command);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || !stop_at_openings()) ::_exit(125);
        ::raise(SIGSTOP);
        start_child(launch, image, pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    if (traced != nullptr) *traced = pid;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.traced = WIFSTOPPED(status) &&
               ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                        PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL |
                            PTRACE_O_TRACEEXEC) == 0;
    int seen = -1;  // stops since the traced file was opened; -1 before
    int deliver = 0;
    // Up to the opening of the file the program runs on but for its openings.
    const auto resume = [&] {
        return ::ptrace(seen < 0 ? PTRACE_CONT : PTRACE_SYSCALL, pid, nullptr, deliver) == 0;
    };
    while (r.traced && resume()) {
        deliver = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) break;
        const int event = status >> 16;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80) && event != PTRACE_EVENT_SECCOMP) {
            // A signal for the program goes on to it; the exec stop does not.
            if (event == 0) deliver = WSTOPSIG(status);
            continue;
        }
        if (seen < 0) {
            __ptrace_syscall_info info{};
            ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info);
            if (info.op == PTRACE_SYSCALL_INFO_SECCOMP && opens_traced_file(pid, info)) seen = 0;
        }
        if (seen >= 0 && seen++ == stop) {
            act();
            r.reached = true;
        }
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) ::waitpid(pid, &status, 0);
    drain(pipe_fds[0], r.outcome.out);
    ::close(pipe_fds[0]);
    note_status(r.outcome, status);
    if (r.outcome.exited && r.outcome.code == 125) r.traced = false;
    return r;
}

void AnnouncementRunTest::start_in_a_fresh_directory(const std::string& input) {
    make_fresh_directory();
    launch_.dir = dir_;
    launch_.input = root_ / "stdin.bin";
    write_file(launch_.input, input);
}

}  // namespace announcement_e2e
