// Measures quentora against what a user would otherwise type a line into,
// all in a pseudo-terminal of 80x25, in interleaved rounds, and prints the
// median of each figure and its ratio to the reference beside it:
// bash's readline prompt (`read -e`) and linenoise's example program for
// line editing, and for start-up also dash, a floor program (static, no C
// library) that writes the same first screen in one write, and the same
// with the C library, and QUENTORA itself answering --version: the floor
// under its own start-up. linenoise is built here from Debian's redis source
// package (deps/linenoise, with its own Makefile) when apt can fetch it.
//
//   line_entry_bench QUENTORA [RUNS] [NAME=OTHER_QUENTORA ...]
//
// Further quentora builds (a static one, an older one) get a column each;
// a build named "static" is the one the static start-up target is for.
// Counts come from the kernel (/proc: bytes and write calls, CPU time in
// ns from schedstat, peak resident memory), from strace (system calls per
// key) and from callgrind (user instructions), never from the program
// itself. The targets the figures are held against are printed last.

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

#include "harness/child_process.h"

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

struct Place {
    int rows = 25;
    const char* lang = "C.UTF-8";
    std::string dir;  // working directory, when it matters
};

// Every run of a subject, in a pseudo-terminal or not, is started as the
// end-to-end tests start a program, but never inside QUENTORA_E2E_WRAPPER:
// the figures are the subject's own.
e2e::Command subject_command(const std::vector<std::string>& argv, const Place& place) {
    e2e::Command command;
    command.program = argv[0];
    command.args.assign(argv.begin() + 1, argv.end());
    // LANG alone chooses the locale (LC_ALL unset), and readline reads no
    // one's key bindings.
    command.env = {std::string("LANG=") + place.lang, "LC_ALL", "INPUTRC=/dev/null"};
    command.cwd = place.dir;
    command.wrapped = false;
    return command;
}

class Session {
public:
    explicit Session(const std::vector<std::string>& argv, const Place& place = {}) {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = static_cast<unsigned short>(place.rows);
        // The child waits at the door until the clock runs: start-up is
        // from the exec on, not the making of the pseudo-terminal.
        int door[2];
        if (pipe(door) != 0) std::exit(1);
        e2e::Command command = subject_command(argv, place);
        command.before_exec = [door] {
            close(door[1]);
            char go;
            const bool opened = read(door[0], &go, 1) == 1;
            close(door[0]);
            return opened;
        };
        const e2e::ExecImage image(command);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) image.exec();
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

enum class Kind { quentora, readline, linenoise, dash, floor };

struct Subject {
    std::string name;
    Kind kind;
    std::vector<std::string> argv;
    std::function<bool(const std::string&)> ready;  // the first screen is complete
    std::string dir;  // where it runs (linenoise's example keeps a history file)
};

bool edits_lines(Kind kind) { return kind == Kind::quentora || kind == Kind::readline || kind == Kind::linenoise; }

// The keys that end each subject's run: quentora's break waits for a key.
std::string ending_keys(Kind kind) {
    switch (kind) {
        case Kind::quentora: return "\x03 ";
        case Kind::linenoise: return "\x03";
        default: return "\r";
    }
}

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
    Session session(s.argv, Place{25, "C.UTF-8", s.dir});
    session.read_until(s.ready);
    out["start-up ms"] = session.startup_ms();
    if (s.kind != Kind::quentora) return;
    const Counters c = counters(session.pid());
    out["entry screen bytes"] = double(c.bytes_written);
    out["entry screen writes"] = double(c.write_calls);
}

// Typing at the end of a line and inside it, then the idle wait.
void measure_typing(const Subject& s, Figures& out) {
    Session session(s.argv, Place{25, "C.UTF-8", s.dir});
    session.read_until(s.ready);
    Counters before = counters(session.pid());
    for (int i = 0; i < typed_chars; ++i) session.type("x");
    Counters after = counters(session.pid());
    out["bytes per char at end"] = double(after.bytes_written - before.bytes_written) / typed_chars;
    out["writes per char at end"] = double(after.write_calls - before.write_calls) / typed_chars;

    session.type("\x15");  // both: erase the line (readline's unix-line-discard, quentora's Ctrl-U)
    session.type("abcdefghij");
    session.type(s.kind == Kind::quentora ? "\x1b[H\x1b[2~" : "\x1b[H");  // Home (and Ins: the others always insert)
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
    Session session(s.argv, Place{25, "C.UTF-8", s.dir});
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

// What a run of keys costs, counted by a tool the subject runs under:
// after the first screen the `setup` keys, then `keys` times `key`, then
// the keys that end the run.
struct KeyRun {
    std::string setup;
    std::string key = "x";
    int rows = 25;
    const char* lang = "C.UTF-8";
    bool paste = false;  // `key` is one paste, its size given by `keys`
};

long counted_run_once(const Subject& s, const KeyRun& run, int keys, bool syscalls) {
    const std::string file = "/tmp/quentora-bench-count." + std::to_string(getpid());
    std::vector<std::string> argv;
    if (syscalls) argv = {"/usr/bin/strace", "-f", "-qq", "-o", file};
    else argv = {"/usr/bin/valgrind", "--tool=callgrind", "-q", "--callgrind-out-file=" + file};
    argv.insert(argv.end(), s.argv.begin(), s.argv.end());
    {
        Session session(argv, Place{run.rows, run.lang, s.dir});
        session.read_until(s.ready, 200);
        if (!run.setup.empty()) session.paste(run.setup);
        if (run.paste) session.paste(printable(static_cast<std::size_t>(keys)));
        else
            for (int i = 0; i < keys; ++i) session.type(run.key, 20);
        for (const char key : ending_keys(s.kind)) session.type(std::string(1, key));
        session.wait_end();
    }
    const std::string text = slurp(file);
    std::remove(file.c_str());
    if (syscalls) return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    return field(text, "\nsummary: ");
}

// A run cut short by the machine's load leaves no count: it is run again.
long counted_run(const Subject& s, const KeyRun& run, int keys, bool syscalls) {
    for (int attempt = 0; attempt < 3; ++attempt)
        if (const long count = counted_run_once(s, run, keys, syscalls); count > 0) return count;
    std::fprintf(stderr, "bench: no count from %s\n", s.name.c_str());
    return -1;
}

// The difference between a run with many keys and one with few, per key.
double per_key(const Subject& s, const KeyRun& run, bool syscalls = false) {
    const int few = run.paste ? 10'000 : 10, many = run.paste ? 110'000 : 60;
    const long a = counted_run(s, run, few, syscalls), b = counted_run(s, run, many, syscalls);
    std::fprintf(stderr, "bench: %s, %d keys: %ld, %d keys: %ld\n", s.name.c_str(), few, a, many, b);
    return a < 0 || b < 0 ? -1 : double(b - a) / (many - few);
}

// User instructions of a whole run that ends at once: by the break, or,
// with standard input a file that ends before the line does, by the failure.
double run_instructions(const Subject& s, bool failure) {
    if (!failure) {
        KeyRun none;
        return double(counted_run(s, none, 0, false));
    }
    char in_path[] = "/tmp/quentora-bench-inXXXXXX";
    const int in = mkstemp(in_path);
    if (write(in, "abc", 3) != 3) std::exit(1);
    close(in);
    char dir[] = "/tmp/quentora-bench-dirXXXXXX";
    if (!mkdtemp(dir)) std::exit(1);
    const std::string file = std::string(dir) + "/callgrind.out";
    // No terminal at all; the output goes to /dev/null.
    e2e::Command command = subject_command(
        {"/usr/bin/valgrind", "--tool=callgrind", "-q", "--callgrind-out-file=" + file, s.argv[0]},
        Place{25, "C.UTF-8", dir});
    command.stdin_path = in_path;
    e2e::run_plain(command, std::chrono::seconds(120));
    const long summary = field(slurp(file), "\nsummary: ");
    const double count = summary > 0 ? double(summary) : -1;
    unlink(in_path);
    std::filesystem::remove_all(dir);
    return count;
}

// Write calls of a run with both standard handles redirected, read at the
// exit stop so the process's counters are still there.
double redirected_write_calls(const std::string& program) {
    char in_path[] = "/tmp/quentora-bench-inXXXXXX";
    const int in = mkstemp(in_path);
    std::string input;
    for (int line = 0; line < 10; ++line) input += std::string(255, char('a' + line)) + "\r";
    if (write(in, input.data(), input.size()) < 0) std::exit(1);
    close(in);
    char dir[] = "/tmp/quentora-bench-dirXXXXXX";
    if (!mkdtemp(dir)) std::exit(1);

    e2e::Command command = subject_command({program}, Place{25, "C.UTF-8", dir});
    // The child makes no write of its own before the exec: the count is the program's.
    command.before_exec = [] { return ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0; };
    const e2e::ExecImage image(command);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal: nothing is drawn anywhere
        const int fds[3] = {e2e::open_stdin(in_path), open("/dev/null", O_WRONLY | O_CLOEXEC),
                            open("/dev/null", O_WRONLY | O_CLOEXEC)};
        if (!e2e::install_stdio(fds)) _exit(125);
        image.exec();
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

// linenoise's example program, built once into a cache directory from the
// redis source package through a private list of Debian's sources (no
// change to the system's apt setup); empty, with the reason said, when that
// cannot be done here.
std::string build_linenoise(std::string& version) {
    const std::string dir = "/tmp/quentora-bench-linenoise";
    const std::string example = dir + "/linenoise/linenoise_example";
    const auto read_version = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("redis_") && name.ends_with(".dsc"))
                version = "redis " + name.substr(6, name.size() - 10);
        }
    };
    if (access(example.c_str(), X_OK) == 0) {
        read_version();
        return example;
    }
    std::filesystem::create_directories(dir + "/lists/partial");
    std::filesystem::create_directories(dir + "/cache/archives/partial");
    std::ofstream(dir + "/sources.list") << "deb-src http://deb.debian.org/debian bookworm main\n";
    const std::string apt = "timeout 300 apt-get -q -o Dir::Etc::SourceList=" + dir +
                            "/sources.list -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists=" + dir +
                            "/lists -o Dir::Cache=" + dir + "/cache -o Debug::NoLocking=1";
    const std::string log = dir + "/build.log";
    const std::string command = "cd " + dir + " && (" + apt + " update && " + apt +
                                " source --download-only redis && rm -rf linenoise redis-*/ &&"
                                " tar xzf redis_*.orig.tar.gz --wildcards '*/deps/linenoise' &&"
                                " mv redis-*/deps/linenoise linenoise && make -C linenoise linenoise_example) > " +
                                log + " 2>&1";
    std::fprintf(stderr, "bench: building linenoise from Debian's redis source package\n");
    if (std::system(command.c_str()) != 0 || access(example.c_str(), X_OK) != 0) {
        std::printf("linenoise: skipped: its source could not be fetched or built here (deb-src of Debian "
                    "bookworm not reachable?); see %s\n", log.c_str());
        return {};
    }
    read_version();
    return example;
}

std::vector<Subject> subjects(int argc, char** argv, std::string& linenoise_version) {
    std::vector<Subject> list;
    const auto add_quentora = [&](const std::string& name, const std::string& path) {
        list.push_back({name, Kind::quentora, {std::filesystem::absolute(path).string()}, has_prompt, {}});
    };
    add_quentora("quentora", argv[1]);
    // The same program answering --version: its start-up with next to no
    // work of its own, the floor under its start-up to the first screen.
    list.push_back({"--version", Kind::floor, {std::filesystem::absolute(argv[1]).string(), "--version"},
                    [](const std::string& out) { return out.find('\n') != std::string::npos; }, {}});
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        add_quentora(eq == std::string::npos ? arg : arg.substr(0, eq),
                     eq == std::string::npos ? arg : arg.substr(eq + 1));
    }
    const auto prompt = [](const std::string& out) { return out.find("> ") != std::string::npos; };
    list.push_back({"readline", Kind::readline,
                    {"/bin/bash", "--norc", "--noprofile", "-c", "read -e -p '> ' x"}, prompt, {}});
    const std::string linenoise = build_linenoise(linenoise_version);
    if (!linenoise.empty())
        list.push_back({"linenoise", Kind::linenoise, {linenoise}, prompt,
                        std::filesystem::path(linenoise).parent_path().string()});
    if (access("/bin/dash", X_OK) == 0)
        list.push_back({"dash", Kind::dash, {"/bin/dash", "-c", "printf '> '; read x"}, prompt, {}});
#ifdef QUENTORA_FLOOR_PROGRAM
    const std::string screen = first_screen(list.front());
    const auto whole_screen = [size = screen.size()](const std::string& out) { return out.size() >= size; };
    list.push_back({"libc floor", Kind::floor, {QUENTORA_LIBC_FLOOR_PROGRAM, screen}, whole_screen, {}});
    list.push_back({"floor", Kind::floor, {QUENTORA_FLOOR_PROGRAM, screen}, whole_screen, {}});
#endif
    return list;
}

// Figure names, as printed.
const std::string at_end = "user instructions per key at end";
const std::string at_end_c = "user instructions per key at end, LANG=C";
const std::string at_end_50 = "user instructions per key at end, 80x50";
const std::string inserted = "user instructions per key before 10";
const std::string overwriting = "user instructions per key over 255";
const std::string pasted = "user instructions per pasted byte";
const std::string calls = "system calls per key at end";
const std::string failure_run = "user instructions of the failure path";
const std::string break_run = "user instructions of the break path";
const std::string scrolled = "bytes per scrolled row";

// Which figures a subject has, and which subject a ratio is taken against.
bool applies(Kind kind, const std::string& figure) {
    if (kind == Kind::quentora) return true;
    if (figure.starts_with("start-up")) return true;
    if (kind != Kind::readline && kind != Kind::linenoise) return false;
    for (const std::string& own : {at_end_50, overwriting, pasted, failure_run, break_run})
        if (figure == own) return false;
    if (kind == Kind::linenoise && (figure == scrolled || figure == at_end_c)) return false;
    return figure.find("1 MB") == std::string::npos && figure.find("screen") == std::string::npos &&
           figure.find("redirected") == std::string::npos;
}

std::string reference_for(const std::string& figure) {
    return figure.starts_with("start-up") ? "floor" : "readline";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s QUENTORA [RUNS] [NAME=OTHER_QUENTORA ...]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const int startup_runs = std::max(31, runs);
    std::string linenoise_version;
    const std::vector<Subject> all = subjects(argc, argv, linenoise_version);

    std::map<std::string, std::map<std::string, std::vector<double>>> values;
    const auto note = [&](const Subject& s, const Figures& figures) {
        for (const auto& [name, value] : figures)
            if (applies(s.kind, name)) values[name][s.name].push_back(value);
    };
    // Start-up alone, in rounds of its own: its ratios are taken round by round.
    for (int run = 0; run < startup_runs; ++run) {
        std::fprintf(stderr, "bench: start-up round %d of %d\n", run + 1, startup_runs);
        for (const Subject& s : all) {
            Figures f;
            measure_startup(s, f);
            note(s, f);
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (const Subject& s : all) {
            if (!edits_lines(s.kind)) continue;
            std::fprintf(stderr, "bench: round %d of %d, %s\n", run + 1, runs, s.name.c_str());
            Figures f;
            measure_typing(s, f);
            if (s.kind != Kind::linenoise) measure_scroll(s, f);
            measure_paste(s, 1'000, f);
            measure_paste(s, 100'000, f);
            if (s.kind == Kind::quentora) measure_paste(s, 1'000'000, f);
            note(s, f);
        }
    }
    // Deterministic counts: one round is enough.
    const bool callgrind = access("/usr/bin/valgrind", X_OK) == 0;
    const bool strace = access("/usr/bin/strace", X_OK) == 0;
    if (!callgrind) std::printf("no valgrind here, so no instruction counts\n");
    if (!strace) std::printf("no strace here, so no system call counts\n");
    for (const Subject& s : all) {
        if (!edits_lines(s.kind)) continue;
        std::fprintf(stderr, "bench: counts of %s\n", s.name.c_str());
        Figures f;
        const std::string home = s.kind == Kind::quentora ? "\x1b[H\x1b[2~" : "\x1b[H";
        if (callgrind) {
            f[at_end] = per_key(s, {});
            f[at_end_c] = per_key(s, {"", "x", 25, "C"});
            f[inserted] = per_key(s, {"abcdefghij" + home, "y"});
        }
        if (strace) f[calls] = per_key(s, {}, true);
        if (s.kind == Kind::quentora) {
            if (callgrind) {
                f[at_end_50] = per_key(s, {"", "x", 50});
                f[overwriting] = per_key(s, {printable(255) + "\x1b[H", "y"});
                f[pasted] = per_key(s, {"", "", 25, "C.UTF-8", true});
                f[failure_run] = run_instructions(s, true);
                f[break_run] = run_instructions(s, false);
            }
            f["redirected run write calls"] = redirected_write_calls(s.argv[0]);
        }
        note(s, f);
    }

    std::printf("median of %d interleaved runs (start-up: of %d), %ld cores; ratios: each quentora over "
                "readline (start-up: over the floor)\n", runs, startup_runs, sysconf(_SC_NPROCESSORS_ONLN));
    if (!linenoise_version.empty()) std::printf("linenoise: the example program of %s\n", linenoise_version.c_str());
    std::printf("%-40s", "figure");
    for (const Subject& s : all) std::printf(" %10s", s.name.c_str());
    for (const Subject& s : all)
        if (s.kind == Kind::quentora) std::printf(" %10s", ("/" + s.name).c_str());
    std::printf("\n");
    const auto med = [&](const std::string& figure, const std::string& subject) -> double {
        const auto f = values.find(figure);
        if (f == values.end()) return -1;
        const auto v = f->second.find(subject);
        return v == f->second.end() || v->second.empty() ? -1 : median(v->second);
    };
    for (const auto& [figure, by_subject] : values) {
        std::printf("%-40s", figure.c_str());
        for (const Subject& s : all) {
            const double m = med(figure, s.name);
            if (m < 0) std::printf(" %10s", "");
            else std::printf(" %10.2f", m);
        }
        const double ref = med(figure, reference_for(figure));
        for (const Subject& s : all) {
            if (s.kind != Kind::quentora) continue;
            const double q = med(figure, s.name);
            if (q >= 0 && ref > 0) std::printf(" %10.3f", q / ref);
            else std::printf(" %10s", "");
        }
        std::printf("\n");
    }

    // The start-up ratios, round by round, then their median.
    const auto round_ratio = [&](const std::string& subject, const std::string& reference) -> double {
        const auto& by = values["start-up ms"];
        const auto a = by.find(subject), b = by.find(reference);
        if (a == by.end() || b == by.end()) return -1;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i)
            if (b->second[i] > 0) ratios.push_back(a->second[i] / b->second[i]);
        return ratios.empty() ? -1 : median(ratios);
    };

    std::printf("\ntargets (value, target, whether it holds in this run):\n");
    const auto target = [](const std::string& what, double value, const std::string& bound, bool holds) {
        if (value < 0) std::printf("  %-62s not measured\n", what.c_str());
        else std::printf("  %-62s %10.3f  %-22s %s\n", what.c_str(), value, bound.c_str(), holds ? "holds" : "MISSED");
    };
    const auto ratio_to = [&](const std::string& figure, const std::string& a, const std::string& b) {
        const double x = med(figure, a), y = med(figure, b);
        return x < 0 || y <= 0 ? -1.0 : x / y;
    };
    for (const Subject& s : all) {
        if (s.kind != Kind::quentora) continue;
        const std::string& q = s.name;
        std::printf(" %s:\n", q.c_str());
        double r = ratio_to(at_end, q, "linenoise");
        target("instructions per key at end / linenoise's", r, "<= 1.2", r >= 0 && r <= 1.2);
        r = ratio_to(at_end_c, q, "readline");
        target("instructions per key at end in LANG=C / readline's", r, "<= 1.0", r >= 0 && r <= 1.0);
        r = ratio_to(inserted, q, "linenoise");
        target("instructions per key before a 10-character tail / linenoise's", r, "<= 2.0", r >= 0 && r <= 2.0);
        r = med(at_end, q) > 0 ? med(overwriting, q) / med(at_end, q) : -1;
        target("instructions per key over a 255-character line / at end", r, "<= 2.0", r >= 0 && r <= 2.0);
        r = med(at_end, q) > 0 ? med(at_end_50, q) / med(at_end, q) - 1 : -1;
        target("instructions per key at 80x50 over 80x25, growth", r, "<= 0.05", r >= 0 && r <= 0.05);
        r = med(calls, q);
        target("system calls per key at end", r, "<= 3", r >= 0 && r <= 3);
        r = med(scrolled, q);
        target("bytes per scrolled row", r, "<= 6", r >= 0 && r <= 6);
        r = med(pasted, q);
        target("instructions per pasted byte", r, "<= 250", r >= 0 && r <= 250);
        r = ratio_to("paste 100 KB: CPU ms", q, "linenoise");
        target("CPU of a 100 KB paste / linenoise's", r, "<= 0.1", r >= 0 && r <= 0.1);
        // A build named "static" (or "NAME-static") is the static twin of
        // "quentora" (or NAME).
        if (q == "static" || q.ends_with("-static")) {
            const std::string twin = q == "static" ? "quentora" : q.substr(0, q.size() - 7);
            r = round_ratio(q, "libc floor");
            target("start-up / the static C library floor's (median of rounds)", r, "<= 1.2", r >= 0 && r <= 1.2);
            r = ratio_to(failure_run, q, twin);
            target("instructions of the failure path / the default build's", r, "<= 1.1", r >= 0 && r <= 1.1);
            r = ratio_to(break_run, q, twin);
            target("instructions of the break path / the default build's", r, "<= 1.1", r >= 0 && r <= 1.1);
        } else {
            r = round_ratio(q, "linenoise");
            target("start-up / linenoise's (median of rounds)", r, "<= 1.0", r >= 0 && r <= 1.0);
            if (q == "quentora" && round_ratio("--version", "linenoise") >= 0)
                std::printf("  %-62s %10.3f  (the floor of the above)\n",
                            "start-up of its --version answer / linenoise's (median of rounds)",
                            round_ratio("--version", "linenoise"));
        }
        r = med("bytes per char at end", q);
        target("bytes per character at end", r, "1", r == 1);
        r = med("writes per char at end", q);
        target("write calls per character at end", r, "1", r == 1);
        r = med("bytes per char inserted", q);
        target("bytes per character before a 10-character tail", r, "<= 16", r >= 0 && r <= 16);
        r = ratio_to("peak RSS KiB", q, "linenoise");
        target("peak resident memory / linenoise's", r, "<= 1.1", r >= 0 && r <= 1.1);
        r = med("paste 1 MB: peak RSS over idle %", q);
        target("peak resident memory over idle after a 1 MB paste, %", r, "<= 5", r >= 0 && r <= 5);
        r = med("CPU ms in 2 s wait", q) + med("wake-ups in 2 s wait", q);
        target("CPU ms and wake-ups while waiting 2 s", r, "0", r == 0);
        r = med("entry screen writes", q);
        target("write calls of the first screen", r, "1", r == 1);
    }
    return 0;
}
