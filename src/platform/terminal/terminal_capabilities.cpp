#include "platform/terminal/terminal_capabilities.h"

#include "platform/terminal/file_start.h"
#include "platform/terminal/terminfo_entry.h"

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

}  // namespace

bool erases_in_background_colour() {
    const char* term = std::getenv("TERM");
    if (term == nullptr) return false;
    const TerminfoPlaces places{variable("TERMINFO"), variable("HOME"), variable("TERMINFO_DIRS")};
    // The first entry that reads as one is the terminal's: a damaged file
    // is passed over, as the terminfo library does.
    for (const std::string& path : terminfo_files(places, term)) {
        const std::optional<std::string> entry = read_file_start(path.c_str(), largest_entry);
        // The terminfo library sets up no hardcopy terminal at all.
        if (entry && terminfo_entry_valid(*entry))
            return !terminfo_flag(*entry, hard_copy) && terminfo_flag(*entry, back_color_erase);
    }
    return false;
}

}  // namespace quentora
