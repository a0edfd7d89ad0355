// Whole runs on the scripted machine, ended each of the ways a run ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/scripted_platform.h"
#include "process/startup.h"

namespace quentora {
namespace {

class ProcessRun : public ::testing::Test {
protected:
    ScriptedPlatform machine;

    std::string row(int r) const {
        std::string text = machine.row_text(r - 1);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
};

TEST_F(ProcessRun, CtrlCAtTheFirstPromptBreaksWithoutAFile) {
    machine.type({Key{0x03, 0x2E}});
    machine.type({Key{'k', 0x25}});  // answers the key wait
    EXPECT_EQ(run_program(machine), 0);
    EXPECT_EQ(row(7), " 1:*Break*");
    EXPECT_EQ(row(8), "Hit any key to return to system");
    EXPECT_TRUE(machine.files.empty());
    EXPECT_TRUE(machine.keys_waiting.empty());
    EXPECT_EQ(machine.bios_cursor.row, 8);
    EXPECT_EQ(machine.bios_cursor.col, 0);
    EXPECT_TRUE(machine.break_check);
    EXPECT_FALSE(machine.handlers);
}

}  // namespace
}  // namespace quentora
