// Standard input and output both redirected to files, with no terminal at
// all: the exact bytes that reach standard output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "harness/child_process.h"
#include "harness/e2e_fixture.h"
#include "harness/program_texts.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

// The texts of the entry screen down to the ruler, each line end as CR LF.
const std::string header = quentora::test::redirected_header();

class E2eRedirection : public E2eTest {
protected:
    ExitStatus run(const std::string& input) {
        write_file("in.txt", input);
        Command c;
        c.stdin_path = "in.txt";
        c.stdout_path = "out.txt";
        return run_plain(c);
    }
};

TEST_F(E2eRedirection, PromptsAndLinesReachStandardOutputWithCrLf) {
    const ExitStatus status = run(
        "Opening day\r\n\r\nAll welcome\r\n\r\n\r\n\r\n\r\n\r\n\r\nBye for now\r\n");
    EXPECT_EQ(status.shell(), 0);
    EXPECT_EQ(read_file("out.txt"), header +
                                        " 1:Opening day\r\n"
                                        " 2:\r\n"
                                        " 3:All welcome\r\n"
                                        " 4:\r\n"
                                        " 5:\r\n"
                                        " 6:\r\n"
                                        " 7:\r\n"
                                        " 8:\r\n"
                                        " 9:\r\n"
                                        "10:Bye for now\r\n"
                                        "\r\n");
    EXPECT_EQ(announcement(), std::string("Opening day\r\n\r\nAll welcome\r\n\r\n\r\n\r\n\r\n\r\n\r\nBye for now\r\n"));
}

TEST_F(E2eRedirection, LineFeedAloneDoesNotEndALine) {
    const ExitStatus status = run("one\ntwo\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(status.shell(), 0);
    EXPECT_EQ(read_file("out.txt"), header +
                                        " 1:onetwo\r\n"
                                        " 2:\r\n 3:\r\n 4:\r\n 5:\r\n 6:\r\n 7:\r\n 8:\r\n 9:\r\n"
                                        "10:\r\n"
                                        "\r\n");
    EXPECT_EQ(announcement(), std::string("onetwo\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
}

struct EarlyEnd {
    const char* input;
    const char* output_after_header;  // up to the failure report
};
std::ostream& operator<<(std::ostream& os, const EarlyEnd& c) {
    return os << "input " << testing::PrintToString(std::string(c.input));
}

class E2eRedirectionEarlyEnd : public E2eRedirection,
                               public testing::WithParamInterface<EarlyEnd> {};

TEST_P(E2eRedirectionEarlyEnd, InputPastEndOfFileIsReportedOnStandardOutput) {
    const ExitStatus status = run(GetParam().input);
    EXPECT_EQ(status.shell(), 255);
    const std::string out = read_file("out.txt");
    const std::string before_report = header + GetParam().output_after_header;
    ASSERT_TRUE(out.starts_with(before_report)) << "output: " << testing::PrintToString(out);
    EXPECT_TRUE(std::regex_match(out.substr(before_report.size()),
                                 std::regex("\r\n" + report_pattern("Input past end of file") + "\r\n")))
        << "output: " << testing::PrintToString(out);
    EXPECT_FALSE(announcement());
}

INSTANTIATE_TEST_SUITE_P(
    E2eRedirection, E2eRedirectionEarlyEnd,
    testing::Values(EarlyEnd{"", " 1:"},
                    EarlyEnd{"one\r\ntwo\r\n", " 1:one\r\n 2:two\r\n 3:"},
                    // the unfinished line never reaches standard output
                    EarlyEnd{"one\r\nunfinished", " 1:one\r\n 2:"},
                    // lines ended by LF alone run together and never end
                    EarlyEnd{"a\nb\nc\n", " 1:"}));

// With only standard input redirected the terminal's keys are nobody's
// input: typed meanwhile, they must not be echoed over the entry screen,
// and the terminal is as it was afterwards.
TEST_F(E2eRedirection, KeysTypedOnTheTerminalWhileInputIsRedirectedDoNotShow) {
    ASSERT_EQ(::mkfifo("in.fifo", 0600), 0);
    // Read and write: the program's opening of the other end never waits.
    const int feed = ::open("in.fifo", O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    Command c;
    c.stdin_path = "in.fifo";
    PtySession t(c);
    ASSERT_TRUE(t.wait_for_row(7, " 1:"));
    ASSERT_TRUE(t.wait_for_raw_mode());
    t.type("zzz");
    t.wait_for([] { return false; }, "the keys' echo, if any", std::chrono::milliseconds(200));
    ASSERT_EQ(::write(feed, "a\r", 2), 2);
    ASSERT_TRUE(t.wait_for_row(8, " 2:"));
    EXPECT_EQ(t.line(7), " 1:a") << t.dump();
    ::close(feed);  // the input ends before the second line
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 255);
    EXPECT_EQ(describe(t.termios_now()), describe(t.termios_before()));
}

}  // namespace
}  // namespace e2e
