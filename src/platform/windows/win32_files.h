// DOS's file services on Win32 files, with a save that never loses both
// the old and the new announcement: the file is opened with the same
// checks as ever, but its new content goes to a file aside in the same
// directory, which the close flushes and moves over the file in one step.
// A close before any content was written, or after any call on the handle
// failed (or a write came back short), drops the file aside and leaves the
// old content as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/file_services.h"
#include "platform/save_on_close.h"
#include "platform/windows/system_api.h"

namespace quentora {

class Win32Files final : public FileServices {
public:
    // `aside_changed` hears the path of the file aside whenever one is
    // made, and "" once it is gone, so an ending console can drop it.
    explicit Win32Files(FileApi& api, std::function<void(const std::string&)> aside_changed = {});

    FileResult<std::string> current_directory() override;
    FileError check_drive() override;
    // Refuses a directory and a file with DOS's read-only attribute, for
    // every user, before it opens anything.
    FileResult<int> open_for_writing(const std::string& path) override;
    // Creates an empty file; a file that appeared meanwhile keeps its content.
    FileResult<int> create_file(const std::string& path) override;
    FileError close_file(int handle) override;
    // Cuts a disk file at its position.
    FileError cut_file(int handle) override;
    // A short count that the system reports as success is a full disk.
    FileResult<std::size_t> write_file(int handle, const std::uint8_t* data,
                                       std::size_t count) override;
    FileError seek_to_end(int handle) override;
    bool is_disk_file(int handle) override;
    // None where the file system cannot reserve.
    FileError reserve_space(int handle, std::size_t bytes) override;
    FileError sync_file(int handle) override;

private:
    struct OpenFile : SaveOnClose {
        std::string path;
        FileHandle target = no_file;  // the file itself, held while the new content is aside
        FileHandle aside = no_file;   // where the new content goes, if anywhere else
        std::string aside_path;
        std::uint32_t attributes = 0;
        bool disk = false;
        FileHandle writing() const { return aside != no_file ? aside : target; }
    };

    FileError open_aside(OpenFile& file);
    FileError commit(OpenFile& file);
    FileError failed(OpenFile& file, std::uint32_t code);
    OpenFile* find(int handle);
    int adopt(OpenFile file);
    void tell_aside(const std::string& path);

    FileApi& api_;
    std::function<void(const std::string&)> aside_changed_;
    std::map<int, OpenFile> files_;
    int next_handle_ = 5;  // after DOS's five standard handles
};

}  // namespace quentora
