// Standard input and output both redirected to files, with no terminal at
// all: the exact bytes that reach standard output.
#include <regex>

#include "harness/child_process.h"
#include "harness/e2e_fixture.h"
#include "harness/program_texts.h"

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

}  // namespace
}  // namespace e2e
