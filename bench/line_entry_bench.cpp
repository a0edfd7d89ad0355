// Measures quentora against the readline prompt a user would otherwise type
// a line into (bash's `read -e`), both in a pseudo-terminal of 80x25, and
// prints the median of each figure over the runs and the ratio between them.
//
//   line_entry_bench QUENTORA [RUNS]
//
// Figures come from the kernel's own counters in /proc (bytes and write
// calls of the process, CPU ticks, context switches, peak resident memory),
// never from the program itself.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// ---- /proc counters ----

struct Counters {
    long write_calls = 0;
    long bytes_written = 0;
    long cpu_ticks = 0;
    long switches = 0;
    long peak_kib = 0;
};

long field(const std::string& text, const std::string& name) {
    const auto at = text.find(name);
    return at == std::string::npos ? 0 : std::atol(text.c_str() + at + name.size());
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Counters counters(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/";
    Counters c;
    const std::string io = slurp(dir + "io");
    c.write_calls = field(io, "syscw: ");
    c.bytes_written = field(io, "wchar: ");
    const std::string status = slurp(dir + "status");
    c.switches = field(status, "voluntary_ctxt_switches:\t") +
                 field(status, "nonvoluntary_ctxt_switches:\t");
    c.peak_kib = field(status, "VmHWM:");
    // utime and stime are fields 14 and 15, after the parenthesised name.
    const std::string stat = slurp(dir + "stat");
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) rest >> skip;
    long utime = 0, stime = 0;
    rest >> utime >> stime;
    c.cpu_ticks = utime + stime;
    return c;
}

// ---- a program in a pseudo-terminal ----

class Session {
public:
    explicit Session(const std::vector<std::string>& argv) {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        start_ = Clock::now();
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("INPUTRC", "/dev/null", 1);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~Session() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(master_);
    }

    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }
    Clock::time_point start() const { return start_; }
    Clock::time_point last_byte() const { return last_byte_; }

    // Reads until `done` holds for the output and then `quiet_ms` pass silently.
    void read_until(const std::function<bool(const std::string&)>& done, int quiet_ms = 40) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        bool met = false;
        while (Clock::now() < deadline) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, met ? quiet_ms : 100) <= 0) {
                if (met) return;
                continue;
            }
            char buf[4096];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return;
            last_byte_ = Clock::now();
            output_.append(buf, static_cast<std::size_t>(n));
            met = done(output_);
        }
        std::fprintf(stderr, "bench: timed out waiting for output\n");
        std::exit(1);
    }
    // Sends keys and waits for the answer to go quiet.
    void type(const std::string& keys) {
        const std::size_t before = output_.size();
        if (write(master_, keys.data(), keys.size()) < 0) std::exit(1);
        read_until([before](const std::string& out) { return out.size() > before; });
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
    Clock::time_point start_;
    Clock::time_point last_byte_;
};

// ---- the two subjects ----

struct Subject {
    std::string name;
    std::vector<std::string> argv;
    std::function<bool(const std::string&)> ready;  // the first screen is complete
    std::string insert_prefix;                      // from the end of a line to insert mode at its start
};

struct Sample {
    std::map<std::string, double> figures;
};

constexpr int typed_chars = 20;

Sample measure(const Subject& s) {
    Sample out;
    Session session(s.argv);
    session.read_until(s.ready);
    out.figures["start-up ms"] =
        std::chrono::duration<double, std::milli>(session.last_byte() - session.start()).count();
    if (s.name == "quentora")
        out.figures["entry screen bytes"] = double(counters(session.pid()).bytes_written);

    Counters before = counters(session.pid());
    for (int i = 0; i < typed_chars; ++i) session.type("x");
    Counters after = counters(session.pid());
    out.figures["bytes per char at end"] =
        double(after.bytes_written - before.bytes_written) / typed_chars;
    out.figures["writes per char at end"] =
        double(after.write_calls - before.write_calls) / typed_chars;

    session.type("\x15");  // both: erase the line (readline's unix-line-discard, quentora's Ctrl-U)
    session.type("abcdefghij");
    session.type(s.insert_prefix);
    before = counters(session.pid());
    for (int i = 0; i < typed_chars; ++i) session.type("y");
    after = counters(session.pid());
    out.figures["bytes per char inserted"] =
        double(after.bytes_written - before.bytes_written) / typed_chars;

    before = counters(session.pid());
    usleep(2'000'000);
    after = counters(session.pid());
    out.figures["CPU ms in 2 s wait"] = double(after.cpu_ticks - before.cpu_ticks) * 1000.0 /
                                        double(sysconf(_SC_CLK_TCK));
    out.figures["wake-ups in 2 s wait"] = double(after.switches - before.switches);
    out.figures["peak RSS KiB"] = double(after.peak_kib);
    return out;
}

// Write calls of a run with both standard handles redirected, read at the
// exit stop so the process's counters are still there.
double redirected_write_calls(const std::string& program) {
    char in_path[] = "/tmp/quentora-bench-inXXXXXX";
    const int in = mkstemp(in_path);
    std::string input;
    for (int line = 0; line < 10; ++line) input += std::string(255, char('a' + line)) + "\r";
    if (write(in, input.data(), input.size()) < 0) std::exit(1);
    lseek(in, 0, SEEK_SET);
    char dir[] = "/tmp/quentora-bench-dirXXXXXX";
    if (!mkdtemp(dir)) std::exit(1);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        const int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        if (chdir(dir) != 0) _exit(127);
        setsid();  // no controlling terminal: nothing is drawn anywhere
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);  // stopped at exec
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT);
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    double calls = -1;
    while (waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            calls = double(counters(pid).write_calls);
        ptrace(PTRACE_CONT, pid, nullptr, WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP
                                                 ? reinterpret_cast<void*>(long(WSTOPSIG(status)))
                                                 : nullptr);
    }
    close(in);
    unlink(in_path);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return calls;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s QUENTORA [RUNS]\n", argv[0]);
        return 2;
    }
    // Absolute: the redirected run starts it from a directory of its own.
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;

    const std::vector<Subject> subjects = {
        {"quentora", {program},
         [](const std::string& out) { return out.find("1:") != std::string::npos; },
         "\x1b[H\x1b[2~"},  // Home, then Ins
        {"readline", {"/bin/bash", "--norc", "--noprofile", "-c", "read -e -p '> ' x"},
         [](const std::string& out) { return out.find("> ") != std::string::npos; },
         "\x1b[H"},  // Home; readline always inserts
    };

    std::map<std::string, std::map<std::string, std::vector<double>>> all;
    for (int run = 0; run < runs; ++run)
        for (const Subject& s : subjects)
            for (const auto& [name, value] : measure(s).figures) all[s.name][name].push_back(value);

    std::printf("%-26s %12s %12s %8s   (median of %d runs, %ld cores)\n", "figure", "quentora",
                "readline", "ratio", runs, sysconf(_SC_NPROCESSORS_ONLN));
    for (const auto& [name, values] : all["quentora"]) {
        const double q = median(values);
        const auto& other = all["readline"][name];
        if (other.empty()) {
            std::printf("%-26s %12.2f\n", name.c_str(), q);
            continue;
        }
        const double b = median(other);
        std::printf("%-26s %12.2f %12.2f %8s\n", name.c_str(), q, b,
                    b > 0 ? std::to_string(q / b).substr(0, 5).c_str() : "-");
    }
    std::vector<double> calls;
    for (int run = 0; run < runs; ++run) calls.push_back(redirected_write_calls(program));
    if (median(calls) < 0) {
        std::fprintf(stderr, "bench: the redirected run of %s did not reach its end\n", program.c_str());
        return 1;
    }
    std::printf("%-26s %12.2f\n", "redirected run write calls", median(calls));
    return 0;
}
