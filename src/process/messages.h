// The message table: the words of every failure number, and the fixed texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace quentora {

std::string_view failure_words(std::uint8_t failure);

inline constexpr std::string_view module_name = "QUENTORA";

}  // namespace quentora
