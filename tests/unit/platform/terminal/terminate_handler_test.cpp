// What the C++ runtime calls when an exception finds no catch: one line on
// standard error, with the exception's own words when it has them, and the
// abort, whose signal the ending-signal handler catches.
#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <stdexcept>

namespace {

[[noreturn]] void escape(void (*thrower)()) {
    std::set_terminate(__gnu_cxx::__verbose_terminate_handler);
    try {
        thrower();
    } catch (...) {
        std::terminate();
    }
    std::terminate();
}

TEST(TerminateHandler, SaysWhatEscapedAndAborts) {
    const struct {
        const char* what;
        void (*thrower)();
        const char* said;
    } cases[] = {
        {"a standard exception", [] { throw std::logic_error("the queue ran dry"); },
         "^quentora: terminated by an uncaught exception: the queue ran dry\n$"},
        {"anything else thrown", [] { throw 42; }, "^quentora: terminated by an uncaught exception\n$"},
        {"no exception at all", [] {}, "^quentora: terminated\n$"},
        // what() itself ending the run again must not loop or say it twice.
        {"an exception whose what() throws",
         [] {
             struct Odd : std::exception {
                 const char* what() const noexcept override { std::terminate(); }
             };
             throw Odd();
         },
         "^$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(escape(c.thrower), testing::KilledBySignal(SIGABRT), c.said);
    }
}

}  // namespace
