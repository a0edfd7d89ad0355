/*
 * Decides from the arguments whether the program should run or only print a fixed text. The
 * arguments after the program's name are scanned for a known option, and the request found selects
 * the text to write. An empty result tells the caller to go on with the run; a number is the exit
 * status to end with.
 */
#include "program/command_line.h"

#ifndef QUENTORA_VERSION
#error "QUENTORA_VERSION is set by the build"
#endif

namespace quentora {

namespace {

constexpr std::string_view help =
    "Usage: quentora [--help | --version]\n"
    "\n"
    "Clears the terminal, shows the entry screen of a Marquelle text\n"
    "announcement and asks for ten lines, one after the other, each typed and\n"
    "edited behind its own numbered prompt. After the tenth line the ten lines\n"
    "are written, each ended by CR LF and in code page 437, to the file mql.txt\n"
    "in the current directory, replacing any earlier file of that name.\n"
    "Ctrl-C abandons the entry and leaves the file as it was.\n"
    "\n"
    "When standard input is not a terminal the lines are read from it, each\n"
    "ended by a carriage return; when standard output is not a terminal the\n"
    "screen's texts go to it.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the program's name and version and exit\n"
    "\n"
    "Any other argument is ignored.\n"
    "Exit status: 0 when the file was written or the entry abandoned, 255 after\n"
    "a failure, which the program reports on the screen in fixed words.\n"
    "\n"
    "The manual: man quentora (in the source tree: man -l doc/quentora.1).\n";

// Joined at compile time, so QUENTORA_VERSION has to expand to a string literal, quotes included.
constexpr std::string_view version = "quentora " QUENTORA_VERSION "\n";

}  // namespace

std::string_view help_text() { return help; }
std::string_view version_text() { return version; }

// The first match wins: "x --version --help" skips x and gives version. Only the exact spelling
// counts, so "--help=1" is passed over.
CommandLineRequest requested(std::span<const char* const> arguments) {
    for (const char* argument : arguments) {
        const std::string_view a = argument;
        if (a == "--help") return CommandLineRequest::help;
        if (a == "--version") return CommandLineRequest::version;
    }
    return CommandLineRequest::run;
}

std::optional<int> answer_command_line(int argc, const char* const* argv, std::FILE* out) {
    // With argc 0 or 1 there is nothing after the name, and the empty span keeps argc - 1 from
    // wrapping to a huge size. With argc 3 the span holds argv[1] and argv[2].
    const auto arguments = argc > 1 ? std::span(argv + 1, static_cast<std::size_t>(argc - 1))
                                    : std::span<const char* const>();
    const CommandLineRequest request = requested(arguments);
    if (request == CommandLineRequest::run) return std::nullopt;
    const std::string_view text = request == CommandLineRequest::help ? help : version;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // The flush is part of the check: fwrite may only fill the buffer, and a full disk or closed
    // pipe then shows up here.
    return written && std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace quentora
