// Win32 errors as the failures the program reports.
#include <gtest/gtest.h>

#include "files/file_failures.h"
#include "platform/windows/win32_errors.h"

namespace quentora {
namespace {

struct ErrorCase {
    std::uint32_t code;
    Win32Call call;
    FileStep step;
    std::uint8_t failure;
};

TEST(Win32Errors, Win32ErrorsEndAsTheirFailureNumbers) {
    const ErrorCase cases[] = {
        {5, Win32Call::usual, FileStep::open, 75},       // access denied, a directory
        {32, Win32Call::usual, FileStep::open, 70},      // sharing violation
        {33, Win32Call::usual, FileStep::write, 70},     // lock violation
        {19, Win32Call::usual, FileStep::write, 70},     // write-protected
        {19, Win32Call::usual, FileStep::open, 70},
        {3, Win32Call::usual, FileStep::open, 76},       // path not found
        {123, Win32Call::usual, FileStep::open, 76},     // invalid name
        {4, Win32Call::usual, FileStep::open, 67},       // too many open files
        {2, Win32Call::usual, FileStep::reopen, 53},     // gone again after creating
        {112, Win32Call::usual, FileStep::write, 61},    // disk full
        {39, Win32Call::usual, FileStep::write, 61},
        {112, Win32Call::creating, FileStep::create, 67},  // no room for an entry
        {5, Win32Call::creating, FileStep::create, 75},
        {21, Win32Call::usual, FileStep::write, 71},     // not ready
        {29, Win32Call::usual, FileStep::write, 25},     // write fault
        {31, Win32Call::usual, FileStep::close, 57},     // general failure
        {3, Win32Call::directory, FileStep::drive, 68},
        {5, Win32Call::directory, FileStep::drive, 68},
        {15, Win32Call::usual, FileStep::open, 68},      // invalid drive
        {1175, Win32Call::usual, FileStep::close, 70},   // the file to replace is in use
        {1176, Win32Call::usual, FileStep::close, 75},
        {9999, Win32Call::usual, FileStep::open, 67},    // anything else
        {9999, Win32Call::usual, FileStep::write, 75},
        {0, Win32Call::usual, FileStep::write, 75},      // a failure that named no cause
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(int(failure_for(c.step, file_error_from_win32(c.code, c.call))), int(c.failure))
            << "error " << c.code << " at step " << int(c.step);
}

}  // namespace
}  // namespace quentora
