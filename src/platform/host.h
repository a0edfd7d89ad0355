// The host the program runs on: each backend provides this one entry, which
// prepares the process, builds its platform, runs the program on it and
// gives the host back whatever happens.
#pragma once

#include "platform/platform.h"

namespace quentora {

using HostedProgram = int (*)(Platform&);

// Returns the exit status.
int run_on_host(HostedProgram program);

}  // namespace quentora
