// Text screen output: display adoption and the screen operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "process/program.h"

namespace quentora {

// An optional 16-bit argument of a screen operation.
using Arg = std::optional<int>;

// Takes over the display as found; also sets both redirection flags.
void adopt_display(Program& p);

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

// The hardware cursor at the logical cursor, in a shape: hidden unless
// `visible`, then the insert shape or the normal one.
void show_hardware_cursor(Program& p, bool insert);
void hide_hardware_cursor(Program& p);
// Back to the visibility the screen state keeps.
void restore_hardware_cursor(Program& p);

// The function-key line: labels on, or blanked.
void draw_function_key_line(Program& p);

}  // namespace quentora
