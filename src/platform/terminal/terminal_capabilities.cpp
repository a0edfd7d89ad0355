#include "platform/terminal/terminal_capabilities.h"

#include "platform/terminal/terminfo_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace quentora {

namespace {

// Larger than any entry the terminfo compiler writes.
constexpr std::size_t largest_entry = 65536;

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The start of the file, where an entry is; none when it is no regular
// file (a FIFO would block, a device might never end) or cannot be read.
std::optional<std::string> contents(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.emplace(std::min(static_cast<std::size_t>(st.st_size), largest_entry), '\0');
        std::size_t got = 0;
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes->resize(got);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

bool erases_in_background_colour() {
    const char* term = std::getenv("TERM");
    if (term == nullptr) return false;
    const TerminfoPlaces places{variable("TERMINFO"), variable("HOME"), variable("TERMINFO_DIRS")};
    // The first entry that reads as one is the terminal's: a damaged file
    // is passed over, as the terminfo library does.
    for (const std::string& path : terminfo_files(places, term)) {
        const std::optional<std::string> entry = contents(path);
        // The terminfo library sets up no hardcopy terminal at all.
        if (entry && terminfo_entry_valid(*entry))
            return !terminfo_flag(*entry, hard_copy) && terminfo_flag(*entry, back_color_erase);
    }
    return false;
}

}  // namespace quentora
