// quentora: the announcement editor.
#include <cstdio>

#include "platform/host.h"
#include "program/command_line.h"
#include "program/program.h"

int main(int argc, char** argv) {
    // The test is whether a status is present, so a status of 0 also ends here.
    if (const auto status = quentora::answer_command_line(argc, argv, stdout)) return *status;
    return quentora::run_on_host(quentora::run_program);
}
