// The keys a keyboard has decoded or translated and the program has not
// read yet, oldest first.
#pragma once

#include <deque>
#include <optional>

#include "platform/platform.h"

namespace quentora {

class KeyQueue {
public:
    bool empty() const { return keys_.empty(); }
    void push(Key key) { keys_.push_back(key); }
    // The oldest key, taken out; none when the queue is empty.
    std::optional<Key> pop() {
        if (keys_.empty()) return std::nullopt;
        const Key key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void clear() { keys_.clear(); }

private:
    std::deque<Key> keys_;
};

}  // namespace quentora
