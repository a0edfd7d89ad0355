/*
 * Runs the whole program on systems older than 2.10 and checks that it exits with 255 before
 * changing any machine state.
 */
#include <gtest/gtest.h>

#include "process/startup.h"
#include "process_test_fixture.h"

namespace quentora {
namespace {

using ProcessStartUp = ProcessFixture;

TEST_F(ProcessStartUp, TooOldASystemEndsBeforeAnythingIsTakenOver) {
    struct Case {
        DosVersion version;
        std::string_view written;
    };
    const std::string_view r6004 = "\r\nrun-time error R6004\r\n- DOS 2.10 or later required";
    // The minor number is compared as a whole number, so 2.9 is older than 2.10. Major version 1
    // ends silently, even at 1.25.
    for (const Case c : {Case{{1, 0}, ""}, Case{{1, 25}, ""}, Case{{2, 0}, r6004},
                         Case{{2, 5}, r6004}, Case{{2, 9}, r6004}}) {
        ScriptedPlatform machine;
        machine.stdout_console = false;
        machine.version = c.version;
        // The exact match on the output would fail if this text were written too.
        machine.env = {"NO87=shown only once the version passes"};
        EXPECT_EQ(run_program(machine), 255);
        EXPECT_EQ(machine.exit_status, 255);
        EXPECT_EQ(machine.stdout_bytes, c.written) << int{c.version.major} << "." << int{c.version.minor};
        EXPECT_TRUE(machine.break_check);
        EXPECT_FALSE(machine.handlers);
        EXPECT_EQ(machine.mode_sets + machine.shape_calls + machine.keys_read, 0);
    }
}

}  // namespace
}  // namespace quentora
