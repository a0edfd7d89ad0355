// The Windows console backend's entry: the console control handler, the
// real API behind the platform, the program run; an exception ends with
// the console already given back by the platform's destructor.
#include "platform/host.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/host_guard.h"
#include "platform/windows/console_signals.h"
#include "platform/windows/win32/apis.h"
#include "platform/windows/win32/support.h"
#include "platform/windows/windows_platform.h"

namespace quentora {

namespace {

ConsoleSignals signals;
Win32Console* ending_console = nullptr;
// The file aside of a save under way, for the handler to drop.
std::wstring aside_path;
std::atomic<bool> aside_open{false};

void remember_aside(const std::string& path) {
    aside_open = false;
    aside_path = wide_from_utf8(path);
    aside_open = !path.empty();
}

// Runs on a thread of its own. Ctrl-C (where the console still raises it)
// and Ctrl-Break become keys at the next key read; closing the window,
// logging off and shutting down end the program as a hang-up does on a
// terminal, with the console given back and no half-made save left.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            signals.ctrl_c();
            Win32Console::wake();
            return TRUE;
        case CTRL_BREAK_EVENT:
            signals.ctrl_break();
            Win32Console::wake();
            return TRUE;
        default:
            if (ending_console != nullptr) ending_console->restore_originals();
            if (aside_open) DeleteFileW(aside_path.c_str());
            return FALSE;  // the system's own handling ends the process
    }
}

}  // namespace

int run_on_host(HostedProgram program) {
    return run_guarded("console", [program] {
        Win32Console console;
        Win32Process process;
        Win32FileApi files;
        ending_console = &console;
        SetConsoleCtrlHandler(on_console_event, TRUE);
        WindowsPlatform platform(console, process, files, signals, remember_aside);
        return program(platform);
    });
}

}  // namespace quentora
