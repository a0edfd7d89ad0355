// Code page 437, the PC's character set: the glyph of every byte, and the
// byte of a typed Unicode character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quentora {

// The Unicode character that shows byte `code` (0 shows as a blank).
char32_t cp437_to_unicode(std::uint8_t code);
// The byte whose glyph is `ch`, if code page 437 has one.
std::optional<std::uint8_t> cp437_from_unicode(char32_t ch);
// A printable ASCII stand-in for terminals that are not UTF-8.
char cp437_ascii(std::uint8_t code);
// Appends `ch` as UTF-8.
void append_utf8(std::string& out, char32_t ch);

}  // namespace quentora
