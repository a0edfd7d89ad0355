// The fixed texts of the failure report, the break message, the key wait
// and the start-up. The words of each failure number are beside the
// failure numbers, in common/failure.cpp.
#pragma once

#include <string_view>

namespace quentora {

inline constexpr std::string_view module_name = "QUENTORA";

inline constexpr std::string_view report_in = " in ";
inline constexpr std::string_view report_module = "module ";
inline constexpr std::string_view report_at_address = " at address ";
inline constexpr std::string_view break_message = "*Break*";
inline constexpr std::string_view key_wait_text = "Hit any key to return to system";
inline constexpr std::string_view run_time_error = "run-time error ";
inline constexpr std::string_view dos_version_code = "R6004";
inline constexpr std::string_view dos_version_text = "- DOS 2.10 or later required";

}  // namespace quentora
