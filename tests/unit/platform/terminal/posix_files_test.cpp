// The POSIX file layer on real files, each test in a temporary directory of
// its own, with the channel operations on top as the program runs them.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>

#include "platform/terminal/posix_files.h"
#include "support/announcement_steps.h"
#include "support/fill_disk.h"
#include "support/open_descriptors.h"
#include "support/scripted_platform.h"

namespace quentora {
namespace {

namespace fs = std::filesystem;

// The scripted machine, with its file services on the host's files.
class PosixFilePlatform : public ScriptedPlatform {
public:
    PosixFiles posix;

    FileResult<std::string> current_directory() override { return posix.current_directory(); }
    FileError check_drive() override { return posix.check_drive(); }
    FileResult<int> open_for_writing(const std::string& path) override {
        return posix.open_for_writing(path);
    }
    FileResult<int> create_file(const std::string& path) override { return posix.create_file(path); }
    FileError close_file(int handle) override { return posix.close_file(handle); }
    FileError cut_file(int handle) override { return posix.cut_file(handle); }
    FileResult<std::size_t> write_file(int handle, const std::uint8_t* data,
                                       std::size_t count) override {
        return posix.write_file(handle, data, count);
    }
    FileError seek_to_end(int handle) override { return posix.seek_to_end(handle); }
    bool is_disk_file(int handle) override { return posix.is_disk_file(handle); }
    FileError reserve_space(int handle, std::size_t bytes) override {
        return posix.reserve_space(handle, bytes);
    }
    FileError sync_file(int handle) override { return posix.sync_file(handle); }
};

// A program on that machine whose failures end without waiting for a key.
using PosixProgram = test::AnnouncementProgramOn<PosixFilePlatform>;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

bool run_quietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The names in `dir`: a save leaves no file of its own behind.
std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

constexpr uid_t nobody = 65534;

// Runs `body` in a child that has become the user and group nobody (only
// root can); the number it gives, or -1 when the child could not be set up.
int as_nobody(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(200);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 200 ? -1 : WEXITSTATUS(status);
}

// Each test in a temporary directory of its own, its current directory.
class PosixFilesFixture : public ::testing::Test, public PosixProgram {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quentora-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        home_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(home_, 0);
        old_umask_ = ::umask(022);
        enter(dir_);
        descriptors_before_ = test::open_descriptors();
    }

    void TearDown() override {
        // A test stopped half-way may leave the file open; it would hold the mount.
        if (p.files.channels.open) platform.posix.close_file(p.files.channels.open->handle);
        EXPECT_EQ(::fchdir(home_), 0);
        ::close(home_);
        ::umask(old_umask_);
        for (const fs::path& file : immutable_) set_immutable(file, false);
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            if (::umount2(it->c_str(), 0) != 0) ::umount2(it->c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void enter(const fs::path& directory) { ASSERT_EQ(::chdir(directory.c_str()), 0); }

    // The descriptors opened since the test began and still open: files
    // the layer left open.
    int descriptors_left() const { return test::open_descriptors() - descriptors_before_; }

    int run(const std::vector<std::string>& lines) { return test::write_announcement(p, lines); }

    fs::path announcement() const { return fs::current_path() / "mql.txt"; }

    static bool set_immutable(const fs::path& file, bool on) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    // Mounts and remembers the mount point for the tear-down.
    bool mount_at(const fs::path& point, const std::string& command) {
        if (!run_quietly(command)) return false;
        mounts_.push_back(point);
        return true;
    }

    fs::path dir_;
    std::vector<fs::path> immutable_;
    std::vector<fs::path> mounts_;

private:
    int home_ = -1;
    mode_t old_umask_ = 0;
    int descriptors_before_ = 0;
};

// The save through the channel operations, as the program makes it, on
// the host's files: what it leaves and what it refuses.
class PosixFilesSave : public PosixFilesFixture {};

const std::vector<std::string> lines = test::ten_lines(40);
const std::string content = test::records_of(lines);
const std::string old_content = std::string(3000, 'o') + "\r\n";

// A save as nobody, for the cases where root is not refused by the kernel
// and a user is; the failure number it ends with.
int save_as(bool as_user) {
    const auto save = [] {
        PosixProgram fresh;
        return test::write_announcement(fresh.p, lines);
    };
    return as_user ? as_nobody(save) : save();
}

// A new file gets what the umask leaves of rw-rw-rw-, as a shell's
// redirection gives it, and the program still writes it when that leaves
// no write permission at all.
TEST_F(PosixFilesSave, NewFileHasTheContentAndThePermissionsTheUmaskLeaves) {
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    for (const bool as_user : {false, true}) {
        if (as_user && ::geteuid() != 0) {
            std::cout << "skipped as another user: only root can become one\n";
            continue;
        }
        for (const auto& [mask, mode] : {std::pair{027, 0640}, {0222, 0444}, {0777, 0}}) {
            SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << mask
                                            << (as_user ? " as nobody" : ""));
            fs::remove("mql.txt");
            ::umask(static_cast<mode_t>(mask));
            EXPECT_EQ(save_as(as_user), 0);
            struct stat st {};
            ASSERT_EQ(::stat("mql.txt", &st), 0);
            EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode));
            EXPECT_EQ(st.st_uid, as_user ? nobody : ::geteuid());
            ASSERT_EQ(::chmod("mql.txt", 0600), 0);  // readable here whatever the umask gave
            EXPECT_EQ(read_file("mql.txt"), content);
            EXPECT_EQ(entries(dir_), std::set<std::string>{"mql.txt"});
        }
    }
    EXPECT_FALSE(fs::exists("MQL.TXT"));
}

// What stands under the name, made in the directory given; the file whose
// content and attributes the save must keep.
using MakeExisting = fs::path (*)(const fs::path& dir);

fs::path plain_file(const fs::path& dir, mode_t mode, uid_t uid, gid_t gid) {
    write_file(dir / "mql.txt", old_content);
    EXPECT_EQ(::chmod((dir / "mql.txt").c_str(), mode), 0);
    EXPECT_EQ(::chown((dir / "mql.txt").c_str(), uid, gid), 0);
    return dir / "mql.txt";
}

struct Existing {
    const char* what;
    bool as_user;     // the save runs as nobody
    bool same_inode;  // written in place
    MakeExisting make;
};

// A lone regular file is replaced by a new one with its mode, owner and
// group; where a new file would change what others see, or cannot be
// made, the file is written in place and keeps its inode.
const Existing existing_files[] = {
    {"a lone file", false, false,
     [](const fs::path& d) { return plain_file(d, 0604, ::geteuid(), ::getegid()); }},
    {"another owner's lone file", false, false,
     [](const fs::path& d) { return plain_file(d, 0640, 4321, 8765); }},
    {"a file with a second link", false, true,
     [](const fs::path& d) {
         const fs::path f = plain_file(d, 0600, ::geteuid(), ::getegid());
         fs::create_hard_link(f, d / "other-link");
         return f;
     }},
    {"a symbolic link to a file elsewhere", false, false,
     [](const fs::path& d) {
         fs::create_directory(d / "elsewhere");
         const fs::path f = plain_file(d / "elsewhere", 0660, ::geteuid(), ::getegid());
         fs::create_symlink("elsewhere/mql.txt", d / "mql.txt");
         return f;
     }},
    {"a directory the user may not add to", true, true,
     [](const fs::path& d) {
         ::chmod(d.c_str(), 0755);
         return plain_file(d, 0644, nobody, nobody);
     }},
    {"a file whose owner the user cannot give", true, true,
     [](const fs::path& d) {
         ::chmod(d.c_str(), 0777);
         return plain_file(d, 0666, 0, 0);
     }},
};

TEST_F(PosixFilesSave, ExistingFileKeepsWhatOthersSeeOfIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "skipped: setting owners and becoming nobody needs root";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    for (const Existing& c : existing_files) {
        SCOPED_TRACE(c.what);
        const fs::path work = dir_ / "work";
        fs::remove_all(work);
        fs::create_directory(work);
        enter(work);
        const fs::path file = c.make(work);
        const std::set<std::string> names = entries(work);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);

        EXPECT_EQ(save_as(c.as_user), 0);

        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(read_file(file), content);  // no old bytes after the new ones
        EXPECT_EQ(after.st_ino == before.st_ino, c.same_inode);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(entries(work), names);
        if (fs::exists(work / "other-link")) {
            EXPECT_EQ(read_file(work / "other-link"), content);
        }
        if (fs::is_symlink(work / "mql.txt")) {
            EXPECT_EQ(fs::read_symlink(work / "mql.txt"), "elsewhere/mql.txt");
        }
        enter(dir_);
    }
}

TEST_F(PosixFilesSave, FileWithoutWritePermissionIsRefusedEvenToRoot) {
    write_file("mql.txt", old_content);
    ASSERT_EQ(::chmod("mql.txt", 0444), 0);
    EXPECT_EQ(run(lines), 75);
    EXPECT_EQ(read_file("mql.txt"), old_content);
    EXPECT_EQ(p.files.channels.open, nullptr);
    EXPECT_EQ(descriptors_left(), 0);
}

TEST_F(PosixFilesSave, DirectoryOfThatNameIsRefused) {
    ASSERT_TRUE(fs::create_directory("mql.txt"));
    EXPECT_EQ(run(lines), 75);
    EXPECT_TRUE(fs::is_directory("mql.txt"));
}

TEST_F(PosixFilesSave, FileLockedByAnotherProgramIsASharingViolation) {
    write_file("mql.txt", old_content);
    const int other = ::open("mql.txt", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    EXPECT_EQ(run(lines), 70);
    ::close(other);

    const int ofd = ::open("mql.txt", O_RDWR | O_CLOEXEC);
    ASSERT_GE(ofd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(ofd, F_OFD_SETLK, &lock), 0);
    EXPECT_EQ(run(lines), 70);
    ::close(ofd);
    EXPECT_EQ(read_file("mql.txt"), old_content);
    EXPECT_EQ(descriptors_left(), 0);
}

TEST_F(PosixFilesSave, MissingOrNonDirectoryPathIsPathNotFound) {
    write_file("plain", "x");
    for (const char* name : {"nodir/mql.txt", "plain/mql.txt"}) {
        PosixProgram fresh;
        EXPECT_EQ(test::failure_of(fresh.p, [&] {
                      open_for_output(fresh.p.files, name, 1);
                  }),
                  76)
            << name;
    }
}

// In a child whose flock() answers `err` (as one on a file system without
// locks does), whether the existing file opens; -1 when the child could not
// be set up.
int opens_when_flock_fails_with(const fs::path& file, int err) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(err)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(2);
        PosixFiles files;
        const FileResult<int> opened = files.open_for_writing(file.string());
        ::_exit(opened.ok() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 2 ? -1 : WEXITSTATUS(status) == 0;
}

// Only a lock someone holds refuses the file, not a file system that has none.
TEST_F(PosixFilesSave, FileSystemWithoutLocksStillOpens) {
    write_file("mql.txt", old_content);
    for (const int err : {ENOLCK, EOPNOTSUPP, EINVAL}) {
        const int opens = opens_when_flock_fails_with(dir_ / "mql.txt", err);
        ASSERT_NE(opens, -1) << "the child could not filter flock()";
        EXPECT_EQ(opens, 1) << std::strerror(err);
    }
    EXPECT_EQ(opens_when_flock_fails_with(dir_ / "mql.txt", EWOULDBLOCK), 0);
}

// Lowers the limit of open files to those open now, for its lifetime.
class NoFreeDescriptor {
public:
    NoFreeDescriptor() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int next = ::dup(0);
        ::close(next);
        struct rlimit low = saved_;
        low.rlim_cur = static_cast<rlim_t>(next);
        lowered_ = next >= 0 && ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~NoFreeDescriptor() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool lowered() const { return lowered_; }

private:
    struct rlimit saved_ {};
    bool lowered_ = false;
};

// Straight on the layer: at the limit nothing else may want a descriptor,
// and the sanitizers' checks of virtual calls do.
TEST_F(PosixFilesSave, NoHandleLeftIsTooManyFiles) {
    write_file("old.txt", "old");
    PosixFiles files;
    // The sanitizers check the object of a virtual call the first time
    // with a descriptor of their own: done here, the calls at the limit
    // find it checked.
    EXPECT_FALSE(files.is_disk_file(-1));
    FileResult<int> opened;
    FileResult<int> created;
    {
        NoFreeDescriptor none;
        ASSERT_TRUE(none.lowered());
        opened = files.open_for_writing((dir_ / "old.txt").string());
        created = files.create_file((dir_ / "mql.txt").string());
    }
    EXPECT_EQ(opened.error, FileError::too_many_open);
    EXPECT_EQ(created.error, FileError::too_many_open);
    EXPECT_EQ(descriptors_left(), 0);
    EXPECT_FALSE(fs::exists("mql.txt"));
}
TEST_F(PosixFilesSave, FifoWithoutReaderIsUnavailableAndDoesNotHang) {
    ASSERT_EQ(::mkfifo("mql.txt", 0666), 0);
    ::alarm(20);  // a hang ends the test run rather than holding it
    EXPECT_EQ(run(lines), 68);
    ::alarm(0);
    EXPECT_EQ(descriptors_left(), 0);
}

TEST_F(PosixFilesSave, FifoWithReaderGetsTheRecordsAndIsNotCut) {
    ASSERT_EQ(::mkfifo("mql.txt", 0666), 0);
    const int reader = ::open("mql.txt", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::alarm(20);
    EXPECT_EQ(run(lines), 0);
    ::alarm(0);
    std::string got(content.size() + 10, '\0');
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    ASSERT_GE(n, 0);
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, content);
}

TEST_F(PosixFilesSave, DeletedCurrentDirectoryIsDeviceUnavailable) {
    const fs::path gone = dir_ / "gone";
    ASSERT_TRUE(fs::create_directory(gone));
    enter(gone);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    EXPECT_EQ(run(lines), 68);
}

TEST_F(PosixFilesSave, ImmutableFileIsRefusedAndKept) {
    write_file("mql.txt", old_content);
    if (!set_immutable(dir_ / "mql.txt", true))
        GTEST_SKIP() << "skipped: cannot make a file immutable here (" << std::strerror(errno)
                     << "); needs CAP_LINUX_IMMUTABLE and a file system with the flag";
    immutable_.push_back(dir_ / "mql.txt");
    EXPECT_EQ(run(lines), 75);
    EXPECT_EQ(read_file("mql.txt"), old_content);
}

TEST_F(PosixFilesSave, ReadOnlyFileSystemIsWriteProtected) {
    const fs::path ro = dir_ / "ro";
    ASSERT_TRUE(fs::create_directory(ro));
    write_file(ro / "mql.txt", old_content);
    if (::geteuid() != 0 || ::mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "skipped: a read-only bind mount needs root (" << std::strerror(errno) << ")";
    mounts_.push_back(ro);
    ASSERT_EQ(::mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    enter(ro);
    EXPECT_EQ(run(lines), 70);  // the existing file
    EXPECT_EQ(read_file("mql.txt"), old_content);
    ASSERT_EQ(::chdir(".."), 0);

    const fs::path empty = dir_ / "empty";
    ASSERT_TRUE(fs::create_directory(empty));
    ASSERT_EQ(::mount(empty.c_str(), empty.c_str(), nullptr, MS_BIND, nullptr), 0);
    mounts_.push_back(empty);
    ASSERT_EQ(::mount(nullptr, empty.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    enter(empty);
    PosixProgram fresh;
    EXPECT_EQ(test::write_announcement(fresh.p, lines), 70);  // no file: creating it
    EXPECT_FALSE(fs::exists("mql.txt"));
}

// A tiny ext4 with 1 KiB blocks, filled up to the last block.
class PosixFilesFullDisk : public PosixFilesFixture {
protected:
    void SetUp() override {
        PosixFilesFixture::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "skipped: mounting a loop file system needs root";
        const fs::path image = dir_ / "disk.img";
        const fs::path point = dir_ / "disk";
        fs::create_directory(point);
        if (!run_quietly("truncate -s 4M " + image.string()) ||
            !run_quietly("mkfs.ext4 -q -F -b 1024 -m 0 " + image.string()))
            GTEST_SKIP() << "skipped: mkfs.ext4 could not make the test file system";
        if (!mount_at(point, "mount -o loop " + image.string() + " " + point.string()))
            GTEST_SKIP() << "skipped: the loop mount of the test file system failed";
        enter(point);
    }

    // Writes `mql` as mql.txt, then fills the rest of the disk: until, right
    // after the disk has been flushed, not one more block goes in.
    void fill(const std::optional<std::string>& mql) {
        if (mql) write_file("mql.txt", *mql);
        ASSERT_TRUE(test::fill_disk("filler")) << "the test file system could not be filled";
    }
};

const std::vector<std::string> long_lines = test::ten_lines(255);

ino_t inode_of(const char* path) {
    struct stat st {};
    EXPECT_EQ(::stat(path, &st), 0) << path;
    return st.st_ino;
}

// No room for a new file beside the old one: the old one's own blocks take
// the content in place when they are enough, and otherwise the old file
// stays byte for byte. Either way no file is left beside it.
TEST_F(PosixFilesFullDisk, NoRoomBesideTheOldFileWritesInPlaceOrKeepsIt) {
    const struct {
        std::string old;
        int status;
        bool new_content;
    } cases[] = {
        {"old announcement\r\n", 61, false},
        {std::string(3000, 'o'), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.old.size());
        fill(c.old);
        const std::set<std::string> names = entries(".");
        const ino_t inode = inode_of("mql.txt");
        PosixProgram fresh;
        EXPECT_EQ(test::write_announcement(fresh.p, long_lines), c.status);
        EXPECT_EQ(read_file("mql.txt"), c.new_content ? test::records_of(long_lines) : c.old);
        EXPECT_EQ(inode_of("mql.txt"), inode);
        EXPECT_EQ(fresh.p.files.channels.open, nullptr);
        EXPECT_EQ(descriptors_left(), 0);
        EXPECT_EQ(entries("."), names);
        fs::remove("filler");
    }
}

TEST_F(PosixFilesFullDisk, NoOldFileLeavesAnEmptyOne) {
    fill(std::nullopt);
    EXPECT_EQ(run(long_lines), 61);
    ASSERT_TRUE(fs::exists("mql.txt"));
    EXPECT_EQ(fs::file_size("mql.txt"), 0u);
    EXPECT_EQ(descriptors_left(), 0);
}

// Written in place, the old file's own blocks take the new content.
TEST_F(PosixFilesFullDisk, InPlaceContentWithinTheOldFilesBlocksIsWritten) {
    fill(std::string(3000, 'o'));
    ASSERT_EQ(::link("mql.txt", "other-link"), 0);
    EXPECT_EQ(run(long_lines), 0);
    EXPECT_EQ(read_file("mql.txt"), test::records_of(long_lines));
}

// ---- the layer's own calls ----

class PosixFilesCalls : public PosixFilesFixture {};

const std::uint8_t abc[] = {'a', 'b', 'c'};

// In place, every call acts on the file itself, but the cut: the old bytes
// past the new ones go once the writes are done, and a file closed with
// nothing written over it keeps its old content.
TEST_F(PosixFilesCalls, InPlaceCutWaitsForTheLastWriteAndReservingKeepsContent) {
    write_file("f", "0123456789");
    ASSERT_EQ(::link("f", "second-link"), 0);
    PosixFiles files;
    const FileResult<int> h = files.open_for_writing((dir_ / "f").string());
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(descriptors_left(), 1);
    EXPECT_EQ(files.reserve_space(h.value, 100000), FileError::none);
    EXPECT_EQ(read_file("f"), "0123456789");
    EXPECT_EQ(files.cut_file(h.value), FileError::none);
    EXPECT_EQ(read_file("f"), "0123456789");
    EXPECT_EQ(files.write_file(h.value, abc, 3).value, 3u);
    EXPECT_EQ(read_file("f"), "abc3456789");
    EXPECT_EQ(files.seek_to_end(h.value), FileError::none);
    EXPECT_EQ(read_file("f"), "abc");
    EXPECT_EQ(files.sync_file(h.value), FileError::none);
    EXPECT_TRUE(files.is_disk_file(h.value));
    EXPECT_EQ(files.close_file(h.value), FileError::none);
    EXPECT_EQ(descriptors_left(), 0);

    const FileResult<int> again = files.open_for_writing((dir_ / "f").string());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(files.cut_file(again.value), FileError::none);
    EXPECT_EQ(files.close_file(again.value), FileError::none);
    EXPECT_EQ(read_file("f"), "abc");
}

// Replaced, the file holds its old content until a save that had content
// and no failure is closed; anything else leaves it as it was.
struct SaveCalls {
    const char* what;
    void (*calls)(PosixFiles& files, int handle);
    bool replaced;
};

const SaveCalls save_calls[] = {
    {"nothing written", [](PosixFiles&, int) {}, false},
    {"the cut, data, the flush",
     [](PosixFiles& files, int h) {
         files.reserve_space(h, 3);
         files.cut_file(h);
         files.write_file(h, abc, 3);
         files.seek_to_end(h);
         files.sync_file(h);
     },
     true},
    {"data not flushed before the close", [](PosixFiles& files, int h) { files.write_file(h, abc, 3); },
     true},
    {"a reservation that failed",
     [](PosixFiles& files, int h) {
         EXPECT_NE(files.reserve_space(h, std::size_t{1} << 62), FileError::none);
         files.write_file(h, abc, 3);
         files.sync_file(h);
     },
     false},
};

TEST_F(PosixFilesCalls, ReplacedFileChangesOnlyWhenAWholeSaveIsClosed) {
    for (const SaveCalls& c : save_calls) {
        SCOPED_TRACE(c.what);
        write_file("f", "0123456789");
        PosixFiles files;
        const FileResult<int> h = files.open_for_writing((dir_ / "f").string());
        ASSERT_TRUE(h.ok());
        c.calls(files, h.value);
        EXPECT_EQ(read_file("f"), "0123456789");
        EXPECT_TRUE(files.is_disk_file(h.value));
        EXPECT_EQ(files.close_file(h.value), FileError::none);
        EXPECT_EQ(read_file("f"), c.replaced ? "abc" : "0123456789");
        EXPECT_EQ(entries(dir_), std::set<std::string>{"f"});
        EXPECT_EQ(descriptors_left(), 0);
    }
}

// A save the process did not get to close: the layer going away, or the
// cleanup an ending signal runs.
TEST_F(PosixFilesCalls, UnfinishedSaveIsDroppedWithItsNewFile) {
    write_file("f", "0123456789");
    {
        PosixFiles files;
        const FileResult<int> h = files.open_for_writing((dir_ / "f").string());
        ASSERT_TRUE(h.ok());
        files.write_file(h.value, abc, 3);
        EXPECT_EQ(entries(dir_).size(), 2u) << "the new file stands beside the old";
    }
    EXPECT_EQ(read_file("f"), "0123456789");
    EXPECT_EQ(entries(dir_), std::set<std::string>{"f"});

    PosixFiles files;
    const FileResult<int> h = files.open_for_writing((dir_ / "f").string());
    ASSERT_TRUE(h.ok());
    files.write_file(h.value, abc, 3);
    files.sync_file(h.value);
    drop_unfinished_replacements();
    EXPECT_EQ(entries(dir_), std::set<std::string>{"f"});
    EXPECT_NE(files.close_file(h.value), FileError::none);  // its new file is gone
    EXPECT_EQ(read_file("f"), "0123456789");
}

}  // namespace
}  // namespace quentora
