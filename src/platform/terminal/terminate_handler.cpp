// What the C++ runtime calls when an exception finds no catch (one thrown
// through a noexcept function, or while another unwinds): a bug, never a
// failure the program reports. The runtime's own handler names the
// exception's type through the symbol demangler, a fifth of this
// program's code and resident pages; this one says what() and aborts,
// and the ending-signal handler gives the terminal back on the way out.
// Linked into the program itself, so the runtime's handler is never taken.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    // what() may throw or end here again: the second time aborts at once.
    static bool entered = false;
    if (!entered) {
        entered = true;
        if (const std::exception_ptr escaped = std::current_exception()) {
            try {
                std::rethrow_exception(escaped);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "quentora: terminated by an uncaught exception: %s\n", error.what());
            } catch (...) {
                std::fputs("quentora: terminated by an uncaught exception\n", stderr);
            }
        } else {
            std::fputs("quentora: terminated\n", stderr);
        }
    }
    std::abort();
}

}  // namespace __gnu_cxx
