// quentora: the announcement editor.
#include "platform/host.h"
#include "program/program.h"

int main() { return quentora::run_on_host(quentora::run_program); }
