/*
 * Runs a callable and turns the exceptions listed here into a message and a fixed status.
 */
#include "platform/host_guard.h"

#include <cstdio>
#include <exception>
#include <new>

#include "platform/platform.h"

namespace quentora {

namespace {

constexpr int escaped_status = 255;

}  // namespace

int run_guarded(const char* device, const std::function<int()>& run) {
    // bad_alloc must come before std::exception, its base, to get its own message; DeviceFailure
    // lacks that base, so it needs its own handler.
    try {
        return run();
    } catch (const std::bad_alloc&) {
        std::fputs("quentora: out of memory\n", stderr);
    } catch (const DeviceFailure&) {
        // Reached only when the program has not reported it itself.
        std::fprintf(stderr, "quentora: Device I/O error on the %s\n", device);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quentora: %s\n", error.what());
    }
    return escaped_status;
}

}  // namespace quentora
