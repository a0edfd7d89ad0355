// The floor with the C library: a static program that writes its first
// argument in one write and waits, as the floor does, but starts through
// the C library. What it costs beyond the floor is the library's start-up.
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && write(STDOUT_FILENO, argv[1], std::strlen(argv[1])) < 0) return 1;
    for (;;) pause();
}
