// What the terminal's terminfo entry says of it, read through the system's
// terminfo library.
#pragma once

namespace quentora {

// The terminal on `fd` erases and scrolls in the current background colour
// (terminfo `bce`). An unknown terminal, or none, is taken not to.
bool erases_in_background_colour(int fd);

}  // namespace quentora
