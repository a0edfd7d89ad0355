// The save under every mishap the host can bring: failing system calls,
// signals at each system call of it, file-size limits, full disks without
// and with reservations. Whatever happens, mql.txt
// holds its old content or the new, and the program's report says which.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
};

// ---- system calls that fail ----

struct Failing {
    const char* what;
    Injection injection;
    const char* words;  // the report, or null for none
    bool replaced;      // the file holds the new content afterwards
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
    {"reserving finds no room", {{SYS_fallocate}, Injection::any, 0, 0, ENOSPC}, "Disk full", false},
    {"the file system cannot reserve", {{SYS_fallocate}, Injection::any, 0, 0, EOPNOTSUPP}, nullptr, true},
    {"the first write fails", {{SYS_write}, Injection::equal, 2, 512, EIO}, "Device I/O error", false},
    {"the last write finds no room", {{SYS_write}, Injection::equal, 2, 10, ENOSPC}, "Disk full", false},
    {"a write is over the quota", {{SYS_write}, Injection::equal, 2, 512, EDQUOT}, "Disk full", false},
    {"a write is over the size limit", {{SYS_write}, Injection::equal, 2, 10, EFBIG}, "Disk full", false},
    {"the flush fails", {{SYS_fsync}, Injection::any, 0, 0, EIO}, "Device I/O error", false},
    {"closing fails", {{SYS_close}, Injection::at_least, 0, 4, EIO}, "Device I/O error", false},
    {"the rename is refused", {renames(), Injection::any, 0, 0, EACCES}, "Path/File access error", false},
    {"the rename finds a read-only disk", {renames(), Injection::any, 0, 0, EROFS}, "Permission denied", false},
    // No new file can be made beside it: written in place.
    {"no new file in the directory", {{SYS_openat}, Injection::has_bits, 2, O_EXCL, EACCES}, nullptr, true},
};

TEST_F(AnnouncementSaveE2E, FailingSystemCallsKeepTheOldFileAndSaySo) {
    for (const Failing& c : failing_calls) {
        SCOPED_TRACE(c.what);
        write_old();
        launch_.prepare = [&c] { return inject(c.injection); };
        const Outcome run = announcement_e2e::run(launch_);
        EXPECT_EQ(run.code, c.words != nullptr ? 255 : 0) << run.out;
        if (c.words != nullptr) {
            EXPECT_TRUE(reported(run, c.words)) << run.out;
        }
        EXPECT_EQ(read_file(mql()), c.replaced ? new_content : old_content);
        EXPECT_EQ(entries(dir_), std::set<std::string>{"mql.txt"});
    }
}

// ---- signals at each system call of the save ----

// From the opening of the file to the end of the process, at each entry
// and exit of a system call: SIGKILL leaves the old or the new content;
// SIGTERM too, and no file of the save's own behind.
TEST_F(AnnouncementSaveE2E, SignalAtAnySystemCallLeavesOldOrNew) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        int old_kept = 0, replaced = 0;
        for (int stop = 0;; ++stop) {
            write_old();
            const TracedRun run = run_signalled_at(launch_, stop, signal);
            if (!run.traced) GTEST_SKIP() << "skipped: the program cannot be traced here";
            const std::string held = read_file(mql());
            EXPECT_TRUE(held == old_content || held == new_content)
                << "stop " << stop << ": " << held.size() << " bytes";
            if (!run.reached) {
                EXPECT_EQ(held, new_content);
                EXPECT_EQ(run.outcome.code, 0);
                break;
            }
            (held == old_content ? old_kept : replaced) += 1;
            if (signal == SIGTERM) {
                EXPECT_EQ(entries(dir_), std::set<std::string>{"mql.txt"})
                    << "stop " << stop << ", exit " << run.outcome.code << ", signal "
                    << run.outcome.signal;
            }
            for (const std::string& name : entries(dir_))
                if (name != "mql.txt") fs::remove(dir_ / name);
            ASSERT_LT(stop, 10000) << "the save never ends";
        }
        // Both sides of the rename were hit.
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
TEST_F(AnnouncementSaveE2E, FileSizeLimitIsAFullDiskAndKeepsTheOldFile) {
    for (const SizeLimit& c : size_limits) {
        SCOPED_TRACE(testing::Message() << "limit " << c.bytes << (c.old_file ? ", old file" : "")
                                        << (c.short_lines ? ", short lines" : ""));
        fs::remove(mql());
        if (c.old_file) write_old();
        const std::vector<std::string> lines(10, "123456789");
        write_file(launch_.input, typed(c.short_lines ? lines : long_lines()));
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

// Fills the file system of the current directory `dir` up to its last
// block, in a file of its own.
bool fill(const fs::path& dir) { return quentora::test::fill_disk(dir / "filler"); }

// ext2 cannot reserve, so only the writes to the new file find the disk
// full, and the old file stays whole. ext4 finds it when reserving, before
// anything is written, and the old file's own blocks, larger than the new
// content, take it in place.
TEST_F(AnnouncementSaveE2E, LoopFileSystemsFullOrNot) {
    if (::geteuid() != 0) GTEST_SKIP() << "skipped: mounting a loop file system needs root";
    for (const char* type : {"ext2", "ext4"}) {
        for (const bool full : {false, true}) {
            SCOPED_TRACE(testing::Message() << type << (full ? ", full" : ", with room"));
            const fs::path image = root_ / (std::string(type) + ".img");
            const fs::path point = root_ / type;
            fs::create_directories(point);
            if (!fs::exists(image)) {
                if (!run_quietly("truncate -s 4M " + image.string()) ||
                    !run_quietly(std::string("mkfs.") + type + " -q -F -b 1024 -m 0 " +
                                 image.string()))
                    GTEST_SKIP() << "skipped: mkfs." << type << " could not make a file system";
                if (!run_quietly("mount -o loop " + image.string() + " " + point.string()))
                    GTEST_SKIP() << "skipped: the loop mount failed";
                mounts_.push_back(point);
                fs::remove_all(point / "lost+found");
            }
            launch_.dir = point;
            write_file(point / "mql.txt", old_content);
            ASSERT_TRUE(!full || fill(point)) << "the file system could not be filled";
            const Outcome run = announcement_e2e::run(launch_);
            const bool reserves = std::string(type) == "ext4";
            if (full && reserves) {
                EXPECT_EQ(run.code, 0) << run.out;
                EXPECT_EQ(read_file(point / "mql.txt"), new_content);
                EXPECT_EQ(entries(point), (std::set<std::string>{"filler", "mql.txt"}));
                fs::remove(point / "filler");
            } else if (full) {
                EXPECT_EQ(run.code, 255);
                EXPECT_TRUE(reported(run, "Disk full")) << run.out;
                EXPECT_EQ(read_file(point / "mql.txt"), old_content);
                EXPECT_EQ(entries(point), (std::set<std::string>{"filler", "mql.txt"}));
                fs::remove(point / "filler");
            } else {
                EXPECT_EQ(run.code, 0) << run.out;
                EXPECT_EQ(read_file(point / "mql.txt"), new_content);
                EXPECT_EQ(entries(point), std::set<std::string>{"mql.txt"});
            }
        }
    }
}

}  // namespace
}  // namespace announcement_e2e
