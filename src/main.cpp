// quentora: the announcement editor on a Linux terminal.
#include <cstdio>
#include <exception>

#include "platform/standard_handles.h"
#include "platform/terminal_platform.h"
#include "process/startup.h"

int main() {
    // Before anything opens a file, so no file becomes a standard handle.
    quentora::ensure_standard_handles();
    try {
        quentora::TerminalPlatform platform;
        return quentora::run_program(platform);
    } catch (const std::exception& error) {
        // The platform is gone by now, and the terminal given back.
        std::fprintf(stderr, "quentora: %s\n", error.what());
        return 255;
    }
}
