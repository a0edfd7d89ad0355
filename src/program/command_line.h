// The two arguments a user may ask the program about, answered on standard
// output before anything else runs: the terminal and the announcement file
// are never touched. Every other argument is ignored, as it always was.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

namespace quentora {

enum class CommandLineRequest { run, help, version };

// The first of --help and --version among the arguments (the program's
// name left out), or run.
CommandLineRequest requested(std::span<const char* const> arguments);

std::string_view help_text();
std::string_view version_text();

// Answers --help or --version on `out` and gives the exit status (1 when
// the answer could not be written); nothing when the program is to run.
std::optional<int> answer_command_line(int argc, const char* const* argv, std::FILE* out);

}  // namespace quentora
