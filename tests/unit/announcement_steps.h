// Test helpers for the announcement file: the file steps of the entry
// sequence, and the closing the program end does after a failure.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/announcement_file.h"
#include "support/scripted_platform.h"
#include "program/program.h"

namespace quentora::test {

inline constexpr const char* announcement_path = "/work/mql.txt";  // in the scripted cwd

inline std::string records_of(const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines) content += line + "\r\n";
    return content;
}

// Ten lines of `length` characters, each line of a letter of its own.
inline std::vector<std::string> ten_lines(std::size_t length) {
    std::vector<std::string> lines;
    for (char c = 'A'; c < 'A' + 10; ++c) lines.emplace_back(length, c);
    return lines;
}

// A program on the scripted platform whose failures end without waiting
// for a key: its standard input counts as redirected.
struct AnnouncementProgram {
    AnnouncementProgram() {
        platform.stdin_console = false;
        p.screen.input_redirected = true;
    }
    ScriptedPlatform platform;
    Program p{platform};
};

// Runs `step`; the failure number it raised, or 0 when it returned.
template <typename Step>
int failure_of(Program& p, Step step) {
    try {
        step();
        return 0;
    } catch (const ProgramExit&) {
        return p.process.pending_failure;
    }
}

inline void print_lines(Program& p, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        select_channel(p, 1);
        print_line_to_channel(p, line);  // what print_line does with a channel selected
    }
}

// open_for_output, reserve_for_output, ten prints, close_channels(1), as
// the entry sequence does them; the failure raised, or 0.
inline int write_announcement(Program& p, const std::vector<std::string>& lines) {
    return failure_of(p, [&] {
        open_for_output(p, "mql.txt", 1, no_record_length, ChannelMode::output);
        reserve_for_output(p, 1, records_of(lines).size());
        print_lines(p, lines);
        close_channels(p, {1});
    });
}

// The closing of the program end: close_channels with an empty list, run
// again after each failure it raises, as the end sequence is. Gives the
// failures raised; more than a few would mean it never gets done. (Where
// the failure itself has run the end sequence, nothing is left open.)
inline std::vector<int> end_closing(Program& p) {
    std::vector<int> failures;
    for (int pass = 0; pass < 5; ++pass) {
        const int failure = failure_of(p, [&] { close_channels(p, {}); });
        if (failure == 0) break;
        failures.push_back(failure);
    }
    return failures;
}

}  // namespace quentora::test
