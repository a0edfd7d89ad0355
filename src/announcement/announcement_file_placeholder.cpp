// Placeholder: the file channel operations are being written.
#include <stdexcept>

#include "announcement/announcement_file.h"

namespace quentora {
// Each channel operation ignores its arguments and throws std::logic_error through one shared
// helper, so no channel record changes; a handler for StepFailed or BreakCommand does not catch
// it.
[[noreturn]] static void not_built() { throw std::logic_error("file channels not built yet"); }
void open_for_output(Program&, std::string_view, int, int, ChannelMode) { not_built(); }
void reserve_for_output(Program&, int, std::size_t) { not_built(); }
void select_channel(Program&, int) { not_built(); }
void print_line_to_channel(Program&, std::string_view) { not_built(); }
void close_channels(Program&, const std::vector<int>&) { not_built(); }
}  // namespace quentora
