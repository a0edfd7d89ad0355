#include "platform/terminal/file_replacement.h"

#include "platform/terminal/file_attributes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quentora {

namespace {

// The paths of new files not yet renamed, where a signal handler can read
// them: written before `armed` is set, and left alone while it is.
struct PendingSlot {
    std::array<char, PATH_MAX> path{};
    volatile std::sig_atomic_t armed = 0;
    bool taken = false;
};
// The program replaces one file at a time; a few more slots cost nothing.
std::array<PendingSlot, 4> pending;

int claim_slot() {
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (!pending[i].taken) {
            pending[i].taken = true;
            return static_cast<int>(i);
        }
    return -1;
}

void arm(int slot, const std::string& path) {
    PendingSlot& s = pending[static_cast<std::size_t>(slot)];
    s.armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(s.path.data(), path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    s.armed = 1;
}

void release_slot(int slot) {
    PendingSlot& s = pending[static_cast<std::size_t>(slot)];
    s.armed = 0;
    s.taken = false;
}

// `path` with every symbolic link resolved, when it still names the file
// `st` describes: the link is followed once, and its target replaced.
std::optional<std::string> resolved(const std::string& path, const struct stat& st) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    struct stat now {};
    if (!real || ::stat(real.get(), &now) != 0) return std::nullopt;
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) return std::nullopt;
    return std::string(real.get());
}

// A name in the target's directory that no other save uses: hidden, with
// the target's name, this process and a counter in it.
std::string aside_name(const std::string& target) {
    static unsigned counter = 0;
    const std::size_t slash = target.rfind('/');
    return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + "." +
           std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".new";
}

// Creates the new file, its path armed in `slot` before it exists so that
// no signal can leave it behind; -1 when the directory takes none.
int create_aside(const std::string& target, int slot, std::string& aside) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        aside = aside_name(target);
        if (aside.size() >= PATH_MAX) return -1;
        arm(slot, aside);
        // Readable: a save that must go in place after all takes its
        // content from here.
        const int fd = ::open(aside.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                              0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::string directory_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// A file mounted over the name (a bind mount, a container's volume): a
// rename cannot put another file there, nor should it.
bool mount_point(const std::string& target, const struct stat& st) {
    struct statx sx {};
    if (::statx(AT_FDCWD, target.c_str(), AT_SYMLINK_NOFOLLOW, 0, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
        (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
        return true;
    struct stat dir {};
    return ::stat(directory_of(target).c_str(), &dir) != 0 || dir.st_dev != st.st_dev;
}

// An append-only or immutable directory: a new file made there could be
// neither renamed over the target nor removed again.
bool directory_keeps_its_names(const std::string& target) {
    const int fd = ::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    int flags = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

void sync_directory_of(const std::string& path) {
    const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    while (::fsync(fd) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

}  // namespace

std::optional<Replacement> begin_replacement(int target_fd, const std::string& path) {
    struct stat st {};
    if (::fstat(target_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return std::nullopt;
    std::optional<std::string> target = resolved(path, st);
    if (!target || mount_point(*target, st) || directory_keeps_its_names(*target))
        return std::nullopt;
    Replacement r;
    r.mode = st.st_mode & 07777;
    r.slot = claim_slot();
    if (r.slot < 0) return std::nullopt;
    r.target = std::move(*target);
    r.fd = create_aside(r.target, r.slot, r.aside);
    if (r.fd >= 0 && carry_attributes(target_fd, r.fd)) return r;
    if (r.fd >= 0) ::close(r.fd);
    r.fd = -1;
    abandon_replacement(r);
    return std::nullopt;
}

int commit_replacement(Replacement& r) {
    if (::rename(r.aside.c_str(), r.target.c_str()) != 0) return errno;
    release_slot(r.slot);
    r.slot = -1;
    sync_directory_of(r.target);
    return 0;
}

// EPERM: the directory's flags, or a sticky directory, allow no rename.
bool replacing_impossible(int err) { return err == EBUSY || err == EXDEV || err == EPERM; }

void abandon_replacement(Replacement& r) {
    if (r.slot < 0) return;
    ::unlink(r.aside.c_str());
    release_slot(r.slot);
    r.slot = -1;
}

void drop_unfinished_replacements() noexcept {
    for (const PendingSlot& s : pending)
        if (s.armed) ::unlink(s.path.data());
}

}  // namespace quentora
