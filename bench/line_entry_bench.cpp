// Measures quentora against what a user would otherwise type a line into,
// all in a pseudo-terminal of 80x25, in interleaved rounds, and prints the
// median of each figure and its ratio to the reference beside it:
// bash's readline prompt (`read -e`) for line editing, and for start-up
// also dash, a floor program (static, no C library) that writes the same
// first screen in one write, and the same with the C library.
//
//   line_entry_bench QUENTORA [RUNS] [NAME=OTHER_QUENTORA ...]
//
// Further quentora builds (a static one, an older one) get a column each.
// Counts come from the kernel (/proc: bytes and write calls, CPU time in
// ns from schedstat, peak resident memory) and from callgrind (user
// instructions per key), never from the program itself.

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

// ---- kernel counters ----

struct Counters {
    long write_calls = 0;
    long bytes_written = 0;
    double cpu_ms = 0;  // user and system, from the scheduler's ns count
    long switches = 0;
    long peak_kib = 0;
    long rss_kib = 0;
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
    c.rss_kib = field(status, "VmRSS:");
    c.cpu_ms = std::atof(slurp(dir + "schedstat").c_str()) / 1e6;
    return c;
}

// ---- a program in a pseudo-terminal ----

class Session {
public:
    explicit Session(const std::vector<std::string>& argv) {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        // The child waits at the door until the clock runs: start-up is
        // from the exec on, not the making of the pseudo-terminal.
        int door[2];
        if (pipe(door) != 0) std::exit(1);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("INPUTRC", "/dev/null", 1);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            close(door[1]);
            char go;
            if (read(door[0], &go, 1) != 1) _exit(127);
            close(door[0]);
            execv(args[0], args.data());
            _exit(127);
        }
        close(door[0]);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        usleep(5'000);  // the child is at the door
        start_ = Clock::now();
        if (write(door[1], "g", 1) != 1) std::exit(1);
        close(door[1]);
    }
    ~Session() {
        if (pid_ > 0) kill(pid_, SIGKILL);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        close(master_);
    }

    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }
    double startup_ms() const { return std::chrono::duration<double, std::milli>(last_byte_ - start_).count(); }

    // Reads until `done` holds for the output and then `quiet_ms` pass
    // silently, writing `input` meanwhile as the terminal takes it.
    void read_until(const std::function<bool(const std::string&)>& done, int quiet_ms = 40,
                    std::string_view input = {}, int limit_s = 60) {
        const auto deadline = Clock::now() + std::chrono::seconds(limit_s);
        bool met = done(output_);
        while (Clock::now() < deadline) {
            pollfd p{master_, static_cast<short>(POLLIN | (input.empty() ? 0 : POLLOUT)), 0};
            if (poll(&p, 1, met && input.empty() ? quiet_ms : 100) <= 0) {
                if (met && input.empty()) return;
                continue;
            }
            if ((p.revents & POLLOUT) && !input.empty()) {
                const ssize_t n = write(master_, input.data(), std::min<std::size_t>(input.size(), 4096));
                if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
            }
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            char buf[65536];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) {
                if (n < 0 && errno == EAGAIN) continue;
                return;
            }
            last_byte_ = Clock::now();
            output_.append(buf, static_cast<std::size_t>(n));
            met = done(output_);
        }
        std::fprintf(stderr, "bench: timed out waiting for output; the last bytes were: %s\n",
                     output_.substr(output_.size() - std::min<std::size_t>(output_.size(), 200)).c_str());
        std::exit(1);
    }
    // Sends keys and waits for the answer to go quiet.
    void type(const std::string& keys, int quiet_ms = 40) {
        const std::size_t before = output_.size();
        read_until([before](const std::string& out) { return out.size() > before; }, quiet_ms, keys);
    }
    // Sends a paste and waits until the program has taken all of it and
    // has gone quiet and idle.
    void paste(const std::string& bytes) {
        read_until([](const std::string&) { return true; }, 100, bytes);
        for (double cpu = -1; cpu != counters(pid_).cpu_ms;) {
            cpu = counters(pid_).cpu_ms;
            read_until([](const std::string&) { return true; }, 100);
        }
    }
    // Waits for the program to end by itself.
    void wait_end() {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            read_until([](const std::string&) { return true; }, 50);
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
        }
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
    Clock::time_point start_;
    Clock::time_point last_byte_;
};

// ---- the subjects ----

enum class Kind { quentora, readline, dash, floor };

struct Subject {
    std::string name;
    Kind kind;
    std::vector<std::string> argv;
    std::function<bool(const std::string&)> ready;  // the first screen is complete
};

using Figures = std::map<std::string, double>;

bool has_prompt(const std::string& out) { return out.find("1:") != std::string::npos; }

std::string printable(std::size_t size) {
    std::string s(size, 'a');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

constexpr int typed_chars = 20;

// Start-up, and the screen it draws.
void measure_startup(const Subject& s, Figures& out) {
    Session session(s.argv);
    session.read_until(s.ready);
    out["start-up ms"] = session.startup_ms();
    if (s.kind != Kind::quentora) return;
    const Counters c = counters(session.pid());
    out["entry screen bytes"] = double(c.bytes_written);
    out["entry screen writes"] = double(c.write_calls);
}

// Typing at the end of a line and inside it, then the idle wait.
void measure_typing(const Subject& s, Figures& out) {
    Session session(s.argv);
    session.read_until(s.ready);
    Counters before = counters(session.pid());
    for (int i = 0; i < typed_chars; ++i) session.type("x");
    Counters after = counters(session.pid());
    out["bytes per char at end"] = double(after.bytes_written - before.bytes_written) / typed_chars;
    out["writes per char at end"] = double(after.write_calls - before.write_calls) / typed_chars;

    session.type("\x15");  // both: erase the line (readline's unix-line-discard, quentora's Ctrl-U)
    session.type("abcdefghij");
    session.type(s.kind == Kind::quentora ? "\x1b[H\x1b[2~" : "\x1b[H");  // Home (and Ins: readline always inserts)
    before = counters(session.pid());
    for (int i = 0; i < typed_chars; ++i) session.type("y");
    after = counters(session.pid());
    out["bytes per char inserted"] = double(after.bytes_written - before.bytes_written) / typed_chars;

    before = counters(session.pid());
    usleep(2'000'000);
    after = counters(session.pid());
    out["CPU ms in 2 s wait"] = after.cpu_ms - before.cpu_ms;
    out["wake-ups in 2 s wait"] = double(after.switches - before.switches);
    out["peak RSS KiB"] = double(after.peak_kib);
}

// Typing along the bottom row: every row filled makes the screen scroll.
// The keys that cost more than one byte are the ones that scroll.
void measure_scroll(const Subject& s, Figures& out) {
    std::vector<std::string> argv = s.argv;
    if (s.kind == Kind::readline) argv.back() = "for i in $(seq 30); do echo; done; " + argv.back();
    Session session(argv);
    session.read_until(s.ready);
    if (s.kind == Kind::quentora)
        for (int line = 0; line < 5; ++line) session.paste(std::string(255, char('a' + line)) + "\r");
    std::vector<double> scrolling;
    for (int i = 0; i < 200; ++i) {
        const long before = counters(session.pid()).bytes_written;
        session.type("z", 10);
        const double bytes = double(counters(session.pid()).bytes_written - before);
        if (bytes > 1) scrolling.push_back(bytes);
    }
    if (scrolling.empty()) return;
    std::sort(scrolling.begin(), scrolling.end());
    out["bytes per scrolled row"] = scrolling[scrolling.size() / 2];
}

// A paste into the first prompt: what it costs and what it leaves behind.
void measure_paste(const Subject& s, std::size_t size, Figures& out) {
    Session session(s.argv);
    session.read_until(s.ready);
    usleep(100'000);
    const Counters before = counters(session.pid());
    session.paste(printable(size));
    const Counters after = counters(session.pid());
    const std::string label = size >= 1'000'000 ? "1 MB" : size >= 100'000 ? "100 KB" : "1 KB";
    out["paste " + label + ": CPU ms"] = after.cpu_ms - before.cpu_ms;
    out["paste " + label + ": bytes sent"] = double(after.bytes_written - before.bytes_written);
    out["paste " + label + ": peak RSS over idle %"] =
        100.0 * double(after.peak_kib - before.rss_kib) / double(before.rss_kib);
}

// User instructions per key typed at the end of a line, from callgrind:
// the difference between a run with few keys and one with many.
double instructions(const Subject& s, int keys) {
    const std::string file = "/tmp/quentora-bench-callgrind." + std::to_string(getpid());
    std::vector<std::string> argv = {"/usr/bin/valgrind", "--tool=callgrind", "-q",
                                     "--callgrind-out-file=" + file};
    argv.insert(argv.end(), s.argv.begin(), s.argv.end());
    {
        Session session(argv);
        session.read_until(s.ready, 200);
        for (int i = 0; i < keys; ++i) session.type("x", 20);
        session.type(s.kind == Kind::quentora ? "\x03" : "\r");
        if (s.kind == Kind::quentora) session.type(" ");  // the key the break waits for
        session.wait_end();
    }
    const std::string text = slurp(file);
    std::remove(file.c_str());
    return double(field(text, "\nsummary: "));
}

double instructions_per_key(const Subject& s) {
    constexpr int few = 10, many = 60;
    return (instructions(s, many) - instructions(s, few)) / (many - few);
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
    std::filesystem::remove_all(dir);
    return calls;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

#ifdef QUENTORA_FLOOR_PROGRAM
// The bytes quentora's first screen is drawn with, for the floor to write.
std::string first_screen(const Subject& quentora) {
    Session session(quentora.argv);
    session.read_until(quentora.ready);
    return session.output();
}
#endif

std::vector<Subject> subjects(int argc, char** argv) {
    std::vector<Subject> list;
    const auto add_quentora = [&](const std::string& name, const std::string& path) {
        list.push_back({name, Kind::quentora, {std::filesystem::absolute(path).string()}, has_prompt});
    };
    add_quentora("quentora", argv[1]);
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        add_quentora(eq == std::string::npos ? arg : arg.substr(0, eq),
                     eq == std::string::npos ? arg : arg.substr(eq + 1));
    }
    const auto prompt = [](const std::string& out) { return out.find("> ") != std::string::npos; };
    list.push_back({"readline", Kind::readline,
                    {"/bin/bash", "--norc", "--noprofile", "-c", "read -e -p '> ' x"}, prompt});
    if (access("/bin/dash", X_OK) == 0)
        list.push_back({"dash", Kind::dash, {"/bin/dash", "-c", "printf '> '; read x"}, prompt});
#ifdef QUENTORA_FLOOR_PROGRAM
    const std::string screen = first_screen(list.front());
    const auto whole_screen = [size = screen.size()](const std::string& out) { return out.size() >= size; };
    list.push_back({"libc floor", Kind::floor, {QUENTORA_LIBC_FLOOR_PROGRAM, screen}, whole_screen});
    list.push_back({"floor", Kind::floor, {QUENTORA_FLOOR_PROGRAM, screen}, whole_screen});
#endif
    return list;
}

// Which figures a subject has, and which subject a ratio is taken against.
bool applies(Kind kind, const std::string& figure) {
    if (kind == Kind::quentora) return true;
    if (figure == "start-up ms") return true;
    if (kind != Kind::readline) return false;
    return figure.find("1 MB") == std::string::npos && figure.find("screen") == std::string::npos &&
           figure.find("redirected") == std::string::npos;
}

std::string reference_for(const std::string& figure) {
    return figure == "start-up ms" ? "floor" : "readline";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s QUENTORA [RUNS] [NAME=OTHER_QUENTORA ...]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const std::vector<Subject> all = subjects(argc, argv);

    std::map<std::string, std::map<std::string, std::vector<double>>> values;
    const auto note = [&](const Subject& s, const Figures& figures) {
        for (const auto& [name, value] : figures)
            if (applies(s.kind, name)) values[name][s.name].push_back(value);
    };
    for (int run = 0; run < runs; ++run) {
        for (const Subject& s : all) {
            std::fprintf(stderr, "bench: round %d of %d, %s\n", run + 1, runs, s.name.c_str());
            Figures f;
            measure_startup(s, f);
            if (s.kind == Kind::quentora || s.kind == Kind::readline) {
                measure_typing(s, f);
                measure_scroll(s, f);
                measure_paste(s, 1'000, f);
                measure_paste(s, 100'000, f);
                if (s.kind == Kind::quentora) measure_paste(s, 1'000'000, f);
            }
            note(s, f);
        }
    }
    // Deterministic counts: one round is enough.
    const bool callgrind = access("/usr/bin/valgrind", X_OK) == 0;
    if (!callgrind) std::fprintf(stderr, "bench: no valgrind, so no instruction counts\n");
    for (const Subject& s : all) {
        if (s.kind != Kind::quentora && s.kind != Kind::readline) continue;
        Figures f;
        if (callgrind) f["user instructions per key at end"] = instructions_per_key(s);
        if (s.kind == Kind::quentora) f["redirected run write calls"] = redirected_write_calls(s.argv[0]);
        note(s, f);
    }

    std::printf("median of %d interleaved runs, %ld cores; ratios: each quentora over readline "
                "(start-up: over the floor)\n", runs, sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-38s", "figure");
    for (const Subject& s : all) std::printf(" %10s", s.name.c_str());
    for (const Subject& s : all)
        if (s.kind == Kind::quentora) std::printf(" %10s", ("/" + s.name).c_str());
    std::printf("\n");
    for (const auto& [figure, by_subject] : values) {
        std::printf("%-38s", figure.c_str());
        for (const Subject& s : all) {
            const auto found = by_subject.find(s.name);
            if (found == by_subject.end()) std::printf(" %10s", "");
            else std::printf(" %10.2f", median(found->second));
        }
        const auto ref = by_subject.find(reference_for(figure));
        for (const Subject& s : all) {
            if (s.kind != Kind::quentora) continue;
            const auto q = by_subject.find(s.name);
            if (q != by_subject.end() && ref != by_subject.end() && median(ref->second) != 0)
                std::printf(" %10.3f", median(q->second) / median(ref->second));
        }
        std::printf("\n");
    }
    return 0;
}
