// The terminal backend's entry: standard handles made safe, the terminal
// platform built, the program run; an exception ends with the terminal
// already given back by the platform's destructor, then a message.
#include "platform/host.h"

#include "platform/host_guard.h"
#include "platform/terminal/standard_handles.h"
#include "platform/terminal/terminal_platform.h"

namespace quentora {

int run_on_host(HostedProgram program) {
    // Before anything opens a file, so no file becomes a standard handle.
    ensure_standard_handles();
    return run_guarded("terminal", [program] {
        TerminalPlatform platform;
        return program(platform);
    });
}

}  // namespace quentora
