// The message table: the words of every failure number, and the fixed texts
// of the report, the break message, the key wait and the start-up.
#pragma once

#include <cstdint>
#include <string_view>

namespace quentora {

// The words of a failure number; "Unprintable error" for one without words.
std::string_view failure_words(std::uint8_t failure);

inline constexpr std::string_view module_name = "QUENTORA";

inline constexpr std::string_view unprintable_error = "Unprintable error";
inline constexpr std::string_view report_in = " in ";
inline constexpr std::string_view report_module = "module ";
inline constexpr std::string_view report_at_address = " at address ";
inline constexpr std::string_view break_message = "*Break*";
inline constexpr std::string_view key_wait_text = "Hit any key to return to system";
inline constexpr std::string_view run_time_error = "run-time error ";
inline constexpr std::string_view dos_version_code = "R6004";
inline constexpr std::string_view dos_version_text = "- DOS 2.10 or later required";
inline constexpr std::string_view line_end = "\r\n";

}  // namespace quentora
