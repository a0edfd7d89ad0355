// The descriptors this process has open, as the kernel lists them: a test
// compares the count before and after to see that no file was left open.
#pragma once

#include <filesystem>

namespace quentora::test {

inline int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

}  // namespace quentora::test
