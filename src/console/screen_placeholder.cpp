// Placeholder: the screen operations are being written.
#include <stdexcept>

#include "console/screen.h"

namespace quentora {
// Gives every operation declared in screen.h a definition to link against; each one goes straight
// to a shared helper that throws std::logic_error, so a call leaves by exception before the
// Program is read or changed.
[[noreturn]] static void not_built() { throw std::logic_error("screen operations not built yet"); }
void adopt_display(Program&) { not_built(); }
// The default for the mode stands in the header's declaration alone; repeating it here would not
// compile.
void clear_screen(Program&, Arg) { not_built(); }
void locate_cursor(Program&, Arg, Arg, Arg, Arg, Arg) { not_built(); }
void set_colors(Program&, const std::vector<Arg>&) { not_built(); }
void print_line(Program&, std::string_view) { not_built(); }
void put_text(Program&, std::string_view) { not_built(); }
void put_char(Program&, std::uint8_t) { not_built(); }
void echo_char(Program&, std::uint8_t) { not_built(); }
void new_line(Program&) { not_built(); }
void show_hardware_cursor(Program&, bool) { not_built(); }
void hide_hardware_cursor(Program&) { not_built(); }
void restore_hardware_cursor(Program&) { not_built(); }
void draw_function_key_line(Program&) { not_built(); }
}  // namespace quentora
