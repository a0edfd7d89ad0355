// Replacing a file as a whole: the new content goes to a new file beside
// it, which is renamed over it once complete, so that whatever happens the
// file holds either its old content or its new one, never a mix.
#pragma once

#include <optional>
#include <string>

namespace quentora {

struct Replacement {
    int fd = -1;         // the new file, open for writing
    std::string target;  // the file replaced, with no symbolic link left in its path
    std::string aside;   // the new file's path, in the target's directory
    int slot = -1;       // where an ending signal finds `aside` to remove it
    unsigned mode = 0;   // the target's permission bits, set-id bits included
};

// A replacement for the file that `target_fd` has open under `path`, or
// nothing when renaming a new file over it would change what others see of
// it or cannot be done: not a regular file, other hard links, a mount
// point, anything of its owner, group, permissions, access control list,
// extended attributes or inode flags the new file cannot be given, a
// directory that takes no new file or is append-only or immutable. The new file is empty, open for
// reading and writing, and has all of these; the target is not touched.
std::optional<Replacement> begin_replacement(int target_fd, const std::string& path);

// The new file, closed already, takes the target's place; then the
// directory is flushed. 0, or the errno value of the failed rename (the
// new file then stays beside the untouched target until abandoned). Once
// the rename has been made the replacement has happened: a directory that
// cannot be flushed only leaves the rename less durable, and either
// content is whole.
int commit_replacement(Replacement& r);

// Whether a rename that failed with `err` says the target cannot be
// replaced at all (a mount point, another file system, a directory that
// allows no rename), so that it is to be written in place instead.
bool replacing_impossible(int err);

// Removes the new file; the target stays as it was. The descriptor must be
// closed already.
void abandon_replacement(Replacement& r);

// Removes every new file not yet renamed over its target. Async-signal-safe
// (unlink() only): for a signal that ends the process during a save.
void drop_unfinished_replacements() noexcept;

}  // namespace quentora
