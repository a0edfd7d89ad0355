// The program on the scripted platform, for the unit tests: one fixture for
// every layer, and the end of the program. How a step stops is what the
// program's own catch, stop_of, gives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "program/program.h"
#include "support/scripted_platform.h"
#include "support/screen_texts.h"

namespace quentora {

inline void PrintTo(const Stop& stop, std::ostream* os) {
    switch (stop.kind) {
        case Stop::Kind::none: *os << "no stop"; break;
        case Stop::Kind::failure: *os << "failure " << int{stop.failure}; break;
        case Stop::Kind::break_command: *os << "break"; break;
    }
}

}  // namespace quentora

namespace quentora::test {

// The program on a host of the tests: the scripted platform, or one built
// on it.
template <typename Host>
struct ProgramOn {
    template <typename... HostArguments>
    explicit ProgramOn(HostArguments&&... arguments)
        : platform(std::forward<HostArguments>(arguments)...), p(platform) {}

    // Redirection as the host reports it; adoption takes it over.
    void redirect(bool input, bool output) {
        platform.stdin_console = !input;
        platform.stdout_console = !output;
    }
    // Adopted and cleared: the state every screen operation of a run starts from.
    void start_screen() {
        adopt_display(p.console);
        clear_screen(p.console);
    }
    // The end of the program after a run stopped with `stop`; the status
    // it handed to the system.
    int end(Stop stop = no_stop) {
        const int status = end_program(p, stop);
        EXPECT_EQ(platform.exit_status, status) << "the system was handed another status";
        return status;
    }

    // A 1-based display row, its trailing blanks left off.
    std::string row(int r) const { return trimmed(platform.row_text(r - 1)); }
    void expect_cursor(int row, int column) const {
        EXPECT_EQ(p.console.screen.cursor_row, row);
        EXPECT_EQ(p.console.screen.cursor_column, column);
    }

    Host platform;
    Program p;
    Console& console = p.console;
    Files& files = p.files;
};

using ScriptedProgram = ProgramOn<ScriptedPlatform>;

}  // namespace quentora::test
