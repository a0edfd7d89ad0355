#include "platform/terminal/xattr_copy_rules.h"

#include "platform/terminal/file_start.h"

#include <fnmatch.h>

#include <optional>
#include <vector>

namespace quentora {

namespace {

struct Rule {
    std::string pattern;
    XattrCopyAction action;
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// Reads the text a line at a time, as the system's tools do: blanks, a
// pattern, blanks, the action, blanks and a "#" comment, each line ended
// by a newline; blank lines and comment lines between. Their quirks are
// kept so that both leave out the same attributes: a pattern alone at the
// very end, without a newline, is dropped, while an action there, without
// one, makes the whole text count for nothing.
class RulesReader {
public:
    explicit RulesReader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    std::optional<std::vector<Rule>> rules() {
        std::vector<Rule> found;
        for (;;) {
            skip_blanks();
            if (at_end()) return found;
            if (next() == '\n' || next() == '#') {
                skip_line();
                continue;
            }
            std::string pattern(word());
            if (at_end()) return found;
            if (!blank(next())) return std::nullopt;
            skip_blanks();
            const std::optional<XattrCopyAction> action = action_of(word());
            if (!action) return std::nullopt;
            skip_blanks();
            if (at_end() || (next() != '\n' && next() != '#')) return std::nullopt;
            skip_line();
            found.push_back({std::move(pattern), *action});
        }
    }

private:
    bool at_end() const { return at_ == text_.size(); }
    char next() const { return text_[at_]; }

    void skip_blanks() {
        while (!at_end() && blank(next())) ++at_;
    }

    // Past the next newline, or to the end.
    void skip_line() {
        const std::size_t newline = text_.find('\n', at_);
        at_ = newline == std::string_view::npos ? text_.size() : newline + 1;
    }

    // Up to a blank, a newline or a comment; empty when one is next.
    std::string_view word() {
        const std::size_t start = at_;
        while (!at_end() && !blank(next()) && next() != '\n' && next() != '#') ++at_;
        return text_.substr(start, at_ - start);
    }

    static std::optional<XattrCopyAction> action_of(std::string_view word) {
        if (word == "skip") return XattrCopyAction::skip;
        if (word == "permissions") return XattrCopyAction::permissions;
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

XattrCopyAction xattr_copy_action(std::string_view rules, const std::string& name) {
    XattrCopyAction action = XattrCopyAction::copy;
    for (const Rule& rule : RulesReader(rules).rules().value_or(std::vector<Rule>{}))
        if (::fnmatch(rule.pattern.c_str(), name.c_str(), 0) == 0) action = rule.action;
    return action;
}

std::string read_xattr_copy_rules(const char* path) {
    return read_file_start(path, std::string::npos).value_or(std::string());
}

}  // namespace quentora
