// Compiled terminfo entries built byte by byte, for tests of reading them.
#pragma once

#include <string>
#include <vector>

namespace quentora::test {

// An entry as the terminfo compiler writes it: the header, the names, the
// boolean capabilities (1 set, 0 absent, -2 cancelled), the padding, one
// number and one string. `wide` marks the format with 32-bit numbers.
inline std::string compiled_terminfo(const std::string& names, const std::vector<signed char>& booleans,
                                     bool wide = false) {
    std::string out;
    const auto field = [&](int v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    };
    const std::string table = "abc";
    field(wide ? 01036 : 0432);
    field(static_cast<int>(names.size() + 1));
    field(static_cast<int>(booleans.size()));
    field(1);  // numbers
    field(1);  // strings
    field(static_cast<int>(table.size() + 1));
    out += names;
    out += '\0';
    for (signed char b : booleans) out += static_cast<char>(b);
    if (out.size() % 2) out += '\0';
    out += std::string(wide ? "\x50\0\0\0" : "\x50\0", wide ? 4 : 2);  // cols#80
    field(0);  // the string at offset 0
    out += table;
    out += '\0';
    return out;
}

// Booleans up to and including `bce`, set or not.
inline std::vector<signed char> booleans_with_bce(signed char bce) {
    std::vector<signed char> b(29, 0);
    b[1] = 1;  // am
    b[28] = bce;
    return b;
}

}  // namespace quentora::test
