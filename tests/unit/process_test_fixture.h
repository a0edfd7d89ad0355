// A program on the scripted platform, with a helper that runs a way of
// ending and returns the status it ended with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/scripted_platform.h"
#include "process/program.h"

namespace quentora {

class ProcessFixture : public ::testing::Test {
protected:
    ScriptedPlatform platform;
    Program p{platform};

    // The screen state as adoption and a first screen operation leave it,
    // on a display of the scripted platform's size, cursor at (row, column).
    void screen_in_use(int row, int column) {
        p.screen.width = static_cast<std::uint8_t>(platform.memory.width());
        p.screen.rows = static_cast<std::uint8_t>(platform.memory.rows());
        p.screen.view_bottom = static_cast<std::uint8_t>(p.screen.rows - 1);
        p.screen.found = platform.video_state();
        p.screen.first_operation_done = true;
        p.screen.cursor_row = static_cast<std::uint8_t>(row);
        p.screen.cursor_column = static_cast<std::uint8_t>(column);
        platform.bios_cursor = {row - 1, std::min(column, int{p.screen.width}) - 1};
    }

    void redirect(bool input, bool output) {
        p.screen.input_redirected = input;
        p.screen.output_redirected = output;
        platform.stdin_console = !input;
        platform.stdout_console = !output;
    }

    // Text of a 1-based display row without its trailing blanks.
    std::string row(int r) const {
        std::string text = platform.row_text(r - 1);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    template <typename F>
    int status_of(F&& ending) {
        try {
            ending();
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(platform.exit_status, exit.status) << "the system was handed another status";
            return exit.status;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
};

}  // namespace quentora
