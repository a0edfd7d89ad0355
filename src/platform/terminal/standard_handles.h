// The process's standard handles and plain descriptor I/O for the terminal
// layer.
#pragma once

#include <string_view>

#include "platform/display_geometry.h"

namespace quentora {

// Gives every closed standard handle (0, 1, 2) /dev/null, so that no file
// opened later can land on one and be taken for standard input or output.
// Runs before anything else opens a file.
void ensure_standard_handles();

bool is_terminal(int fd);

// The size of the terminal on `fd` in cells; 80 x 25 when it does not say.
TerminalSize terminal_size(int fd);

// Writes all of `bytes` to `fd`, waiting while a non-blocking descriptor is
// full. A failure drops the rest: there is no one to tell.
void write_all(int fd, std::string_view bytes);

}  // namespace quentora
