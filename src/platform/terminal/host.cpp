// The terminal backend's entry: standard handles made safe, the terminal
// platform built, the program run; an exception ends with the terminal
// already given back by the platform's destructor, then a message.
#include "platform/host.h"

#include <cstdio>
#include <exception>
#include <new>

#include "platform/terminal/standard_handles.h"
#include "platform/terminal/terminal_platform.h"

namespace quentora {

int run_on_host(HostedProgram program) {
    // Before anything opens a file, so no file becomes a standard handle.
    ensure_standard_handles();
    try {
        TerminalPlatform platform;
        return program(platform);
    } catch (const std::bad_alloc&) {
        std::fputs("quentora: out of memory\n", stderr);
        return 255;
    } catch (const DeviceFailure&) {
        // Reached only when the program has not reported it itself.
        std::fputs("quentora: Device I/O error on the terminal\n", stderr);
        return 255;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quentora: %s\n", error.what());
        return 255;
    }
}

}  // namespace quentora
