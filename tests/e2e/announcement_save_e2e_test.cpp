// The save under every mishap the host can bring: failing system calls,
// signals at each system call of it, file-size limits, full disks without
// and with reservations. Whatever happens, mql.txt
// holds its old content or the new, and the program's report says which.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "announcement_run.h"
#include "support/fill_disk.h"
#include "support/screen_texts.h"

namespace announcement_e2e {
namespace {

// Ten lines of 255 characters: 2570 bytes, five 512-byte writes and a last
// one of 10.
std::vector<std::string> long_lines() {
    std::vector<std::string> lines;
    for (char c = 'A'; c < 'A' + 10; ++c) lines.emplace_back(255, c);
    return lines;
}

using quentora::test::records;
using quentora::test::typed;

const std::string old_content = std::string(3000, 'o') + "\r\n";
const std::string short_old_content = "OLD\r\n";
const std::string new_content = records(long_lines());

bool reported(const Outcome& run, const std::string& words) {
    return run.out.find("\r\n" + words + " in module QUENTORA at address ") != std::string::npos;
}

bool run_quietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class AnnouncementSaveE2E : public AnnouncementRunTest {
protected:
    void SetUp() override { start_in_a_fresh_directory(typed(long_lines())); }
    void write_old() { write_file(mql(), old_content); }

    // The lines strace writes for the system calls `calls` of a save over
    // the old file. strace follows the program itself, never inside
    // QUENTORA_E2E_WRAPPER.
    std::string traced_save(const std::string& calls) {
        write_old();
        const fs::path trace = root_ / "trace";
        // A sanitizer build's leak check cannot run under a tracer.
        const std::string command = "cd '" + dir_.string() +
                                    "' && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o '" +
                                    trace.string() + "' -e trace=" + calls + " " +
                                    e2e::program_under_test() + " < '" + launch_.input.string() +
                                    "' > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(read_file(mql()), new_content);
        return read_file(trace);
    }
};

// A rename of the save's new file over mql.txt, as strace writes it.
const std::regex renamed(R"(rename(at2?)?\(.*mql\.txt"(, 0)?\) += 0)");

// ---- system calls that fail ----

// The old file: alone, so that it is replaced, or with a second link, so
// that it is written in place; short, so that the new content needs more
// room than the old one takes.
enum class Old : std::uint8_t { alone, linked, linked_short };

struct Failing {
    const char* what;
    Injection injection;  // none when it names no call
    const char* words;    // the report, or null for none
    bool replaced;        // the file holds the new content afterwards
    Old old;
    Injection also;       // a second call made to fail, or none
    const char* once;     // a fault strace injects the first time only, or null
};

std::vector<long> renames() {
    std::vector<long> calls;
#ifdef SYS_rename
    calls.push_back(SYS_rename);
#endif
    calls.push_back(SYS_renameat);
    calls.push_back(SYS_renameat2);
    return calls;
}

// The save's writes are told by their sizes (the sanitizers' runtime
// writes too). The loader fails on a failing close of descriptor 3, its
// first; the file's descriptors come later.
const Failing failing_calls[] = {
    {"reserving finds no room", {{SYS_fallocate}, Injection::any, 0, 0, ENOSPC}, "Disk full", false, Old::alone, {}, nullptr},
    {"the file system cannot reserve", {{SYS_fallocate}, Injection::any, 0, 0, EOPNOTSUPP}, nullptr, true, Old::alone, {}, nullptr},
    {"the first write fails", {{SYS_write}, Injection::equal, 2, 512, EIO}, "Device I/O error", false, Old::alone, {}, nullptr},
    // The old file's own blocks take what the new file had no room for.
    {"the last write finds no room", {{SYS_write}, Injection::equal, 2, 10, ENOSPC}, nullptr, true, Old::alone, {}, nullptr},
    // Nor do they take it: nothing went over the old content.
    {"every write is over the quota", {{SYS_write}, Injection::equal, 2, 512, EDQUOT}, "Disk full", false, Old::alone, {}, nullptr},
    {"a write is over the size limit", {{SYS_write}, Injection::equal, 2, 10, EFBIG}, "Disk full", false, Old::alone, {}, nullptr},
    {"the flush fails", {{SYS_fsync}, Injection::any, 0, 0, EIO}, "Device I/O error", false, Old::alone, {}, nullptr},
    {"closing fails", {{SYS_close}, Injection::at_least, 0, 4, EIO}, "Device I/O error", false, Old::alone, {}, nullptr},
    {"the rename is refused", {renames(), Injection::any, 0, 0, EACCES}, "Path/File access error", false, Old::alone, {}, nullptr},
    {"the rename finds a read-only disk", {renames(), Injection::any, 0, 0, EROFS}, "Permission denied", false, Old::alone, {}, nullptr},
    // A file no rename can replace gets the new content in place.
    {"the rename finds a mount point", {renames(), Injection::any, 0, 0, EBUSY}, nullptr, true, Old::alone, {}, nullptr},
    {"the rename crosses file systems", {renames(), Injection::any, 0, 0, EXDEV}, nullptr, true, Old::alone, {}, nullptr},
    // Nor can a rename the directory does not allow.
    {"the rename is not permitted", {renames(), Injection::any, 0, 0, EPERM}, nullptr, true, Old::alone, {}, nullptr},
    // No new file can be made beside it: written in place.
    {"no new file in the directory", {{SYS_openat}, Injection::has_bits, 2, O_EXCL, EACCES}, nullptr, true, Old::alone, {}, nullptr},
    // In place: nothing written over the old content leaves it whole, with
    // no cut and no zeros of the reservation past it.
    {"in place, the first write fails", {{SYS_write}, Injection::equal, 2, 512, EIO}, "Device I/O error", false,
     Old::linked, {}, nullptr},
    {"in place without a reservation, the first write fails", {{SYS_write}, Injection::equal, 2, 512, EIO},
     "Device I/O error", false, Old::linked_short, {{SYS_fallocate}, Injection::any, 0, 0, EOPNOTSUPP}, nullptr},
    // A cut that failed is made at the closing, after the report.
    {"in place, the cut fails once", {}, "Bad record number", true, Old::linked, {}, "ftruncate:error=EIO:when=1"},
};

bool inject_if_any(const Injection& injection) {
    return injection.calls.empty() || inject(injection);
}

TEST_F(AnnouncementSaveE2E, FailingSystemCallsKeepTheOldFileAndSaySo) {
    const bool strace_runs = run_quietly("strace -o /dev/null true");
    const fs::path second_link = root_ / "second-link";
    for (const Failing& c : failing_calls) {
        SCOPED_TRACE(c.what);
        if (c.once != nullptr && !strace_runs) {
            std::cout << "skipped \"" << c.what << "\": strace is not installed or cannot trace here\n";
            continue;
        }
        const std::string& old = c.old == Old::linked_short ? short_old_content : old_content;
        write_file(mql(), old);
        fs::remove(second_link);
        if (c.old != Old::alone) fs::create_hard_link(mql(), second_link);
        launch_.prepare = [&c] { return inject_if_any(c.injection) && inject_if_any(c.also); };
        launch_.under.clear();
        if (c.once != nullptr)
            launch_.under = {"strace", "-qq", "-o", "/dev/null", std::string("-einject=") + c.once};
        const Outcome run = announcement_e2e::run(launch_);
        EXPECT_EQ(run.code, c.words != nullptr ? 255 : 0) << run.out;
        if (c.words != nullptr) {
            EXPECT_TRUE(reported(run, c.words)) << run.out;
        }
        EXPECT_EQ(read_file(mql()), c.replaced ? new_content : old);
        EXPECT_EQ(entries(dir_), std::set<std::string>{"mql.txt"});
    }
}

// ---- the rename made durable ----

// The rename is a change of the directory: the directory is flushed after
// it, or a crash could bring the old file back after a save that ended well.
TEST_F(AnnouncementSaveE2E, RenameIsFollowedByAFlushOfTheDirectory) {
    if (!run_quietly("strace -o /dev/null true"))
        GTEST_SKIP() << "skipped: strace is not installed or cannot trace here";
    const std::string trace = traced_save("rename,renameat,renameat2,openat,fsync");
    ASSERT_FALSE(HasFailure());
    // After the rename, the directory opened and that descriptor flushed.
    const std::regex opened(R"(openat\(AT_FDCWD, "[^"]*/", .*O_DIRECTORY.*\) = ([0-9]+))");
    std::istringstream lines(trace);
    bool after_rename = false;
    std::string directory_fd;
    bool flushed = false;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, renamed)) after_rename = true;
        else if (after_rename && std::regex_search(line, m, opened)) directory_fd = m[1];
        else if (!directory_fd.empty() &&
                 std::regex_search(line, std::regex("fsync\\(" + directory_fd + "\\) += 0")))
            flushed = true;
    }
    EXPECT_TRUE(after_rename) << trace;
    EXPECT_TRUE(flushed) << trace;
}

// The new file is on the disk before it takes the old one's place, and the
// save's own flush is the one that puts it there: a flush again at the
// closing would only double the wait for the disk.
TEST_F(AnnouncementSaveE2E, TheNewFileIsFlushedOnceBeforeTheRename) {
    if (!run_quietly("strace -o /dev/null true"))
        GTEST_SKIP() << "skipped: strace is not installed or cannot trace here";
    const std::string trace = traced_save("rename,renameat,renameat2,openat,fsync");
    ASSERT_FALSE(HasFailure());
    const std::regex made(R"(openat\(AT_FDCWD, "[^"]*\.new", .*O_CREAT.*\) = ([0-9]+))");
    std::istringstream lines(trace);
    std::string new_file;
    int flushes = 0;
    bool after_rename = false;
    for (std::string line; std::getline(lines, line) && !after_rename;) {
        std::smatch m;
        if (std::regex_search(line, renamed)) after_rename = true;
        else if (std::regex_search(line, m, made)) new_file = m[1];
        else if (!new_file.empty() &&
                 std::regex_search(line, std::regex("fsync\\(" + new_file + "\\) += 0")))
            ++flushes;
    }
    EXPECT_FALSE(new_file.empty()) << trace;
    EXPECT_TRUE(after_rename) << trace;
    EXPECT_EQ(flushes, 1) << trace;
}

// ---- signals at each system call of the save ----

struct Signalled {
    int signal;
    Old old;
    bool reserves;  // the file system can reserve; else the zeros go in
};

// Replaced, SIGKILL too; in place, the ending signals that can be held off.
const Signalled signalled[] = {
    {SIGKILL, Old::alone, true},
    {SIGTERM, Old::alone, true},
    {SIGTERM, Old::linked, true},
    {SIGHUP, Old::linked_short, false},
};

// From the opening of the file to the end of the process, at each entry
// and exit of a system call: the signal leaves the old or the new content,
// and but for SIGKILL no file of the save's own behind.
TEST_F(AnnouncementSaveE2E, SignalAtAnySystemCallLeavesOldOrNew) {
    const fs::path second_link = root_ / "second-link";
    for (const Signalled& c : signalled) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.old == Old::alone ? ", replaced" : ", in place") +
                     (c.reserves ? "" : ", without a reservation"));
        const std::string& old = c.old == Old::linked_short ? short_old_content : old_content;
        const Injection no_reservation{{SYS_fallocate}, Injection::any, 0, 0, EOPNOTSUPP};
        launch_.prepare = [&c, &no_reservation] { return c.reserves || inject(no_reservation); };
        int old_kept = 0, replaced = 0;
        for (int stop = 0;; ++stop) {
            write_file(mql(), old);
            fs::remove(second_link);
            if (c.old != Old::alone) fs::create_hard_link(mql(), second_link);
            const TracedRun run = run_signalled_at(launch_, stop, c.signal);
            if (!run.traced) GTEST_SKIP() << "skipped: the program cannot be traced here";
            const std::string held = read_file(mql());
            EXPECT_TRUE(held == old || held == new_content)
                << "stop " << stop << ": " << held.size() << " bytes";
            if (!run.reached) {
                EXPECT_EQ(held, new_content);
                EXPECT_EQ(run.outcome.code, 0);
                break;
            }
            (held == old ? old_kept : replaced) += 1;
            if (c.signal != SIGKILL) {
                EXPECT_EQ(entries(dir_), std::set<std::string>{"mql.txt"})
                    << "stop " << stop << ", exit " << run.outcome.code << ", signal "
                    << run.outcome.signal;
            }
            for (const std::string& name : entries(dir_))
                if (name != "mql.txt") fs::remove(dir_ / name);
            ASSERT_LT(stop, 10000) << "the save never ends";
        }
        // Both sides of the change were hit.
        EXPECT_GT(old_kept, 0);
        EXPECT_GT(replaced, 0);
    }
}

// ---- the file-size limit ----

struct SizeLimit {
    rlim_t bytes;
    bool old_file;
    bool short_lines;  // ten lines of 9 characters: 110 bytes
    const char* words;
};

const SizeLimit size_limits[] = {
    {0, true, false, "Disk full"},       // ulimit -f 0
    {0, false, false, "Disk full"},
    {1024, true, false, "Disk full"},    // ulimit -f 1
    {1024, true, true, nullptr},
};

// SIGXFSZ does not end the program: a write past the limit is a full disk.
// Under a limit of 0 the run is plain, never inside QUENTORA_E2E_WRAPPER:
// valgrind could not write its own files.
TEST_F(AnnouncementSaveE2E, FileSizeLimitIsAFullDiskAndKeepsTheOldFile) {
    for (const SizeLimit& c : size_limits) {
        SCOPED_TRACE(testing::Message() << "limit " << c.bytes << (c.old_file ? ", old file" : "")
                                        << (c.short_lines ? ", short lines" : ""));
        fs::remove(mql());
        if (c.old_file) write_old();
        const std::vector<std::string> lines(10, "123456789");
        write_file(launch_.input, typed(c.short_lines ? lines : long_lines()));
        launch_.wrapped = c.bytes > 0;
        launch_.prepare = [&c] {
            const rlimit limit{c.bytes, c.bytes};
            return ::signal(SIGXFSZ, SIG_DFL) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        };
        const Outcome run = announcement_e2e::run(launch_);
        EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
        if (c.words != nullptr) {
            EXPECT_EQ(run.code, 255);
            EXPECT_TRUE(reported(run, c.words)) << run.out;
            EXPECT_EQ(read_file(mql()), c.old_file ? old_content : "");
        } else {
            EXPECT_EQ(run.code, 0) << run.out;
            EXPECT_EQ(read_file(mql()), records(lines));
        }
        EXPECT_EQ(entries(dir_), std::set<std::string>{"mql.txt"});
    }
}

// ---- full disks ----

// Ten lines that make a file of `size` bytes (20 to 2570).
std::vector<std::string> lines_of_size(std::size_t size) {
    std::size_t left = size - 20;
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) {
        const std::size_t n = std::min<std::size_t>(left, 255);
        lines.emplace_back(n, static_cast<char>('a' + i));
        left -= n;
    }
    return lines;
}

std::size_t blocks_free(const fs::path& dir) {
    struct statvfs vfs {};
    return ::statvfs(dir.c_str(), &vfs) == 0 ? vfs.f_bavail : ~std::size_t{0};
}

// Fills the file system of `dir` in a file of its own, then gives `blocks`
// 1 KiB blocks back; false when it does not end with exactly that many free.
// The file system's own blocks (an extent's, a journal's) come and go with
// the filler's size, so it is set right until the count holds.
bool leave_free(const fs::path& dir, std::size_t blocks) {
    const fs::path filler = dir / "filler";
    if (!quentora::test::fill_disk(filler.string())) return false;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string block(1024, 'f');
    bool done = false;
    for (int round = 0; round < 20 && !done; ++round) {
        ::fsync(fd);
        ::syncfs(fd);
        const std::size_t free = blocks_free(dir);
        done = free == blocks;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        if (free > blocks) {
            if (::write(fd, block.data(), block.size()) < 0) break;
        } else if (free < blocks && ::ftruncate(fd, size - static_cast<off_t>((blocks - free) * 1024)) != 0) {
            break;
        }
    }
    ::close(fd);
    return done;
}

class AnnouncementFullDiskE2E : public AnnouncementSaveE2E {
protected:
    void SetUp() override {
        AnnouncementSaveE2E::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "skipped: mounting a loop file system needs root";
    }

    // A fresh, empty file system of `type` with 1 KiB blocks, as the
    // program's current directory; empty when it cannot be made.
    fs::path fresh_file_system(const std::string& type) {
        const std::string name = type + "-" + std::to_string(mounts_.size());
        const fs::path image = root_ / (name + ".img");
        const fs::path point = root_ / name;
        fs::create_directories(point);
        if (!run_quietly("truncate -s 4M " + image.string()) ||
            !run_quietly("mkfs." + type + " -q -F -b 1024 -m 0 " + image.string()) ||
            !run_quietly("mount -o loop " + image.string() + " " + point.string()))
            return {};
        mounts_.push_back(point);
        fs::remove_all(point / "lost+found");
        launch_.dir = point;
        return point;
    }
};

// Where the old file's blocks and the free ones together take the new
// content, it is saved, in place when no new file fits beside the old;
// where they do not, the old file stays whole. ext2 cannot reserve, so
// there the new file's writes find the disk full.
TEST_F(AnnouncementFullDiskE2E, OldBlocksAndFreeOnesTakeTheText) {
    const struct {
        const char* type;
        std::size_t old_size;
        int free_blocks;  // -1: not filled
        std::size_t text_size;
        bool saves;
    } cases[] = {
        {"ext4", 3002, -1, 2570, true},
        {"ext4", 3002, 0, 2570, true},
        {"ext4", 1000, 1, 1025, true},
        {"ext4", 1000, 2, 2049, true},
        {"ext4", 1000, 1, 2049, false},
        {"ext2", 3002, -1, 2570, true},
        {"ext2", 8000, 0, 2570, true},
        {"ext2", 1000, 1, 1025, true},
        {"ext2", 1000, 0, 1025, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << ": old " << c.old_size << " bytes, "
                                        << c.free_blocks << " blocks free, text " << c.text_size);
        const fs::path point = fresh_file_system(c.type);
        if (point.empty()) GTEST_SKIP() << "skipped: no " << c.type << " loop file system here";
        const std::string old(c.old_size, 'o');
        write_file(point / "mql.txt", old);
        if (c.free_blocks >= 0) {
            ASSERT_TRUE(leave_free(point, static_cast<std::size_t>(c.free_blocks)))
                << blocks_free(point) << " blocks free";
        }
        const std::vector<std::string> lines = lines_of_size(c.text_size);
        write_file(launch_.input, typed(lines));
        const Outcome run = announcement_e2e::run(launch_);
        if (c.saves) {
            EXPECT_EQ(run.code, 0) << run.out;
            EXPECT_EQ(read_file(point / "mql.txt"), records(lines));
        } else {
            EXPECT_EQ(run.code, 255);
            EXPECT_TRUE(reported(run, "Disk full")) << run.out;
            EXPECT_EQ(read_file(point / "mql.txt"), old);
        }
        std::set<std::string> names{"mql.txt"};
        if (c.free_blocks >= 0) names.insert("filler");
        EXPECT_EQ(entries(point), names);
    }
}

// Another program takes every free block at one system call of the save,
// at each in turn: the new content gets in or the old stays whole. Where
// the old file's own blocks hold the text, nothing taken can stop it; where
// it needs one free block besides, taking that block early stops it.
struct Thief {
    const char* type;
    std::size_t old_size;
    std::size_t free_blocks;
    bool may_fail;
};

class AnnouncementThiefE2E : public AnnouncementFullDiskE2E,
                             public testing::WithParamInterface<Thief> {};

TEST_P(AnnouncementThiefE2E, SpaceTakenAtAnySystemCallLeavesOldOrNew) {
    const Thief& c = GetParam();
    const std::vector<std::string> lines = lines_of_size(2570);  // three blocks
    write_file(launch_.input, typed(lines));
    const fs::path point = fresh_file_system(c.type);
    if (point.empty()) GTEST_SKIP() << "skipped: no " << c.type << " loop file system here";
    const std::string old(c.old_size, 'o');
    const auto restore = [&] {
        fs::remove(point / "thief");
        write_file(point / "mql.txt", old);
        if (blocks_free(point) == c.free_blocks) return true;
        fs::remove(point / "filler");
        return leave_free(point, c.free_blocks);
    };
    int old_kept = 0, replaced = 0;
    for (int stop = 0;; ++stop) {
        ASSERT_TRUE(restore()) << blocks_free(point) << " blocks free";
        const TracedRun run = run_traced_at(
            launch_, stop, [&] { quentora::test::fill_disk((point / "thief").string()); });
        if (!run.traced) GTEST_SKIP() << "skipped: the program cannot be traced here";
        const std::string held = read_file(point / "mql.txt");
        if (held == old) {
            ++old_kept;
            EXPECT_EQ(run.outcome.code, 255) << "stop " << stop;
            EXPECT_TRUE(reported(run.outcome, "Disk full")) << "stop " << stop;
        } else {
            ++replaced;
            EXPECT_EQ(held, records(lines)) << "stop " << stop << ": " << held.size() << " bytes";
            EXPECT_EQ(run.outcome.code, 0) << "stop " << stop;
        }
        std::set<std::string> names = entries(point);
        names.erase("thief");
        EXPECT_EQ(names, (std::set<std::string>{"filler", "mql.txt"})) << "stop " << stop;
        if (!run.reached) break;
        ASSERT_LT(stop, 10000) << "the save never ends";
    }
    EXPECT_GT(replaced, 0);
    EXPECT_EQ(old_kept > 0, c.may_fail) << old_kept << " runs kept the old content";
}

INSTANTIATE_TEST_SUITE_P(, AnnouncementThiefE2E,
                         testing::Values(Thief{"ext4", 3002, 0, false}, Thief{"ext4", 2000, 1, true},
                                         Thief{"ext2", 2000, 1, true}),
                         [](const testing::TestParamInfo<Thief>& info) {
                             return std::string(info.param.type) + "_old_" +
                                    std::to_string(info.param.old_size) + "_free_" +
                                    std::to_string(info.param.free_blocks);
                         });

}  // namespace
}  // namespace announcement_e2e
