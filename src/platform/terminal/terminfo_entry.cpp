#include "platform/terminal/terminfo_entry.h"

namespace quentora {

namespace {

// Where Debian's terminfo library looks after the variables.
constexpr std::string_view system_directories[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
// What an empty element of TERMINFO_DIRS stands for.
constexpr std::string_view default_directory = "/etc/terminfo";

// The header: six little-endian 16-bit numbers; after the entry's own
// capabilities may come the extended ones, behind a header of five.
constexpr std::size_t header_size = 12;
enum Header { magic, names_size, booleans, numbers, strings, string_table };
constexpr std::size_t extended_header_size = 10;
enum ExtendedHeader { extended_booleans, extended_numbers, extended_strings, extended_items, extended_table };
constexpr int magic_16_bit = 0432;  // numbers of 16 bits
constexpr int magic_32_bit = 01036;  // numbers of 32 bits

int number_at(std::string_view entry, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(entry[i]); };
    return static_cast<short>(byte(at) | byte(at + 1) << 8);
}

int header_field(std::string_view entry, int field) { return number_at(entry, 2 * static_cast<std::size_t>(field)); }

// Where a section that starts at `at` ends: booleans, padding to an even
// offset, numbers, string offsets, strings.
std::size_t section_end(std::size_t at, int booleans, int numbers, int offsets, int table, std::size_t number_size) {
    at += static_cast<std::size_t>(booleans);
    at += at % 2;
    return at + static_cast<std::size_t>(numbers) * number_size + 2 * static_cast<std::size_t>(offsets) +
           static_cast<std::size_t>(table);
}

}  // namespace

std::vector<std::string> terminfo_files(const TerminfoPlaces& places, std::string_view name) {
    std::vector<std::string> files;
    if (name.empty() || name.find('/') != std::string_view::npos) return files;
    const auto look_in = [&](std::string_view directory) {
        files.push_back(std::string(directory) + '/' + name.front() + '/' + std::string(name));
    };
    if (places.terminfo && !places.terminfo->empty()) look_in(*places.terminfo);
    if (places.home) look_in(*places.home + "/.terminfo");
    if (places.terminfo_dirs && !places.terminfo_dirs->empty()) {
        std::string_view dirs = *places.terminfo_dirs;
        for (;;) {
            const std::size_t colon = dirs.find(':');
            const std::string_view dir = dirs.substr(0, colon);
            look_in(dir.empty() ? default_directory : dir);
            if (colon == std::string_view::npos) break;
            dirs.remove_prefix(colon + 1);
        }
    }
    for (std::string_view dir : system_directories) look_in(dir);
    return files;
}

bool terminfo_entry_valid(std::string_view entry) {
    if (entry.size() < header_size) return false;
    const int kind = header_field(entry, magic);
    if (kind != magic_16_bit && kind != magic_32_bit) return false;
    for (int field = names_size; field <= string_table; ++field)
        if (header_field(entry, field) < 0) return false;
    const std::size_t number_size = kind == magic_32_bit ? 4 : 2;
    std::size_t end = section_end(header_size + static_cast<std::size_t>(header_field(entry, names_size)),
                                  header_field(entry, booleans), header_field(entry, numbers),
                                  header_field(entry, strings), header_field(entry, string_table), number_size);
    if (end > entry.size()) return false;
    // Extended capabilities follow where their header does; begun, they
    // must be whole.
    end += end % 2;
    if (entry.size() < end + extended_header_size) return true;
    int extended[5];
    for (int field = extended_booleans; field <= extended_table; ++field) {
        extended[field] = number_at(entry, end + 2 * static_cast<std::size_t>(field));
        if (extended[field] < 0) return false;
    }
    end = section_end(end + extended_header_size, extended[extended_booleans], extended[extended_numbers],
                      extended[extended_items], extended[extended_table], number_size);
    return end <= entry.size();
}

bool terminfo_flag(std::string_view entry, int index) {
    if (index < 0 || index >= header_field(entry, booleans)) return false;
    const std::size_t at = header_size + header_field(entry, names_size) + static_cast<std::size_t>(index);
    return entry[at] == 1;  // 0 is absent, -2 cancelled
}

}  // namespace quentora
