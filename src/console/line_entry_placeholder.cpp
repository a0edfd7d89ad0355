// Placeholder: line entry is being written.
#include <stdexcept>

#include "console/line_entry.h"

namespace quentora {
void input_line(Program&, std::string_view, std::string&, std::uint16_t, std::uint16_t) {
    throw std::logic_error("line entry not built yet");
}
}  // namespace quentora
