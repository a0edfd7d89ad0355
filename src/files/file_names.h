// The full path of a file name: the current directory, then the name after
// the name checks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace quentora {

// The name after the name checks, or nothing when they reject it. Each
// part between separators is one name: no wildcard, no control character,
// none of " + , : ; < = > [ ] |, at most one dot; a base of more than eight
// characters goes on as the extension after the eighth, and an extension
// keeps three characters. The host has no drives, so a colon is refused
// everywhere. Letters keep their case: the host tells upper from lower.
std::optional<std::string> checked_name(std::string_view name);

// The full path `name` stands for, or a StepFailed: 68 (or a device failure)
// when the drive or the current directory cannot be had, 64 when the name
// checks or the host's path limit reject it.
std::string resolve_name(Platform& host, std::string_view name);

}  // namespace quentora
