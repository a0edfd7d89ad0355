/*
 * Searches the header's glyph tables in reverse and encodes characters onto strings.
 */
#include "platform/cp437.h"

namespace quentora {

std::optional<std::uint8_t> cp437_from_unicode(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    // Byte 0 can be skipped: its blank is U+0020, answered above as 0x20. U'é' gives 0x82.
    for (int code = 1; code < 256; ++code)
        if ((code < 0x20 || code >= 0x7F) && cp437_to_unicode(static_cast<std::uint8_t>(code)) == ch)
            return static_cast<std::uint8_t>(code);
    return std::nullopt;
}

void append_utf8(std::string& out, char32_t ch) {
    const Utf8 u = utf8_of(ch);
    out.append(u.bytes.data(), u.size);
}

}  // namespace quentora
