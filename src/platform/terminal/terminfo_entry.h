// Compiled terminfo entries, found and read the way the system's terminfo
// library does: where the entry for a terminal name may be, and what a
// boolean capability in it says. Pure: the caller reads the files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quentora {

// The environment variables that say where entries are kept.
struct TerminfoPlaces {
    std::optional<std::string> terminfo;       // TERMINFO
    std::optional<std::string> home;           // HOME
    std::optional<std::string> terminfo_dirs;  // TERMINFO_DIRS
};

// The files that may hold the entry for `name`, in the order they are
// searched; none for a name that could point outside the directories.
std::vector<std::string> terminfo_files(const TerminfoPlaces& places, std::string_view name);

// The places of `hc` (a hardcopy terminal, no display) and `bce` (the
// terminal erases in the current background colour) among the boolean
// capabilities.
constexpr int hard_copy = 7;
constexpr int back_color_erase = 28;

// Whether `entry`, the bytes of a compiled entry, is well formed.
bool terminfo_entry_valid(std::string_view entry);

// Whether a well-formed entry sets the boolean capability at `index`.
bool terminfo_flag(std::string_view entry, int index);

}  // namespace quentora
