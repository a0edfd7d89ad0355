// Prompted line entry: one line typed and edited at the logical cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/program.h"

namespace quentora {

inline constexpr std::uint16_t no_line_end_flag = 2;

void input_line(Program& p, std::string_view prompt, std::string& destination,
                std::uint16_t fixed_length, std::uint16_t flags);

}  // namespace quentora
