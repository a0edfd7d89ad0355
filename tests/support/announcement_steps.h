// The file steps of the entry sequence on the scripted platform, each
// followed, when it fails, by the program's end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/program_fixture.h"

namespace quentora::test {

inline constexpr const char* announcement_path = "/work/mql.txt";  // in the scripted cwd

inline std::string records_of(const std::vector<std::string>& lines) { return records(lines); }

// Ten lines of `length` characters, each line of a letter of its own.
inline std::vector<std::string> ten_lines(std::size_t length) {
    std::vector<std::string> lines;
    for (char c = 'A'; c < 'A' + 10; ++c) lines.emplace_back(length, c);
    return lines;
}

// A program whose failures end without waiting for a key: its standard
// input is not the console.
template <typename Host = ScriptedPlatform>
struct AnnouncementProgramOn : ProgramOn<Host> {
    AnnouncementProgramOn() {
        this->redirect(true, false);
        adopt_display(this->console);
    }
};
using AnnouncementProgram = AnnouncementProgramOn<>;

// Runs `step`; when it fails, the program ends as a run does. The failure
// the end was left with (the last one reported), or 0 when it went through.
template <typename Step>
int failure_of(Program& p, Step step) {
    const Stop stop = stop_of(step);
    if (stop == no_stop) return 0;
    end_program(p, stop);
    return p.process.pending_failure.failure;
}

inline void print_lines(Program& p, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        select_channel(p.files, 1);
        print_line_to_channel(p.files, line);  // what print_line does with a channel selected
    }
}

// open_for_output, reserve_for_output, ten prints, close_channels(1), as
// the entry sequence does them; the failure the end was left with, or 0.
inline int write_announcement(Program& p, const std::vector<std::string>& lines) {
    return failure_of(p, [&] {
        open_for_output(p.files, "mql.txt", 1);
        reserve_for_output(p.files, 1, records_of(lines).size());
        print_lines(p, lines);
        close_channels(p.files, {1});
    });
}

}  // namespace quentora::test
