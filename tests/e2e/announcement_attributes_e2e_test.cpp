// What others see of mql.txt besides its bytes, before and after a save,
// as the system's own tools show it: for each kind of file, the content
// is new and everything else is as it was, whether the file was replaced
// or written in place.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "announcement_run.h"
#include "support/screen_texts.h"

namespace announcement_e2e {
namespace {

using quentora::test::records;
using quentora::test::typed;

const std::vector<std::string> lines = {"Marquelle sale", "", "from Monday", "", "", "", "", "", "", "ten"};
const std::string old_content = std::string(3000, 'o') + "\r\n";

// The user some rows run the program as, with a group of the same number,
// and another group of theirs. Not nobody: a file of the overflow id is
// always written in place.
constexpr uid_t user = 4320;
constexpr gid_t second_group = 4321;

bool as_user_with_second_group() {
    const gid_t groups[] = {second_group};
    return ::setgroups(1, groups) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
}

// What a shell command prints, with its errors, and whether it succeeded:
// a tool that is missing or refuses must not make two snapshots agree.
struct Output {
    std::string text;
    bool ok = false;
};
Output output_of(const std::string& command) {
    Output out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out.text += buffer.data();
    out.ok = ::pclose(pipe) == 0;
    return out;
}

// Everything the tools show of `name` in `dir` but its size and times.
Output attributes(const fs::path& dir, const std::string& name) {
    return output_of("cd '" + dir.string() + "' && getfacl -n " + name + " && getfattr -d -m - " +
                     name + " && lsattr " + name + " && stat -c '%A %a %u %g %h %F' " + name);
}

ino_t inode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct Kind {
    const char* what;
    const char* setup;     // run in the file's directory, on mql.txt with its old content
    bool as_user;          // the program runs as the user, a member of the second group too
    bool replaced;         // a new file takes the name; otherwise written in place
    const char* file;      // the file whose attributes are compared
    const char* also_new;  // another name that shows the new content, or null
};

const Kind kinds[] = {
    {"plain", "true", false, true, "mql.txt", nullptr},
    {"an access control list with a mask", "setfacl -m u:nobody:rw mql.txt", false, true, "mql.txt", nullptr},
    {"a directory's default list the file has not",
     "setfacl -d -m u:nobody:rwx .", false, true, "mql.txt", nullptr},
    {"extended attributes",
     "setfattr -n user.note -v x mql.txt && setfattr -n trusted.note -v y mql.txt && "
     "setfattr -n security.note -v z mql.txt",
     false, true, "mql.txt", nullptr},
    {"inode flags", "chattr +A +d +S mql.txt", false, true, "mql.txt", nullptr},
    {"set-id and sticky bits", "chmod 7754 mql.txt", false, true, "mql.txt", nullptr},
    // Writing clears them for a writer other than root; the owner has them back.
    {"a user's set-id file", "chown 4320:4320 mql.txt && chmod 6774 mql.txt", true, true, "mql.txt",
     nullptr},
    {"another owner only", "chown 4321 mql.txt", false, true, "mql.txt", nullptr},
    {"another group only", "chgrp 4321 mql.txt", false, true, "mql.txt", nullptr},
    {"a user's file in their second group", "chown 4320:4321 mql.txt", true, true, "mql.txt", nullptr},
    {"a user's group file owned by another",
     "chown 0:4320 mql.txt && chmod 664 mql.txt", true, false, "mql.txt", nullptr},
    {"a hard link", "ln mql.txt other", false, false, "mql.txt", "other"},
    {"a symbolic link", "mv mql.txt real.txt && ln -s real.txt mql.txt", false, true, "real.txt", nullptr},
    {"a bind mount", "cp mql.txt vol.txt && mount --bind vol.txt mql.txt", false, false, "mql.txt",
     "vol.txt"},
    // A new file there could neither be renamed over it nor removed.
    {"an append-only directory", "chattr +a .", false, false, "mql.txt", nullptr},
};

class AnnouncementAttributesE2E : public AnnouncementRunTest {
protected:
    fs::path copy_for_user() const { return root_ / "quentora"; }

    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "skipped: owners, trusted attributes, flags and mounts need root";
        start_in_a_fresh_directory(typed(lines));
        ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
        // Some rows run it as the user, who may not reach the build folder
        // (a clone in a private folder): they run a copy they can reach.
        fs::copy_file(e2e::program_under_test(), copy_for_user());
    }

    // A file system that keeps all of it, wherever the clone sits; empty
    // when none can be mounted.
    fs::path ext4() {
        const fs::path image = root_ / "ext4.img", point = root_ / "ext4";
        fs::create_directory(point);
        if (std::system(("truncate -s 8M " + image.string() + " && mkfs.ext4 -q -F " + image.string() +
                         " && mount -o loop " + image.string() + " " + point.string() +
                         " >/dev/null 2>&1")
                            .c_str()) != 0)
            return {};
        mounts_.push_back(point);
        return point;
    }
};

TEST_F(AnnouncementAttributesE2E, EveryKindOfFileKeepsAllButItsContent) {
    const fs::path point = ext4();
    if (point.empty()) GTEST_SKIP() << "skipped: no ext4 loop file system here";
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        const fs::path dir = point / std::to_string(&k - kinds);
        fs::create_directory(dir);
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
        write_file(dir / "mql.txt", old_content);
        ASSERT_EQ(std::system(("cd '" + dir.string() + "' && " + k.setup).c_str()), 0) << k.setup;
        if (std::string(k.setup).find("mount") != std::string::npos) mounts_.push_back(dir / "mql.txt");
        const Output before = attributes(dir, k.file);
        ASSERT_TRUE(before.ok) << before.text;
        const ino_t inode = inode_of(dir / k.file);
        const std::set<std::string> names = entries(dir);
        launch_.dir = dir;
        launch_.prepare = k.as_user ? as_user_with_second_group : std::function<bool()>();
        launch_.program = k.as_user ? copy_for_user() : fs::path(e2e::program_under_test());
        const Outcome run = announcement_e2e::run(launch_);
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(read_file(dir / "mql.txt"), records(lines));
        if (k.also_new != nullptr) {
            EXPECT_EQ(read_file(dir / k.also_new), records(lines));
        }
        const Output after = attributes(dir, k.file);
        EXPECT_TRUE(after.ok) << after.text;
        EXPECT_EQ(after.text, before.text);
        EXPECT_EQ(inode_of(dir / k.file) != inode, k.replaced);
        EXPECT_EQ(entries(dir), names);
    }
}

// The system's rules for copying extended attributes (/etc/xattr.conf):
// what they skip is neither carried nor compared, so the new file goes
// without it; rules that cannot be read skip nothing.
struct Rules {
    const char* what;
    const char* text;     // the rules the program finds
    mode_t mode;          // of the rules' file
    bool as_user;         // the program runs as the user, the file's owner
    const char* skipped;  // the attribute the new file goes without, or null
};

const Rules rules[] = {
    {"a skipped family", "user.Beagle.* skip\nuser.other skip\n", 0644, false, "user.Beagle.x"},
    {"no rules", "", 0644, false, nullptr},
    {"rules the user may not read", "user.Beagle.* skip\n", 0, true, nullptr},
};

// In the child: `path` shows as the system's rules, to it alone.
bool with_rules(const fs::path& path) {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(path.c_str(), "/etc/xattr.conf", nullptr, MS_BIND, nullptr) == 0;
}

// `text` without its lines that begin with `start`.
std::string without_lines(const std::string& text, const std::string& start) {
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        if (text.compare(at, start.size(), start) != 0) kept += text.substr(at, end - at);
        at = end;
    }
    return kept;
}

TEST_F(AnnouncementAttributesE2E, WhatTheSystemsRulesSkipIsLeftBehind) {
    if (!fs::exists("/etc/xattr.conf")) GTEST_SKIP() << "skipped: no /etc/xattr.conf to stand in for";
    const fs::path point = ext4();
    if (point.empty()) GTEST_SKIP() << "skipped: no ext4 loop file system here";
    for (const Rules& r : rules) {
        SCOPED_TRACE(r.what);
        const fs::path dir = point / std::to_string(&r - rules), file = root_ / ("rules" + std::to_string(&r - rules));
        fs::create_directory(dir);
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
        write_file(file, r.text);
        ASSERT_EQ(::chmod(file.c_str(), r.mode), 0);
        write_file(dir / "mql.txt", old_content);
        ASSERT_EQ(std::system(("cd '" + dir.string() + "' && chown " + (r.as_user ? "4320:4320" : "0:0") +
                               " mql.txt && setfattr -n user.Beagle.x -v b mql.txt && "
                               "setfattr -n user.note -v n mql.txt")
                                  .c_str()),
                  0);
        const Output before = attributes(dir, "mql.txt");
        ASSERT_TRUE(before.ok) << before.text;
        const ino_t inode = inode_of(dir / "mql.txt");
        launch_.dir = dir;
        launch_.prepare = [&r, file] { return with_rules(file) && (!r.as_user || as_user_with_second_group()); };
        launch_.program = r.as_user ? copy_for_user() : fs::path(e2e::program_under_test());
        const Outcome run = announcement_e2e::run(launch_);
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(read_file(dir / "mql.txt"), records(lines));
        const Output after = attributes(dir, "mql.txt");
        EXPECT_TRUE(after.ok) << after.text;
        EXPECT_EQ(after.text, r.skipped == nullptr ? before.text
                                                   : without_lines(before.text, std::string(r.skipped) + "="));
        EXPECT_NE(after.text.find("user.note="), std::string::npos) << after.text;
        EXPECT_NE(inode_of(dir / "mql.txt"), inode);
        EXPECT_EQ(entries(dir), std::set<std::string>{"mql.txt"});
    }
}

// Attributes the file system answers as given or taken away but never
// touches: read back, the new file differs, and the save goes in place.
struct Unmade {
    const char* what;
    const char* setup;  // run in the file's directory, on mql.txt with its old content
};

const Unmade unmade[] = {
    {"an access control list", "setfacl -m u:nobody:rw mql.txt"},
    {"an extended attribute", "setfattr -n user.note -v x mql.txt"},
    {"a directory's default list the file has not", "setfacl -d -m u:nobody:rwx ."},
};

TEST_F(AnnouncementAttributesE2E, ACopyThatWasNotMadeIsFoundOut) {
    const fs::path point = ext4();
    if (point.empty()) GTEST_SKIP() << "skipped: no ext4 loop file system here";
    for (const Unmade& u : unmade) {
        SCOPED_TRACE(u.what);
        const fs::path dir = point / std::to_string(&u - unmade);
        fs::create_directory(dir);
        write_file(dir / "mql.txt", old_content);
        ASSERT_EQ(std::system(("cd '" + dir.string() + "' && " + u.setup).c_str()), 0) << u.setup;
        const Output before = attributes(dir, "mql.txt");
        ASSERT_TRUE(before.ok) << before.text;
        const ino_t inode = inode_of(dir / "mql.txt");
        launch_.dir = dir;
        const Injection silent{{SYS_fsetxattr, SYS_fremovexattr}, Injection::any, 0, 0, 0};
        launch_.prepare = [&silent] { return inject(silent); };
        const Outcome run = announcement_e2e::run(launch_);
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(read_file(dir / "mql.txt"), records(lines));
        EXPECT_EQ(attributes(dir, "mql.txt").text, before.text);
        EXPECT_EQ(inode_of(dir / "mql.txt"), inode);
        EXPECT_EQ(entries(dir), std::set<std::string>{"mql.txt"});
    }
}

// A user namespace that maps root and nobody alone, as rootless containers
// often do. An owner or group outside it reads as the overflow id there,
// and that id, mapped, is the real nobody's.
constexpr const char* root_and_nobody = "0 0 1\n65534 65534 1\n";

bool write_map(pid_t pid, const char* map) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + map;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const auto size = static_cast<ssize_t>(std::strlen(root_and_nobody));
    const bool written = ::write(fd, root_and_nobody, static_cast<std::size_t>(size)) == size;
    return ::close(fd) == 0 && written;
}

// Whether the child `pid` ended with exit status 0.
bool succeeded(pid_t pid) {
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the child: root in such a namespace. Only a process outside it may
// map more than its own ids, so a helper forked first writes the maps.
bool in_a_namespace_of_root_and_nobody() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return false;
    const pid_t self = ::getpid(), helper = ::fork();
    if (helper == 0) {
        ::close(ready[1]);
        char c = 0;
        const bool mapped =
            ::read(ready[0], &c, 1) == 1 && write_map(self, "uid_map") && write_map(self, "gid_map");
        ::_exit(mapped ? 0 : 1);
    }
    ::close(ready[0]);
    const bool told = helper > 0 && ::unshare(CLONE_NEWUSER) == 0 && ::write(ready[1], "u", 1) == 1;
    ::close(ready[1]);
    return succeeded(helper) && told && ::getuid() == 0 && ::getgid() == 0;
}

bool namespaces_available() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(in_a_namespace_of_root_and_nobody() ? 0 : 1);
    return succeeded(child);
}

struct Unseen {
    const char* what;
    uid_t owner;
    gid_t group;
};

const Unseen unseen[] = {
    {"owner and group", 1000, 1000},
    {"owner only", 1000, 0},
    {"group only", 0, 1000},
};

// The new file could only be given nobody for what the namespace cannot
// see: the file is written in place and keeps its owner and group.
TEST_F(AnnouncementAttributesE2E, AnOwnerTheUserNamespaceCannotSeeIsKept) {
    if (!namespaces_available())
        GTEST_SKIP() << "skipped: no user namespace mapping root and nobody can be made here";
    for (const Unseen& u : unseen) {
        SCOPED_TRACE(u.what);
        const fs::path dir = dir_ / std::to_string(&u - unseen), file = dir / "mql.txt";
        fs::create_directory(dir);
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
        write_file(file, old_content);
        ASSERT_EQ(::chown(file.c_str(), u.owner, u.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        const ino_t inode = inode_of(file);
        launch_.dir = dir;
        launch_.prepare = in_a_namespace_of_root_and_nobody;
        const Outcome run = announcement_e2e::run(launch_);
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(read_file(file), records(lines));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, u.owner);
        EXPECT_EQ(st.st_gid, u.group);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        EXPECT_EQ(st.st_ino, inode);
        EXPECT_EQ(entries(dir), std::set<std::string>{"mql.txt"});
    }
}

}  // namespace
}  // namespace announcement_e2e
