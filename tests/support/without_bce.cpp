/*
 * Rewrites terminal output piece by piece so that erases and line feeds use the default
 * background. translate joins new bytes to those held back, cuts the text into CSI sequences and
 * single bytes, and follows colour changes through background_after, so calls must come in output
 * order on one object.
 */
#include "support/without_bce.h"

#include <algorithm>

namespace quentora::test {

namespace {

bool is_final(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

std::string background_after(std::string_view params, std::string background) {
    // Runs once even for empty parameters, where the missing number counts as 0, a reset; 0;44
    // gives 49, then 44.
    for (std::size_t at = 0; at <= params.size();) {
        const std::size_t next = std::min(params.find(';', at), params.size());
        const int p = next == at ? 0 : std::stoi(std::string(params.substr(at, next - at)));
        if (p == 0 || p == 49) background = "49";
        if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) background = std::to_string(p);
        at = next + 1;
    }
    return background;
}

std::string WithoutBce::translate(std::string_view out) {
    held_ += out;
    std::string fed;
    std::size_t i = 0;
    while (i < held_.size()) {
        std::size_t end = i + 1;
        if (held_[i] == '\x1b') {
            if (end == held_.size()) break;
            if (held_[end] == '[') {
                ++end;
                while (end < held_.size() && !is_final(held_[end])) ++end;
                // i still points at the escape, so the unfinished sequence stays in held_ for the
                // next call.
                if (end == held_.size()) break;
                ++end;
            }
        }
        const std::string piece = held_.substr(i, end - i);
        const bool csi = piece.size() > 2 && piece[1] == '[';
        if (csi && piece.back() == 'm') background_ = background_after(std::string_view(piece).substr(2, piece.size() - 3), background_);
        if ((csi && (piece.back() == 'K' || piece.back() == 'J')) || piece == "\n")
            fed += "\x1b[49m" + piece + "\x1b[" + background_ + "m";
        else
            fed += piece;
        i = end;
    }
    held_.erase(0, i);
    return fed;
}

}  // namespace quentora::test
