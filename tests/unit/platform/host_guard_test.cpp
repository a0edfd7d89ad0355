// The last catch every backend runs its program in: what escapes the
// program is one line on standard error and the status 255; the program's
// own status passes through with nothing said.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/host_guard.h"
#include "platform/platform.h"

namespace quentora {
namespace {

TEST(HostGuard, WhatEscapesTheProgramIsOneLineAndStatus255) {
    const struct {
        const char* what;
        std::function<int()> run;
        int status;
        const char* said;
    } cases[] = {
        {"the program's own end", [] { return 0; }, 0, ""},
        {"the program's own failure status", [] { return 255; }, 255, ""},
        {"out of memory", []() -> int { throw std::bad_alloc(); }, 255, "quentora: out of memory\n"},
        {"a device failure the program did not report", []() -> int { throw DeviceFailure{}; }, 255,
         "quentora: Device I/O error on the console\n"},
        {"any other exception", []() -> int { throw std::runtime_error("failed"); }, 255,
         "quentora: failed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        const int status = run_guarded("console", c.run);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(status, c.status);
    }
}

}  // namespace
}  // namespace quentora
