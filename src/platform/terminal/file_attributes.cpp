#include "platform/terminal/file_attributes.h"

#include "platform/terminal/file_start.h"
#include "platform/terminal/xattr_copy_rules.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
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

// The id the kernel shows for an owner or group that this user namespace
// does not map; 65534, its default, where it does not say.
unsigned long overflow_id(const char* path) {
    const std::optional<std::string> text = read_file_start(path, 31);
    char* end = nullptr;
    const unsigned long id = text ? std::strtoul(text->c_str(), &end, 10) : 0;
    return text && end != text->c_str() ? id : 65534;
}

// Whether the owner and group `st` shows are the file's own. One that
// reads as the overflow id may be an owner this namespace cannot see: the
// new file could only be given the real owner of that number. A file
// truly owned by that id is then written in place too, keeping all it has.
bool owner_known(const struct stat& st) {
    return st.st_uid != overflow_id("/proc/sys/kernel/overflowuid") &&
           st.st_gid != overflow_id("/proc/sys/kernel/overflowgid");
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

// The access control list beyond the permission bits, as the kernel keeps
// it; a file whose bits say it all has none.
constexpr const char* access_list = "system.posix_acl_access";

// An attribute's value, or the error that gave none: ENODATA where the
// file has no attribute of that name, ENOTSUP where it can have none.
struct Attribute {
    std::string value;
    int error = 0;
};

Attribute attribute(int fd, const char* name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0) return {{}, errno};
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got == size) return {std::move(value), 0};
        if (got < 0 && errno != ERANGE) return {{}, errno};  // ERANGE: it grew meanwhile
    }
}

bool kept_none(const Attribute& a) { return a.error == ENODATA || a.error == ENOTSUP; }

// The list goes as the kernel gave it; where `from` has none, `to` must
// not keep one it took from its directory's default list either.
bool give_access_list(int from, int to) {
    const Attribute list = attribute(from, access_list);
    if (list.error == 0) return ::fsetxattr(to, access_list, list.value.data(), list.value.size(), 0) == 0;
    if (!kept_none(list)) return false;
    return ::fremovexattr(to, access_list) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// Where the file system keeps no access control lists the permission
// bits, compared already, are all there is.
bool same_access_list(int a, int b) {
    const Attribute first = attribute(a, access_list), second = attribute(b, access_list);
    if (first.error == 0 && second.error == 0) return first.value == second.value;
    return kept_none(first) && first.error == second.error;
}

// The system's rules for copying attributes, read when an attribute first
// asks for them.
struct CopyRules {
    std::optional<std::string> text;
};

// Extended attributes as the system's tools copy them, but for those its
// rules leave out; the POSIX access control lists go with the permissions,
// other kinds (NFSv4's) go as attributes, so that they are carried and
// compared too.
bool copied(const std::string& name, CopyRules& rules) {
    if (name.starts_with("system.posix_acl_")) return false;
    if (!rules.text) rules.text = read_xattr_copy_rules();
    return xattr_copy_action(*rules.text, name) != XattrCopyAction::skip;
}

// The copied attributes by name; none when they cannot be read.
std::optional<std::map<std::string, std::string>> attributes_of(int fd, CopyRules& rules) {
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
        std::string name(names.data() + at);
        at += name.size() + 1;
        if (!copied(name, rules)) continue;
        Attribute a = attribute(fd, name.c_str());
        if (a.error != 0) return std::nullopt;
        found.emplace(std::move(name), std::move(a.value));
    }
    return found;
}

bool give_attributes(int from, int to, CopyRules& rules) {
    const auto attributes = attributes_of(from, rules);
    if (!attributes) return false;
    for (const auto& [name, value] : *attributes)
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    return true;
}

bool same_attributes(int from, int to, CopyRules& rules) {
    struct stat a {}, b {};
    if (::fstat(from, &a) != 0 || ::fstat(to, &b) != 0) return false;
    if (a.st_uid != b.st_uid || a.st_gid != b.st_gid || (a.st_mode & 07777) != (b.st_mode & 07777))
        return false;
    const std::optional<unsigned> flags_a = flags_of(from), flags_b = flags_of(to);
    if (!flags_a || !flags_b || (*flags_a & ~own_flags) != (*flags_b & ~own_flags)) return false;
    const std::optional<unsigned> project_a = project_of(from), project_b = project_of(to);
    if (!project_a || !project_b || *project_a != *project_b) return false;
    const auto attributes_a = attributes_of(from, rules), attributes_b = attributes_of(to, rules);
    return attributes_a && attributes_b && *attributes_a == *attributes_b && same_access_list(from, to);
}

}  // namespace

bool carry_attributes(int from, int to) {
    struct stat st {};
    if (::fstat(from, &st) != 0 || !owner_known(st)) return false;
    // Owner and group first: changing them clears set-id bits and file
    // capabilities. The list's mask may take set-group-id away again, so
    // the mode is given once more after it.
    CopyRules rules;
    const bool given = give_owner(to, st) && give_access_list(from, to) &&
                       ::fchmod(to, st.st_mode & 07777) == 0 && give_attributes(from, to, rules) &&
                       give_flags(from, to) && give_project(from, to);
    return given && same_attributes(from, to, rules);
}

void restore_mode(int to, unsigned mode) {
    struct stat st {};
    if (::fstat(to, &st) == 0 && (st.st_mode & 07777) != mode) ::fchmod(to, mode);
}

}  // namespace quentora
