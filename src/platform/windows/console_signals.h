// What the console's control handler saw, for the keyboard to take at its
// next read. The handler runs on a thread of its own, so these are atomic.
#pragma once

#include <atomic>

namespace quentora {

class ConsoleSignals {
public:
    void ctrl_c() { ctrl_c_.fetch_add(1); }
    void ctrl_break() { break_.store(true); }

    struct Taken {
        int ctrl_c = 0;
        bool ctrl_break = false;
    };
    Taken take() { return {ctrl_c_.exchange(0), break_.exchange(false)}; }

private:
    std::atomic<int> ctrl_c_{0};
    std::atomic<bool> break_{false};
};

}  // namespace quentora
