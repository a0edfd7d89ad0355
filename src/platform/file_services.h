// DOS's file services as the host gives them: the calls the program saves
// its file with, answered in DOS's terms. Every host's platform provides
// them; each backend has them on its own files (PosixFiles, Win32Files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quentora {

// The host's answer to a file call, in DOS's terms: the DOS answer, or the
// critical error a device reported, or the extended error that refines
// "access denied". The host maps its own errors onto these in one table.
enum class FileError : std::uint8_t {
    none,
    not_found,          // DOS 2
    path_not_found,     // DOS 3
    too_many_open,      // DOS 4
    access_denied,      // DOS 5: read-only file, directory, not permitted
    sharing_violation,  // DOS 5 with extended error 20h/21h: busy or locked elsewhere
    directory_full,     // DOS 5 on create with extended error 52h
    disk_full,          // no space for data (a write then returns a short count)
    drive_unavailable,  // the drive or the current directory cannot be reached
    write_protected,    // critical error 0
    unit_unknown,       // critical error 1
    not_ready,          // critical error 2
    media_unknown,      // critical error 7
    write_fault,        // critical error 0Ah
    device_error,       // any other critical error (an I/O error)
    other,              // any other refusal
};

template <typename T>
struct FileResult {
    T value{};
    FileError error = FileError::none;
    bool ok() const { return error == FileError::none; }
};

class FileServices {
public:
    virtual ~FileServices() = default;

    // Saving a file: open_for_writing (after create_file when there is
    // none), reserve_space, the cut (cut_file) and the data (write_file),
    // seek_to_end, sync_file, close_file. The host either replaces the file
    // as a whole or writes it in place, as it sees fit for that file:
    // - Replaced: the handle writes a new file that takes the old one's
    //   place, in one step, when close_file closes it. Until then the file
    //   keeps its old content, and after a failure, an ending signal or a
    //   crash at any moment it holds the old content or the new, never a
    //   mix. The file keeps its permissions, owner and group, and all
    //   else the host keeps of it (access lists, attributes, flags), and a
    //   link naming it keeps pointing at it. The host replaces only where
    //   it can give the new file all of that and nothing else others see
    //   of the file changes (e.g. not a file with other hard links, a mount
    //   point, nor a device).
    // - In place: as DOS does, every call acts on the file itself, except
    //   that the host may take room for growth at reserve_space and make
    //   the cut only once the writes are done (at seek_to_end, sync_file or
    //   close_file, at the position then, once new bytes went over the old
    //   ones; a cut that fails is tried again at the next of them, and a
    //   file with nothing written over it keeps its content), so that the
    //   old content's room is never given up before the new content is in
    //   it.
    // A replacement that finds no room beside the old file, or no rename,
    // may go in place before anything of the old file has changed.
    // The calls answer in the same terms either way.
    virtual FileResult<std::string> current_directory() = 0;
    virtual FileError check_drive() = 0;
    // Opens the existing file for writing without changing it: every
    // refusal (read-only, a directory, locked elsewhere, a read-only disk,
    // no such path) comes here, before anything is written. The file
    // create_file made is opened whatever permissions it was given.
    virtual FileResult<int> open_for_writing(const std::string& path) = 0;
    // Creates an empty file with the host's permissions for new files.
    virtual FileResult<int> create_file(const std::string& path) = 0;
    // Closing a replacement that had content written (the cut counts) and
    // saw no call on its handle answer an error (nor a write a short count)
    // first has the new file flushed to the disk (by sync_file, when
    // nothing went to it since), then puts it in the old one's place; an
    // error here means the old content stayed, but for a device that fails
    // while the content goes in place after a refused rename. Closing any
    // other replacement drops it: the file keeps its old content and the
    // answer is none.
    virtual FileError close_file(int handle) = 0;
    // Cuts the file at the file position: its old content past it goes.
    virtual FileError cut_file(int handle) = 0;
    // Writes at the file position; a count of 0 writes nothing. A short
    // count with no error means the disk is full.
    virtual FileResult<std::size_t> write_file(int handle, const std::uint8_t* data,
                                               std::size_t count) = 0;
    virtual FileError seek_to_end(int handle) = 0;
    virtual bool is_disk_file(int handle) = 0;
    // Reserves room for `bytes` of content from the start of the file
    // without changing its content; none when the file system cannot
    // reserve and the host has no other way.
    virtual FileError reserve_space(int handle, std::size_t bytes) = 0;
    // Flushes the file's data to the disk.
    virtual FileError sync_file(int handle) = 0;
};

}  // namespace quentora
