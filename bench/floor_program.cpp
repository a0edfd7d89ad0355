// The floor for start-up: a static program with no C library that writes
// its first argument (the bytes of quentora's first screen) to standard
// output in one write and then waits to be killed. Nothing can start and
// draw the same screen with less work.
#include <cstddef>

namespace {

long system_call(long number, long a, long b, long c) {
    long result;
    asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return result;
}

constexpr long sys_write = 1;
constexpr long sys_pause = 34;

}  // namespace

extern "C" [[noreturn]] void floor_main(long* stack) {
    char** argv = reinterpret_cast<char**>(stack + 1);
    const char* text = stack[0] > 1 ? argv[1] : "";
    std::size_t size = 0;
    while (text[size] != 0) ++size;
    system_call(sys_write, 1, reinterpret_cast<long>(text), static_cast<long>(size));
    for (;;) system_call(sys_pause, 0, 0, 0);
}

// The kernel starts here with argc, argv and the rest on the stack.
asm(".globl _start\n"
    "_start:\n"
    "  mov %rsp, %rdi\n"
    "  and $-16, %rsp\n"
    "  call floor_main\n");
