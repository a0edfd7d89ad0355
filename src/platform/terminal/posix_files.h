// DOS's file services on POSIX files. Host errors become DOS's answers
// through one table.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_services.h"
#include "platform/save_on_close.h"
#include "platform/terminal/file_replacement.h"
#include "platform/terminal/posix_errors.h"

namespace quentora {

// A regular file with one link, no mount over it, and nothing a new file
// could not be given, is saved by replacement: the handle that
// open_for_writing gives is a new file beside it, renamed over it when it is
// closed complete (see file_services.h). Anything else is written in place, and
// so is a replacement that finds no room or no rename: in place, room for
// growth is taken first and the cut waits until the writes are done.
class PosixFiles final : public FileServices {
public:
    PosixFiles() = default;
    // Saves not closed complete are dropped: their files keep the old content.
    ~PosixFiles() override;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;

    // Fails when the current directory no longer exists or cannot be read.
    FileResult<std::string> current_directory() override;
    // The file system of the current directory answers.
    FileError check_drive() override;
    // Opens without cutting and without waiting for a FIFO's reader. A file
    // without any write permission bit is refused even to root, as is a
    // file another program holds locked; the file create_file made last is
    // opened whatever its permissions.
    FileResult<int> open_for_writing(const std::string& path) override;
    // Creates with the permissions the umask leaves of rw-rw-rw-; a file
    // that appeared meanwhile keeps its content.
    FileResult<int> create_file(const std::string& path) override;
    // A save by replacement takes the file's place when it had content
    // written and no call on it failed; otherwise it is dropped, and the
    // answer is none.
    FileError close_file(int handle) override;
    // Cuts a disk file at its position; in place the cut is made once the
    // writes are done, by seek_to_end, sync_file or close_file, at the
    // position then, and only once new bytes went over the old ones. A cut
    // that fails is tried again at the next of them.
    FileError cut_file(int handle) override;
    FileResult<std::size_t> write_file(int handle, const std::uint8_t* data,
                                       std::size_t count) override;
    FileError seek_to_end(int handle) override;
    bool is_disk_file(int handle) override;
    // Allocates without changing the content; none where the file is no
    // disk file. A save by replacement that finds no room beside the old
    // file, here or at a write, gives its new file's room back and goes in
    // place when the old file's own blocks and the free ones take the
    // content.
    FileError reserve_space(int handle, std::size_t bytes) override;
    FileError sync_file(int handle) override;

private:
    // A save by replacement, by its handle.
    struct Save : SaveOnClose {
        Replacement replacement;
        int target = -1;        // the file itself, for a save that goes in place after all
        std::size_t room = 0;   // the room asked for
        bool cut = false;       // the cut went to it
        bool flushed = false;   // sync_file flushed it, and nothing went to it since
    };
    // The file create_file made, kept open so that it can be opened again
    // for writing whatever mode the umask gave it.
    struct OwnNewFile {
        dev_t dev = 0;
        ino_t ino = 0;
        int fd = -1;
    };

    FileResult<int> adopt(int fd, bool own);
    int save_or_in_place(int fd, const std::string& path);
    void note(int handle, FileError answer, bool writes = false);
    FileError close_save(int handle, Save save);
    FileError flush_save(int handle, Save& save);
    FileError go_in_place(int handle, std::size_t bytes, const std::vector<std::uint8_t>& content);
    FileResult<std::size_t> write_save(int handle, Save& save, const std::uint8_t* data,
                                       std::size_t count);
    FileError make_pending_cut(int handle);
    FileError end_in_place(int handle);
    void remember_own(int fd);
    bool is_own(int fd) const;
    int reopen_own(const std::string& path) const;
    void forget_own();

    std::map<int, Save> saves_;
    // A file written in place, by its handle, from its reservation or its
    // cut on.
    struct InPlace {
        bool cut_pending = false;  // the cut waits until the writes are done
        bool overwritten = false;  // new bytes went over the old ones
        off_t zeros_from = -1;     // the old length, when zeros were added past it
    };
    std::map<int, InPlace> in_place_;
    std::optional<OwnNewFile> own_new_;
};

}  // namespace quentora
