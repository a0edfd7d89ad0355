// Placeholder: the key decoder, the renderer and the POSIX file layer are being written.
#include <stdexcept>

#include "platform/key_decoder.h"
#include "platform/posix_files.h"
#include "platform/renderer.h"

namespace quentora {
// Being noreturn, this lets the functions below declare a result type yet have no return
// statement. A caller gets a std::logic_error and no FileError or FileResult, so checking the
// returned value does not notice it.
[[noreturn]] static void not_built() { throw std::logic_error("terminal layer not built yet"); }
FileResult<std::string> PosixFiles::current_directory() { not_built(); }
FileError PosixFiles::check_drive() { not_built(); }
FileResult<int> PosixFiles::open_for_writing(const std::string&) { not_built(); }
FileResult<int> PosixFiles::create_file(const std::string&) { not_built(); }
FileError PosixFiles::close_file(int) { not_built(); }
FileResult<std::size_t> PosixFiles::write_file(int, const std::uint8_t*, std::size_t) { not_built(); }
FileError PosixFiles::seek_to_end(int) { not_built(); }
bool PosixFiles::is_disk_file(int) { not_built(); }
FileError PosixFiles::reserve_space(int, std::size_t) { not_built(); }
FileError PosixFiles::sync_file(int) { not_built(); }
// A free function, not a member like those above; its errno argument is not looked at.
FileError file_error_from_errno(int) { not_built(); }
}  // namespace quentora
