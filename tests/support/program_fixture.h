// The program on the scripted platform, for the unit tests: one fixture for
// every layer, the stop a step throws, and the end of the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "common/failure.h"
#include "program/program.h"
#include "support/scripted_platform.h"
#include "support/screen_texts.h"

namespace quentora::test {

// The stop code a step threw, as the program's top sees it: a failure
// number, break_code, or 0 when the step went through.
template <typename Step>
int stop_of(Step&& step) {
    try {
        step();
        return 0;
    } catch (const StepFailed& failed) {
        return static_cast<int>(failed.failure);
    } catch (const BreakCommand&) {
        return break_code;
    }
}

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
    // The end of the program after a run stopped with `stop_code`; the
    // status it handed to the system.
    int end(int stop_code = 0) {
        const int status = end_program(p, stop_code);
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
