// The program end to end with standard input and output redirected to
// files, in a temporary current directory: what it leaves in mql.txt.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

struct Outcome {
    int status = -1;  // exit status, or -1 when it did not exit by itself
    std::string out;  // what it wrote to standard output
};

// Runs the program in `dir` with standard input from `input` and standard
// output to a file; one that does not end within a generous while is
// killed, so a hang fails the test instead of holding the run.
Outcome run_quentora(const fs::path& dir, const std::string& input) {
    const fs::path in = dir / "stdin.bin";
    const fs::path out = dir / "stdout.bin";
    write_file(in, input);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd_in = ::open(in.c_str(), O_RDONLY);
        const int fd_out = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd_in < 0 || fd_out < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
        ::dup2(fd_in, 0);
        ::dup2(fd_out, 1);
        ::execl(QUENTORA_BINARY, "quentora", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Outcome run;
    if (pid < 0) return run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            run.out = read_file(out);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = read_file(out);
    return run;
}

const std::vector<std::string> lines = {
    "Marquelle sale", "", "from Monday", "\x1A inside", "caf\xE9 \xFF",
    std::string(255, 'w'), "", "  spaced  ", "line nine", "ten",
};

std::string typed(const std::vector<std::string>& ls) {
    std::string s;
    for (const std::string& line : ls) s += line + "\r";
    return s;
}

std::string records(const std::vector<std::string>& ls) {
    std::string s;
    for (const std::string& line : ls) s += line + "\r\n";
    return s;
}

class AnnouncementFileE2E : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quentora-e2e-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path mql() const { return dir_ / "mql.txt"; }

    fs::path dir_;
};

TEST_F(AnnouncementFileE2E, TenLinesBecomeTenRecords) {
    const mode_t old_mask = ::umask(022);
    const Outcome run = run_quentora(dir_, typed(lines));
    ::umask(old_mask);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(mql()), records(lines));
    struct stat st {};
    ASSERT_EQ(::stat(mql().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(AnnouncementFileE2E, ExistingFileIsReplacedInPlace) {
    write_file(mql(), std::string(4000, 'o'));
    ASSERT_EQ(::chmod(mql().c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(mql().c_str(), &before), 0);
    const Outcome run = run_quentora(dir_, typed(lines));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(mql()), records(lines));
    struct stat after {};
    ASSERT_EQ(::stat(mql().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(AnnouncementFileE2E, ReadOnlyFileEndsTheRunAndIsKept) {
    const std::string old = "old announcement\r\n";
    write_file(mql(), old);
    ASSERT_EQ(::chmod(mql().c_str(), 0444), 0);
    const Outcome run = run_quentora(dir_, typed(lines));
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(read_file(mql()), old);
    EXPECT_NE(run.out.find("Path/File access error"), std::string::npos) << run.out;
}

TEST_F(AnnouncementFileE2E, InputEndingEarlyLeavesTheFileUntouched) {
    const std::string old = "old announcement\r\n";
    write_file(mql(), old);
    const Outcome run = run_quentora(dir_, typed({lines.begin(), lines.begin() + 6}));
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(read_file(mql()), old);
}

}  // namespace
