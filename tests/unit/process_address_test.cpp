#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_platform.h"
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

TEST(ProcessAddress, SameImageAndAGrowingPlaceForEachStep) {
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

}  // namespace
}  // namespace quentora
