// Control characters and measures that the screen, line entry, the file and
// the report share.
#pragma once

#include <cstdint>
#include <string_view>

namespace quentora {

inline constexpr std::uint8_t bell = 0x07;
inline constexpr std::uint8_t tab = 0x09;
inline constexpr std::uint8_t line_feed = 0x0A;
inline constexpr std::uint8_t carriage_return = 0x0D;
// CR LF: the end of a record in the file, of a line on redirected output
// and in the report.
inline constexpr std::string_view line_end = "\r\n";

// Tab stops every 8 columns, counted from column 1 (or the line's first character).
inline constexpr int tab_width = 8;

}  // namespace quentora
