// The last catch, which every backend's run_on_host runs its platform and
// the program in.
#pragma once

#include <functional>

namespace quentora {

// Gives the exit status of `run`, which builds the host's platform and runs
// the program on it. What escapes the program's own catch, such as running
// out of memory outside a file step, is caught here, after the platform has
// given the terminal or console back as it went: one line on standard
// error, and the status 255. `device` names the display's device
// ("terminal", "console") for a device failure the program did not report.
int run_guarded(const char* device, const std::function<int()>& run);

}  // namespace quentora
