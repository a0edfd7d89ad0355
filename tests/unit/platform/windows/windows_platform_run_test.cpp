// Whole runs of the program on the Windows platform over fake console and
// file APIs: the entry screen in the console's cells, typed lines saved,
// a refused file reported with its key wait, Ctrl-Break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "support/windows_fakes.h"
#include "platform/windows/windows_platform.h"
#include "program/program.h"

namespace quentora {
namespace {

// Runs the whole program against fake console, process and file APIs and checks the screen, the
// saved file and the exit code. Keys are queued before the run as batches in `console.arrivals`,
// one for each wait on the console, so a test scripts the user's typing in advance. The platform
// lives just for the run, and the fakes stay in the fixture to be inspected afterwards. An empty
// arrival queue at the end shows that the program took every key meant for it.
ConsoleInput typed(char ch) {
    const std::uint16_t vk = static_cast<std::uint16_t>(std::toupper(static_cast<unsigned char>(ch)));
    return {ConsoleInput::Kind::key, {true, 1, vk, 0, static_cast<std::uint16_t>(ch), 0}};
}
const ConsoleInput enter{ConsoleInput::Kind::key, {true, 1, 0x0D, 0x1C, 0x0D, 0}};

class WindowsPlatformRun : public ::testing::Test {
protected:
    FakeConsole console;
    FakeProcess process;
    FakeFiles files;
    ConsoleSignals signals;

    int run() {
        // A local, so its destructor has given the console back by the time a test looks at it.
        WindowsPlatform platform(console, process, files, signals);
        return run_program(platform);
    }
    // A line takes one wait per character plus one for Enter: "abc" takes four.
    void type_line(const std::string& text) {
        for (char ch : text) console.arrivals.push_back({typed(ch)});
        console.arrivals.push_back({enter});
    }
    // Finds the saved file whatever the case of its name, since Windows ignores case and the
    // fake's map does not. Returns null when there is none; otherwise the pointer goes stale once
    // the entry is erased.
    const FakeFile* announcement() const {
        for (const auto& [path, file] : files.files) {
            std::string lower = path;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            if (lower == "c:\\ann/mql.txt") return &file;
        }
        return nullptr;
    }
};

TEST_F(WindowsPlatformRun, EntryScreenInTheConsolesColoursAndTheLinesSaved) {
    type_line("Spring sale");
    // Together with the line above this makes ten, with text in the first and third.
    for (int k = 2; k <= 10; ++k) type_line(k == 3 ? "Doors at 9" : "");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(console.row_text(1), " Marquelle text editor.....");
    EXPECT_EQ(console.at(1, 1).attr, 0x0B);
    EXPECT_EQ(console.row_text(3), "Enter up to 10 lines for your Marquelle text announcement.");
    EXPECT_EQ(console.at(0, 3).attr, 0x0E);
    EXPECT_EQ(console.at(3, 5).attr, 0x0A);
    EXPECT_EQ(console.row_text(6), " 1:Spring sale");
    EXPECT_EQ(console.row_text(8), " 3:Doors at 9");
    EXPECT_EQ(console.row_text(15), "10:");
    ASSERT_NE(announcement(), nullptr);
    // Ten line ends for ten entry lines: empty ones are saved too.
    EXPECT_EQ(announcement()->content,
              "Spring sale\r\n\r\nDoors at 9\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(files.files.size(), 1u) << "no file aside left";
    EXPECT_TRUE(console.caret.visible);
    EXPECT_EQ(console.caret_at.second, 17) << "the cursor rests below the entry screen";
    EXPECT_EQ(console.in_mode, 0x1F7u);
}

TEST_F(WindowsPlatformRun, ReadOnlyFileIsReportedAndWaitsForAKey) {
    // 0x21 sets the read-only bit, which makes the open fail.
    files.files["C:\\ANN/mql.txt"] = {"kept", 0x21};
    for (int k = 1; k <= 10; ++k) type_line("x");
    console.arrivals.push_back({typed('k')});  // the key the report waits for
    EXPECT_EQ(run(), 255);
    EXPECT_EQ(files.files.at("C:\\ANN/mql.txt").content, "kept");
    bool reported = false;
    // The row of the message is not part of the test, so the whole screen is searched.
    for (int row = 0; row < 25; ++row)
        reported = reported || console.row_text(row).find("Path/File access error") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(console.arrivals.empty()) << "the key wait took its key";
}

TEST_F(WindowsPlatformRun, CtrlBreakWhileTypingEndsWithBreakAndNoFile) {
    type_line("abc");
    console.arrivals.push_back({typed('d')});
    console.arrivals.push_back({});  // the wait the break ends
    console.arrivals.push_back({typed('k')});
    console.during_wait = [this](int wait) {
        if (wait == 6) signals.ctrl_break();
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(console.row_text(6), " 1:abc");
    // rfind from position 0 tests that the row starts with this text.
    EXPECT_EQ(console.row_text(7).rfind(" 2:", 0), 0u);
    EXPECT_NE(console.row_text(7).find("*Break*"), std::string::npos);
    EXPECT_EQ(announcement(), nullptr);
    EXPECT_TRUE(console.arrivals.empty()) << "the key wait took its key";
}

// Redirected input shared with a following reader: what the program did
// not take is left, from a file and from a pipe alike.
TEST_F(WindowsPlatformRun, RedirectedInputNotTakenIsLeftForTheNextReader) {
    std::string lines;
    for (int k = 1; k <= 10; ++k) lines += "line " + std::to_string(k) + "\r";
    for (bool file : {true, false}) {
        SCOPED_TRACE(file ? "file" : "pipe");
        process.stdin_console = false;
        process.stdin_file = file;
        // Far more input than the program needs, so reading ahead without giving back would show.
        process.stdin_bytes = lines + std::string(5000, 'r');
        process.stdin_pos = 0;
        // Otherwise the file saved in the first round would satisfy the check in the second.
        files.files.clear();
        EXPECT_EQ(run(), 0);
        // Nine lines of 7 bytes and one of 8 make 71, which is where the next reader has to start.
        EXPECT_EQ(process.stdin_pos, lines.size());
        ASSERT_NE(announcement(), nullptr);
    }
}

}  // namespace
}  // namespace quentora
