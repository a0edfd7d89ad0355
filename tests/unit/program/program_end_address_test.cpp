#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_platform.h"
#include "support/screen_texts.h"
#include "program/program.h"

namespace quentora {
namespace {

// The address of the report a whole run wrote to redirected standard output.
std::string reported_address(ScriptedPlatform& machine) {
    machine.stdin_console = false;
    machine.stdout_console = false;
    EXPECT_EQ(run_program(machine), 255);
    const std::string& out = machine.stdout_bytes;
    const std::string marker = " in module QUENTORA at address ";
    const std::size_t at = out.rfind(marker);
    if (at == std::string::npos || out.size() < at + marker.size() + 9) {
        ADD_FAILURE() << "no report in: " << out;
        return {};
    }
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    return out.substr(at + marker.size(), 9);
}

// Input that ends before line k + 1 fails in the (k + 1)th line entry.
std::string address_of_input_ending_after(int lines) {
    ScriptedPlatform machine;
    for (int k = 0; k < lines; ++k) machine.stdin_bytes += "line\r";
    return reported_address(machine);
}

// All ten lines typed; then the file step named by `op` fails.
std::string address_of_file_call_failing(const std::string& op) {
    ScriptedPlatform machine;
    machine.files[machine.cwd + "/mql.txt"].content = "old";
    for (int k = 0; k < 10; ++k) machine.stdin_bytes += "line\r";
    machine.fault = [op](const FileCall& call) {
        return call.op == op ? FileError::access_denied : FileError::none;
    };
    return reported_address(machine);
}

TEST(ProgramEndAddress, SameImageAndAGrowingPlaceForEachStep) {
    std::vector<std::string> addresses;
    for (int lines = 0; lines < 10; ++lines) addresses.push_back(address_of_input_ending_after(lines));
    for (const char* op : {"open", "write"}) addresses.push_back(address_of_file_call_failing(op));
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        SCOPED_TRACE(addresses[i]);
        EXPECT_EQ(addresses[i].substr(0, 5), "1A2B:");
        EXPECT_EQ(addresses[i].find_first_not_of("0123456789ABCDEF:"), std::string::npos);
        if (i > 0) {
            EXPECT_LT(addresses[i - 1].substr(5), addresses[i].substr(5));
        }
    }
}

// The places themselves: the first line entry is the eleventh call of the
// sequence, and each call is 0Eh further on.
TEST(ProgramEndAddress, LineEntriesHaveTheirOwnExactPlaces) {
    EXPECT_EQ(address_of_input_ending_after(0), "1A2B:00BD");
    EXPECT_EQ(address_of_input_ending_after(1), "1A2B:00CB");
}

// A keyboard that fails for good is the failure the device table gives, at
// the place of the line entry that read it.
TEST(ProgramEndAddress, KeyboardThatFailsIsReportedAtTheRunningStep) {
    struct Case {
        FileError error;
        std::string_view words;
    };
    for (const Case c : {Case{FileError::device_error, "Device I/O error"},
                         Case{FileError::not_ready, "Disk not ready"}}) {
        ScriptedPlatform machine;
        machine.stdout_console = false;
        machine.keyboard_failure = c.error;
        EXPECT_EQ(run_program(machine), 255);
        const std::string& out = machine.stdout_bytes;
        EXPECT_EQ(out.substr(out.rfind(" 1:")),
                  " 1:\r\n" + std::string(c.words) + " in module QUENTORA at address 1A2B:00BD\r\n");
        EXPECT_FALSE(machine.handlers);
    }
}

// On the console the key wait follows, and its own read failing ends it.
TEST(ProgramEndAddress, KeyboardThatFailsEndsTheKeyWaitToo) {
    ScriptedPlatform machine;
    machine.keyboard_failure = FileError::device_error;
    EXPECT_EQ(run_program(machine), 255);
    EXPECT_EQ(test::trimmed(machine.row_text(7)).substr(0, 16), "Device I/O error");
    EXPECT_EQ(test::trimmed(machine.row_text(9)), test::hit_any_key);
    EXPECT_EQ(machine.keys_read, 0);
}

}  // namespace
}  // namespace quentora
