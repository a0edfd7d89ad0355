// Text screen output: display adoption and the screen operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "program/program.h"

namespace quentora {

// An optional 16-bit argument of a screen operation.
using Arg = std::optional<int>;

// Takes over the display as found; also sets both redirection flags.
// Changes nothing on the display: the first screen operation does that.
void adopt_display(Program& p);

// Every operation below that touches the display first runs the first
// screen operation, once per run. Out-of-range arguments end the program
// with "Illegal function call".
void clear_screen(Program& p, Arg mode = {});
void locate_cursor(Program& p, Arg row = {}, Arg column = {}, Arg visible = {}, Arg start = {},
                   Arg stop = {});
void set_colors(Program& p, const std::vector<Arg>& colours);
void print_line(Program& p, std::string_view text);
void put_text(Program& p, std::string_view text);
void put_char(Program& p, std::uint8_t ch);
// put_char restricted to the display: the output redirection flag counts as clear.
void echo_char(Program& p, std::uint8_t ch);
void new_line(Program& p);

// The hardware cursor at the logical cursor: shown in the insert or the
// normal shape, or hidden.
void show_hardware_cursor(Program& p, bool insert);
void hide_hardware_cursor(Program& p);
// Back to the visibility the screen state keeps.
void restore_hardware_cursor(Program& p);

// The function-key line as function_key_line_shown says: labels, or blanked.
void draw_function_key_line(Program& p);

}  // namespace quentora
