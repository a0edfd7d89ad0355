// What the system's own copying tools do with each extended attribute, as
// /etc/xattr.conf tells them: lines of a shell pattern and an action.
#pragma once

#include <string>
#include <string_view>

namespace quentora {

enum class XattrCopyAction {
    copy,         // no line matches
    skip,         // not copied at all
    permissions,  // copied with the permissions
};

// The action of the last line whose pattern matches `name`, in the text of
// the rules up to its first NUL byte. Where one line is not of the shape
// the system's tools accept, none of the lines counts, as for them.
XattrCopyAction xattr_copy_action(std::string_view rules, const std::string& name);

// The rules' text; empty, so no rules, when the file cannot be read.
std::string read_xattr_copy_rules(const char* path = "/etc/xattr.conf");

}  // namespace quentora
