// The same keys come out of the key decoder however the bytes are chunked,
// as long as no silence falls inside them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using quentora::Key;
using quentora::KeyDecoder;

void drain(KeyDecoder& decoder, std::vector<Key>& keys) {
    while (auto key = decoder.next()) keys.push_back(*key);
}

std::vector<Key> decode(const std::uint8_t* data, std::size_t size, std::size_t split, bool utf8) {
    KeyDecoder decoder(0x7F, utf8);
    std::vector<Key> keys;
    decoder.feed(data, split);
    drain(decoder, keys);
    decoder.feed(data + split, size - split);
    drain(decoder, keys);
    while (decoder.pending()) {
        if (auto key = decoder.expire()) keys.push_back(*key);
        drain(decoder, keys);
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 256) return 0;
    const bool utf8 = data[0] & 1;
    ++data, --size;
    const std::vector<Key> whole = decode(data, size, size, utf8);
    for (std::size_t split = 0; split < size; ++split)
        if (decode(data, size, split, utf8) != whole) std::abort();
    // One byte at a time.
    KeyDecoder decoder(0x7F, utf8);
    std::vector<Key> bytewise;
    for (std::size_t i = 0; i < size; ++i) {
        decoder.feed(data + i, 1);
        drain(decoder, bytewise);
    }
    while (decoder.pending()) {
        if (auto key = decoder.expire()) bytewise.push_back(*key);
        drain(decoder, bytewise);
    }
    if (bytewise != whole) std::abort();
    return 0;
}
