// The same keys come out of the key decoder however the bytes are chunked
// and however far apart they come, as long as no gap reaches the delay;
// only a CSI M that ends a read is a key of its own (st's Ctrl-Delete),
// since a mouse report's bytes come in the read of its CSI M.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using quentora::Key;
using quentora::KeyDecoder;
using quentora::KeyTime;

// No time passes while the bytes come; the silence after them is as long
// as the decoder waits.
const KeyTime start{};
const KeyTime silence = start + quentora::escape_delay;

void drain(KeyDecoder& decoder, std::vector<Key>& keys) {
    while (auto key = decoder.next()) keys.push_back(*key);
}

std::vector<Key> decode(const std::uint8_t* data, std::size_t size, std::size_t split, bool utf8) {
    KeyDecoder decoder(0x7F, utf8);
    std::vector<Key> keys;
    decoder.feed(data, split, start);
    drain(decoder, keys);
    decoder.feed(data + split, size - split, start);
    drain(decoder, keys);
    decoder.expire(silence);
    drain(decoder, keys);
    if (decoder.pending()) std::abort();
    return keys;
}

constexpr std::string_view csi_m = "\x1b[M";

// The first `length` bytes end in CSI M.
bool ends_in_csi_m(const std::uint8_t* data, std::size_t length) {
    return length >= csi_m.size() && std::equal(csi_m.begin(), csi_m.end(), data + length - csi_m.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 256) return 0;
    const bool utf8 = data[0] & 1;
    ++data, --size;
    const std::vector<Key> whole = decode(data, size, size, utf8);
    for (std::size_t split = 0; split < size; ++split)
        if (!ends_in_csi_m(data, split) && decode(data, size, split, utf8) != whole) std::abort();
    // Byte by byte every CSI M ends a read.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.find(csi_m) != std::string_view::npos) return 0;
    // One byte at a time.
    KeyDecoder decoder(0x7F, utf8);
    std::vector<Key> bytewise;
    for (std::size_t i = 0; i < size; ++i) {
        decoder.feed(data + i, 1, start);
        drain(decoder, bytewise);
    }
    decoder.expire(silence);
    drain(decoder, bytewise);
    if (decoder.pending()) std::abort();
    if (bytewise != whole) std::abort();
    // Any gaps shorter than the delay, with the caller looking just before
    // each byte, change nothing either.
    KeyDecoder slow(0x7F, utf8);
    std::vector<Key> spread;
    KeyTime now = start;
    for (std::size_t i = 0; i < size; ++i) {
        const auto under_delay = quentora::escape_delay.count() - 1;
        const auto gap = std::chrono::milliseconds(1 + (data[i] * 7 + i) % under_delay);
        slow.expire(now + gap - std::chrono::milliseconds(1));
        now += gap;
        slow.feed(data + i, 1, now);
        drain(slow, spread);
    }
    slow.expire(now + quentora::escape_delay);
    drain(slow, spread);
    if (spread != whole) std::abort();
    return 0;
}
