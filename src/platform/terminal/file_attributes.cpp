#include "platform/terminal/file_attributes.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <linux/fs.h>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quentora {

namespace {

// Inode flags that the file system sets by itself (the layout of the data,
// encryption from the directory, states of its own): neither given nor
// compared. Append-only and immutable files never come this far.
constexpr unsigned own_flags = FS_DIRTY_FL | FS_COMPRBLK_FL | FS_ENCRYPT_FL | FS_INDEX_FL |
                               FS_HUGE_FILE_FL | FS_EXTENT_FL | FS_VERITY_FL | FS_EA_INODE_FL |
                               FS_EOFBLOCKS_FL | FS_INLINE_DATA_FL | FS_CASEFOLD_FL |
                               FS_RESERVED_FL;

// The inode flags, 0 where the file system keeps none.
std::optional<unsigned> flags_of(int fd) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) return static_cast<unsigned>(flags);
    if (errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL) return 0u;
    return std::nullopt;
}

// The project, 0 where the file system keeps none.
std::optional<unsigned> project_of(int fd) {
    fsxattr fsx {};
    if (::ioctl(fd, FS_IOC_FSGETXATTR, &fsx) == 0) return fsx.fsx_projid;
    if (errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL) return 0u;
    return std::nullopt;
}

bool give_owner(int to, const struct stat& from) {
    struct stat st {};
    if (::fstat(to, &st) != 0) return false;
    // Each on its own: a user may give a file one of their groups, never
    // another owner.
    const uid_t owner = st.st_uid == from.st_uid ? static_cast<uid_t>(-1) : from.st_uid;
    const gid_t group = st.st_gid == from.st_gid ? static_cast<gid_t>(-1) : from.st_gid;
    return (owner == static_cast<uid_t>(-1) && group == static_cast<gid_t>(-1)) ||
           ::fchown(to, owner, group) == 0;
}

bool give_flags(int from, int to) {
    const std::optional<unsigned> want = flags_of(from);
    const std::optional<unsigned> have = flags_of(to);
    if (!want || !have) return false;
    const unsigned flags = (*have & own_flags) | (*want & ~own_flags);
    if (flags == *have) return true;
    int value = static_cast<int>(flags);
    return ::ioctl(to, FS_IOC_SETFLAGS, &value) == 0;
}

bool give_project(int from, int to) {
    const std::optional<unsigned> want = project_of(from);
    if (!want) return false;
    if (*want == 0) return true;
    fsxattr fsx {};
    if (::ioctl(to, FS_IOC_FSGETXATTR, &fsx) != 0) return false;
    fsx.fsx_projid = *want;
    return ::ioctl(to, FS_IOC_FSSETXATTR, &fsx) == 0;
}

// Extended attributes as the system's tools copy them, but for those its
// configuration leaves to the kernel; the POSIX access control lists go
// with the permissions, other kinds (NFSv4's) go as attributes, so that
// they are carried and compared too.
int copied(const char* name, struct error_context* context) {
    if (std::string_view(name).starts_with("system.posix_acl_")) return 0;
    return attr_copy_action(name, context) != ATTR_ACTION_SKIP;
}

std::optional<std::string> attribute(int fd, const char* name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got == size) return value;
        if (got < 0 && errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
    }
}

// The copied attributes by name; none when they cannot be read.
std::optional<std::map<std::string, std::string>> attributes_of(int fd) {
    std::map<std::string, std::string> found;
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
        if (errno == ENOTSUP) return found;
        return std::nullopt;
    }
    std::vector<char> names(static_cast<std::size_t>(size) + 1, '\0');
    size = ::flistxattr(fd, names.data(), names.size() - 1);
    if (size < 0) return std::nullopt;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        const char* name = names.data() + at;
        at += std::string(name).size() + 1;
        if (!copied(name, nullptr)) continue;
        std::optional<std::string> value = attribute(fd, name);
        if (!value) return std::nullopt;
        found.emplace(name, std::move(*value));
    }
    return found;
}

// Where the file system keeps no access control lists the permission
// bits, compared already, are all there is.
bool same_acl(int a, int b) {
    const acl_t first = ::acl_get_fd(a);
    const bool none_kept = first == nullptr && (errno == ENOTSUP || errno == ENOSYS);
    const acl_t second = ::acl_get_fd(b);
    if (none_kept && second == nullptr && (errno == ENOTSUP || errno == ENOSYS)) return true;
    const bool same = first != nullptr && second != nullptr && ::acl_cmp(first, second) == 0;
    if (first != nullptr) ::acl_free(first);
    if (second != nullptr) ::acl_free(second);
    return same;
}

bool same_attributes(int from, int to) {
    struct stat a {}, b {};
    if (::fstat(from, &a) != 0 || ::fstat(to, &b) != 0) return false;
    if (a.st_uid != b.st_uid || a.st_gid != b.st_gid || (a.st_mode & 07777) != (b.st_mode & 07777))
        return false;
    const std::optional<unsigned> flags_a = flags_of(from), flags_b = flags_of(to);
    if (!flags_a || !flags_b || (*flags_a & ~own_flags) != (*flags_b & ~own_flags)) return false;
    const std::optional<unsigned> project_a = project_of(from), project_b = project_of(to);
    if (!project_a || !project_b || *project_a != *project_b) return false;
    const auto attributes_a = attributes_of(from), attributes_b = attributes_of(to);
    return attributes_a && attributes_b && *attributes_a == *attributes_b && same_acl(from, to);
}

}  // namespace

bool carry_attributes(int from, int to) {
    struct stat st {};
    if (::fstat(from, &st) != 0) return false;
    // Owner and group first: changing them clears set-id bits and file
    // capabilities. The list's mask may take set-group-id away again, so
    // the mode is given once more after it.
    const bool given = give_owner(to, st) && ::perm_copy_fd(nullptr, from, nullptr, to, nullptr) == 0 &&
                       ::fchmod(to, st.st_mode & 07777) == 0 &&
                       ::attr_copy_fd(nullptr, from, nullptr, to, copied, nullptr) == 0 &&
                       give_flags(from, to) && give_project(from, to);
    return given && same_attributes(from, to);
}

void restore_mode(int to, unsigned mode) {
    struct stat st {};
    if (::fstat(to, &st) == 0 && (st.st_mode & 07777) != mode) ::fchmod(to, mode);
}

}  // namespace quentora
