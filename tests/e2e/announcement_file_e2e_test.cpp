// The program end to end with standard input redirected from a file and
// standard output into a pipe, in a temporary current directory: what it
// leaves in mql.txt.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "announcement_run.h"
#include "support/screen_texts.h"

namespace announcement_e2e {
namespace {

const std::vector<std::string> lines = {
    "Marquelle sale", "", "from Monday", "\x1A inside", "caf\xE9 \xFF",
    std::string(255, 'w'), "", "  spaced  ", "line nine", "ten",
};

using quentora::test::records;
using quentora::test::typed;

class AnnouncementFileE2E : public AnnouncementRunTest {
protected:
    void SetUp() override { start_in_a_fresh_directory(typed(lines)); }
};

TEST_F(AnnouncementFileE2E, TenLinesBecomeTenRecords) {
    launch_.prepare = [] { ::umask(022); return true; };
    const Outcome run = announcement_e2e::run(launch_);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(read_file(mql()), records(lines));
    struct stat st {};
    ASSERT_EQ(::stat(mql().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(entries(dir_), std::set<std::string>{"mql.txt"});
}

// A lone file is replaced by a new one that looks the same to its users;
// a file with a second name is written in place, so both names see it.
TEST_F(AnnouncementFileE2E, ExistingFileKeepsItsModeAndOwner) {
    for (const bool second_link : {false, true}) {
        SCOPED_TRACE(second_link ? "with a second link" : "a lone file");
        write_file(mql(), std::string(4000, 'o'));
        ASSERT_EQ(::chmod(mql().c_str(), 0640), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(mql().c_str(), 4321, 8765), 0);  // someone else's
        }
        if (second_link) {
            ASSERT_EQ(::link(mql().c_str(), (dir_ / "other").c_str()), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(mql().c_str(), &before), 0);
        const Outcome run = announcement_e2e::run(launch_);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(read_file(mql()), records(lines));
        struct stat after {};
        ASSERT_EQ(::stat(mql().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, second_link);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        if (second_link) {
            EXPECT_EQ(read_file(dir_ / "other"), records(lines));
            fs::remove(dir_ / "other");
        }
        EXPECT_EQ(entries(dir_), std::set<std::string>{"mql.txt"});
    }
}

// A umask that takes the write permission away gives a file the program
// wrote completely, read-only as the umask wants; root and a user meet
// different refusals on the way. The user runs a copy of the program
// beside the run's directory: the build may sit where nobody else can
// enter (a clone in /root). The copy runs plainly, never inside
// QUENTORA_E2E_WRAPPER; the run as this user is the one inside it.
TEST_F(AnnouncementFileE2E, UmaskWithoutWritePermissionStillSaves) {
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    for (const bool as_user : {false, true}) {
        if (as_user && ::geteuid() != 0)
            GTEST_SKIP() << "skipped the run as nobody: only root can become another user "
                            "(the run as this user passed)";
        SCOPED_TRACE(as_user ? "as nobody" : "as this user");
        fs::remove(mql());
        if (as_user) {
            launch_.program = root_ / "quentora";
            fs::copy_file(e2e::program_under_test(), launch_.program);
        }
        launch_.prepare = [as_user] {
            ::umask(0222);
            return !as_user || become_nobody();
        };
        const Outcome run = announcement_e2e::run(launch_);
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(read_file(mql()), records(lines));
        struct stat st {};
        ASSERT_EQ(::stat(mql().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(entries(dir_), std::set<std::string>{"mql.txt"});
    }
}

TEST_F(AnnouncementFileE2E, ReadOnlyFileEndsTheRunAndIsKept) {
    const std::string old = "old announcement\r\n";
    write_file(mql(), old);
    ASSERT_EQ(::chmod(mql().c_str(), 0444), 0);
    const Outcome run = announcement_e2e::run(launch_);
    EXPECT_EQ(run.code, 255);
    EXPECT_EQ(read_file(mql()), old);
    EXPECT_NE(run.out.find("Path/File access error"), std::string::npos) << run.out;
}

TEST_F(AnnouncementFileE2E, InputEndingEarlyLeavesTheFileUntouched) {
    const std::string old = "old announcement\r\n";
    write_file(mql(), old);
    write_file(launch_.input, typed({lines.begin(), lines.begin() + 6}));
    const Outcome run = announcement_e2e::run(launch_);
    EXPECT_EQ(run.code, 255);
    EXPECT_EQ(read_file(mql()), old);
}

}  // namespace
}  // namespace announcement_e2e
