#include "platform/terminal/terminal_capabilities.h"

// Last: it defines macros named like ordinary words.
#include <term.h>

namespace quentora {

bool erases_in_background_colour(int fd) {
    int found = 0;
    // With an error result to fill in, nothing is printed and nothing ends.
    if (setupterm(nullptr, fd, &found) != 0 || found != 1) return false;  // 0: OK
    char name[] = "bce";
    const bool bce = tigetflag(name) > 0;
    del_curterm(cur_term);
    cur_term = nullptr;
    return bce;
}

}  // namespace quentora
