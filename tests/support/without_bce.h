// What a terminal without background colour erase (GNU screen in its
// default settings) makes of output, for an emulator that has it
// (libvterm): every erase and every line feed (which may scroll) takes the
// default background instead of the current one.
#pragma once

#include <string>
#include <string_view>

namespace quentora::test {

// The SGR background ("40".."47", "100".."107", or "49" for the default)
// that an SGR sequence's parameters (without CSI and m) leave in force.
std::string background_after(std::string_view params, std::string background);

class WithoutBce {
public:
    // The bytes to feed the emulator for `out`; a sequence cut at the end
    // waits for the rest.
    std::string translate(std::string_view out);

private:
    std::string held_;
    std::string background_ = "49";  // the SGR background in force
};

}  // namespace quentora::test
