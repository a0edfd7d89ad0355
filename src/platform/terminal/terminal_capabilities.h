// What the terminal's terminfo entry says of it, read from the terminfo
// database where the system's terminfo library would find it.
#pragma once

namespace quentora {

// The terminal TERM names erases and scrolls in the current background
// colour (terminfo `bce`). An unknown terminal, or none, is taken not to.
bool erases_in_background_colour();

}  // namespace quentora
