#include "platform/terminal/posix_files.h"

#include "platform/terminal/file_attributes.h"
#include "platform/terminal/in_place_writing.h"
#include "platform/terminal/session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

namespace quentora {

static_assert(max_path_length == PATH_MAX - 1, "the host's path limit");

namespace {

FileError failed(HostCall call = HostCall::usual) { return file_error_from_errno(errno, call); }

bool regular_file(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Why a freshly opened file may not be written, as an errno value, or 0.
// Root may write a file without write permission, and locks are only
// advisory here, so both are looked at rather than left to open(). The
// program's own new file is written whatever mode the umask gave it.
int refusal_after_opening(int fd, bool own) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return 0;
    if (!own && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return EAGAIN;
    // Only a lock someone holds refuses the file; a file system without
    // locks (ENOLCK, EOPNOTSUPP) has none to hold.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? errno : 0;
    ::flock(fd, LOCK_UN);
    return 0;
}

// What open() needs for all our files: no cut, no wait for a FIFO's
// reader, no controlling terminal, not inherited.
constexpr int open_flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr mode_t new_file_mode = 0666;  // less the umask

}  // namespace

FileResult<std::string> PosixFiles::current_directory() {
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    if (!path) return {{}, failed(HostCall::directory)};
    return {path.get(), FileError::none};
}

FileError PosixFiles::check_drive() {
    struct statvfs vfs {};
    return ::statvfs(".", &vfs) == 0 ? FileError::none : failed(HostCall::directory);
}

namespace {

// What a write did: the bytes that went in, and the errno value of the
// write that failed, or 0.
struct Written {
    std::size_t count = 0;
    int err = 0;
};

Written write_all(int handle, const std::uint8_t* data, std::size_t count) {
    Written w;
    while (w.count < count) {
        const ssize_t n = ::write(handle, data + w.count, count - w.count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {w.count, errno};
        if (n == 0) break;  // nothing more fits
        w.count += static_cast<std::size_t>(n);
    }
    return w;
}

FileResult<std::size_t> answer(const Written& w) {
    return {w.count, w.err == 0 ? FileError::none : file_error_from_errno(w.err)};
}

// No room, as opposed to a limit or a failing device: the old file's own
// blocks may still take the content.
bool no_room(const Written& w, std::size_t asked) {
    return w.err == ENOSPC || w.err == EDQUOT || (w.err == 0 && w.count < asked);
}

FileError move_to_end(int handle) {
    if (::lseek(handle, 0, SEEK_END) >= 0 || errno == ESPIPE) return FileError::none;
    return failed();
}

FileError reserve(int handle, std::size_t bytes) {
    if (bytes == 0 || !regular_file(handle)) return FileError::none;
    for (;;) {
        if (::fallocate(handle, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0)
            return FileError::none;
        if (errno == EINTR) continue;
        // This file system cannot reserve: the writes find out instead.
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return FileError::none;
        return failed();
    }
}

FileError flush(int handle) {
    for (;;) {
        if (::fsync(handle) == 0) return FileError::none;
        if (errno == EINTR) continue;
        // A FIFO or a special file has nothing to flush.
        if (errno == EINVAL || errno == EROFS) return FileError::none;
        return failed();
    }
}

}  // namespace

PosixFiles::~PosixFiles() {
    hold_ending_signals(false);
    for (auto& [handle, save] : saves_) {
        ::close(handle);
        ::close(save.target);
        abandon_replacement(save.replacement);
    }
    forget_own();
}

FileResult<int> PosixFiles::adopt(int fd, bool own) {
    int refusal = refusal_after_opening(fd, own);
    if (refusal == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) refusal = errno;
    }
    if (refusal == 0) return {fd, FileError::none};
    close_file(fd);
    return {-1, file_error_from_errno(refusal)};
}

// The handle of a save by replacement when the file allows one (the file
// itself is kept open beside it, in case the save must go in place after
// all), else the file itself.
int PosixFiles::save_or_in_place(int fd, const std::string& path) {
    std::optional<Replacement> replacement = begin_replacement(fd, path);
    if (!replacement) return fd;
    const int handle = replacement->fd;
    saves_[handle] = Save{{}, std::move(*replacement), fd};
    return handle;
}

FileResult<int> PosixFiles::open_for_writing(const std::string& path) {
    int fd = ::open(path.c_str(), open_flags);
    const int err = errno;
    if (fd < 0 && err == EACCES) fd = reopen_own(path);
    if (fd < 0) return {-1, file_error_from_errno(err)};
    const bool own = is_own(fd);
    if (own) forget_own();
    const FileResult<int> opened = adopt(fd, own);
    if (!opened.ok()) return opened;
    return {save_or_in_place(opened.value, path), FileError::none};
}

FileResult<int> PosixFiles::create_file(const std::string& path) {
    int fd = ::open(path.c_str(), open_flags | O_CREAT | O_EXCL, new_file_mode);
    if (fd >= 0) {
        remember_own(fd);
        return adopt(fd, true);
    }
    if (errno == EEXIST) fd = ::open(path.c_str(), open_flags | O_CREAT, new_file_mode);
    if (fd < 0) return {-1, failed(HostCall::creating)};
    return adopt(fd, false);
}

FileError PosixFiles::close_file(int handle) {
    const auto save = saves_.find(handle);
    if (save != saves_.end()) {
        Save s = std::move(save->second);
        saves_.erase(save);
        return close_save(handle, std::move(s));
    }
    const FileError ended = end_in_place(handle);
    // The descriptor is released even when close() reports an error.
    if (::close(handle) != 0 && errno != EINTR) return failed();
    return ended;
}

// The cut of a file written in place, once its writes are done: not before
// new bytes went over the old ones, and kept pending until it is made.
FileError PosixFiles::make_pending_cut(int handle) {
    const auto found = in_place_.find(handle);
    if (found == in_place_.end()) return FileError::none;
    InPlace& file = found->second;
    if (!file.cut_pending || !file.overwritten) return FileError::none;
    if (const int err = end_at_position(handle); err != 0) {
        // Reported on the terminal meanwhile, and tried again at the closing.
        hold_ending_signals(false);
        return file_error_from_errno(err);
    }
    // The file ends at its new content: no zeros are left past it.
    file.cut_pending = false;
    file.zeros_from = -1;
    hold_ending_signals(false);
    return FileError::none;
}

// A file written in place and now closed ends where the writes did: never
// new bytes followed by a rest of the old content. With nothing written
// over it, it keeps its old content, without the zeros its reservation
// added.
FileError PosixFiles::end_in_place(int handle) {
    const FileError cut = make_pending_cut(handle);
    const auto found = in_place_.find(handle);
    if (found == in_place_.end()) return cut;
    const InPlace file = found->second;
    in_place_.erase(found);
    const int err = file.overwritten ? 0 : cut_to(handle, file.zeros_from);
    hold_ending_signals(false);
    return err == 0 ? cut : file_error_from_errno(err);
}

// Renames the new file over the old one once it holds what was written
// and is on the disk; a save that failed, or had nothing written, is
// dropped: the old file stays and the failure already answered stands. A
// file that no rename can replace gets the new content in place.
FileError PosixFiles::close_save(int handle, Save save) {
    if (!save.commits()) {
        ::close(handle);
        ::close(save.target);
        abandon_replacement(save.replacement);
        return FileError::none;
    }
    FileError error = save.flushed ? FileError::none : flush_save(handle, save);
    const off_t length = ::lseek(handle, 0, SEEK_END);
    std::optional<std::vector<std::uint8_t>> content;
    if (error == FileError::none && length >= 0) content = content_of(handle, length);
    if (::close(handle) != 0 && errno != EINTR && error == FileError::none) error = failed();
    int err = error == FileError::none ? commit_replacement(save.replacement) : 0;
    if (error == FileError::none && err != 0 && replacing_impossible(err) && content) {
        // Its own room goes back before the old file is asked for more.
        abandon_replacement(save.replacement);
        if (regular_file(save.target)) hold_ending_signals(true);
        err = write_over(save.target, *content);
        hold_ending_signals(false);
    }
    abandon_replacement(save.replacement);
    if (::close(save.target) != 0 && errno != EINTR && err == 0 && error == FileError::none)
        error = failed();
    return err != 0 ? file_error_from_errno(err) : error;
}

// Every answer on a save's handle: an error spoils it; a cut or a write
// gives it content to put in place.
void PosixFiles::note(int handle, FileError answer, bool writes) {
    const auto save = saves_.find(handle);
    if (save == saves_.end()) return;
    save->second.note(answer, writes);
    if (writes) save->second.flushed = false;
}

// The new file on the disk as it is to take the old one's place: with the
// old one's mode (a writer other than root has cleared its set-id bits)
// and all that went to it. Flushed once, it needs no flush at its closing
// unless more goes to it.
FileError PosixFiles::flush_save(int handle, Save& save) {
    restore_mode(handle, save.replacement.mode);
    const FileError answer = flush(handle);
    save.note(answer);
    save.flushed = answer == FileError::none;
    return answer;
}

void PosixFiles::remember_own(int fd) {
    forget_own();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept >= 0) own_new_ = OwnNewFile{st.st_dev, st.st_ino, kept};
}

bool PosixFiles::is_own(int fd) const {
    struct stat st {};
    return own_new_ && ::fstat(fd, &st) == 0 && st.st_dev == own_new_->dev &&
           st.st_ino == own_new_->ino;
}

// A descriptor of the program's own new file when `path` still names it.
int PosixFiles::reopen_own(const std::string& path) const {
    struct stat st {};
    if (!own_new_ || ::stat(path.c_str(), &st) != 0 || st.st_dev != own_new_->dev ||
        st.st_ino != own_new_->ino)
        return -1;
    return ::fcntl(own_new_->fd, F_DUPFD_CLOEXEC, 0);
}

void PosixFiles::forget_own() {
    if (own_new_) ::close(own_new_->fd);
    own_new_.reset();
}

// A save's new file is cut at once; a file written in place keeps its old
// content until its writes are done.
FileError PosixFiles::cut_file(int handle) {
    const auto save = saves_.find(handle);
    if (save == saves_.end()) {
        if (regular_file(handle)) in_place_[handle].cut_pending = true;
        return FileError::none;
    }
    save->second.cut = true;
    const int err = end_at_position(handle);
    const FileError answer = err == 0 ? FileError::none : file_error_from_errno(err);
    note(handle, answer, true);
    return answer;
}

FileResult<std::size_t> PosixFiles::write_file(int handle, const std::uint8_t* data,
                                               std::size_t count) {
    if (count == 0) return {0, FileError::none};
    const auto save = saves_.find(handle);
    if (save != saves_.end()) return write_save(handle, save->second, data, count);
    const auto file = in_place_.find(handle);
    if (file == in_place_.end()) return answer(write_all(handle, data, count));
    // From the first byte over the old ones to the cut no ending signal
    // leaves the file part new, part old.
    hold_ending_signals(true);
    const Written w = write_all(handle, data, count);
    if (w.count > 0) file->second.overwritten = true;
    // A failure is reported on the terminal, whose writes may wait.
    if (w.err != 0 || w.count < count) hold_ending_signals(false);
    return answer(w);
}

// A write to the new file that finds no room, before any failure: the
// content so far and this write's go over the old file in place, once the
// new file has given its room back.
FileResult<std::size_t> PosixFiles::write_save(int handle, Save& save, const std::uint8_t* data,
                                               std::size_t count) {
    const off_t start = ::lseek(handle, 0, SEEK_CUR);
    const Written w = write_all(handle, data, count);
    if (!save.failed && start >= 0 && no_room(w, count)) {
        std::optional<std::vector<std::uint8_t>> content = content_of(handle, start);
        if (content) {
            content->insert(content->end(), data, data + count);
            const FileError moved = go_in_place(handle, std::max(save.room, content->size()), *content);
            return {moved == FileError::none ? count : 0, moved};
        }
    }
    FileResult<std::size_t> written = answer(w);
    // A short count is a full disk: it spoils a save as an error does.
    note(handle, written.ok() && written.value == count ? FileError::none : FileError::disk_full,
         true);
    return written;
}

FileError PosixFiles::seek_to_end(int handle) {
    FileError answer = make_pending_cut(handle);
    if (answer == FileError::none) answer = move_to_end(handle);
    note(handle, answer);
    return answer;
}

bool PosixFiles::is_disk_file(int handle) { return regular_file(handle); }

FileError PosixFiles::reserve_space(int handle, std::size_t bytes) {
    const auto save = saves_.find(handle);
    if (save == saves_.end()) {
        if (bytes == 0 || !regular_file(handle)) return FileError::none;
        // Zeros past the old content are as much a change as new bytes.
        hold_ending_signals(true);
        const Reservation reserved = reserve_in_place(handle, bytes);
        if (reserved.zeros_from >= 0) in_place_[handle].zeros_from = reserved.zeros_from;
        else hold_ending_signals(false);
        return reserved.err == 0 ? FileError::none : file_error_from_errno(reserved.err);
    }
    save->second.room = bytes;
    FileError answer = reserve(handle, bytes);
    if (answer == FileError::disk_full && !save->second.written)
        answer = go_in_place(handle, bytes, {});
    note(handle, answer);
    return answer;
}

// No room for the new file beside the old one, while the old one's blocks
// and the free ones may still take the content, as they always did: the
// new file gives all its room back first, then the old one's growth is
// reserved, and only then does the handle become the file itself, with
// `content`, the content so far, written over it from the start. A
// reservation that fails leaves the old file as it was and the save
// spoilt.
FileError PosixFiles::go_in_place(int handle, std::size_t bytes,
                                  const std::vector<std::uint8_t>& content) {
    Save& save = saves_.at(handle);
    abandon_replacement(save.replacement);
    save.failed = true;
    // Cutting an empty file still frees the blocks reserved past its end.
    if (::ftruncate(handle, 0) != 0) return failed();
    hold_ending_signals(true);
    const Reservation reserved = reserve_in_place(save.target, bytes);
    if (reserved.err != 0) {
        hold_ending_signals(false);
        return file_error_from_errno(reserved.err);
    }
    // dup3 closes the new file.
    if (::dup3(save.target, handle, O_CLOEXEC) < 0) {
        const FileError error = failed();
        cut_to(save.target, reserved.zeros_from);
        hold_ending_signals(false);
        return error;
    }
    ::close(save.target);
    const bool cut = save.cut;
    saves_.erase(handle);
    InPlace& file = in_place_[handle];
    file.cut_pending = cut;
    file.zeros_from = reserved.zeros_from;
    if (content.empty()) {
        if (reserved.zeros_from < 0) hold_ending_signals(false);
        return FileError::none;
    }
    FileError error = FileError::none;
    if (::lseek(handle, 0, SEEK_SET) < 0) error = failed();
    const Written w = error == FileError::none ? write_all(handle, content.data(), content.size())
                                               : Written{};
    if (w.count > 0) file.overwritten = true;
    if (w.err != 0) error = file_error_from_errno(w.err);
    else if (error == FileError::none && w.count < content.size()) error = FileError::disk_full;
    if (error != FileError::none) hold_ending_signals(false);
    return error;
}

FileError PosixFiles::sync_file(int handle) {
    const auto save = saves_.find(handle);
    if (save != saves_.end()) return flush_save(handle, save->second);
    const FileError answer = make_pending_cut(handle);
    return answer == FileError::none ? flush(handle) : answer;
}

}  // namespace quentora
