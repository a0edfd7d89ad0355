// The program: its records, one instance each, and its three stages:
// start-up, the entry sequence, and the end that every run reaches, with
// the failure report and the key wait.
#pragma once

#include <cstdint>

#include "common/failure.h"
#include "console/console.h"
#include "files/channels.h"
#include "files/file_failures.h"
#include "platform/platform.h"

namespace quentora {

// The exit status of a failure, and of a start-up the system is too old for.
inline constexpr std::uint8_t failure_status = 255;

// How a run stops before its end: it does not, it fails with a failure
// number, or the break command stops it, which has no failure number.
struct Stop {
    enum class Kind : std::uint8_t { none, failure, break_command };
    Kind kind = Kind::none;
    std::uint8_t failure = 0;  // the failure number (1..255) of a failure
    bool operator==(const Stop&) const = default;
};
inline constexpr Stop no_stop{};
inline constexpr Stop break_stop{Stop::Kind::break_command};
constexpr Stop failure_stop(std::uint8_t number) { return {Stop::Kind::failure, number}; }
constexpr Stop failure_stop(Failure failure) {
    return failure_stop(static_cast<std::uint8_t>(failure));
}

struct ProcessState {
    Stop pending_failure;          // what stopped the run; the end reads it
    std::uint8_t exit_status = 0;
    std::uint16_t step_place = 0;  // place of the running step of the entry sequence
    bool saved_break_checking = false;
    bool handlers_installed = false;
};

struct Program {
    explicit Program(Platform& host) : platform(host), console(host), files(host) {}
    Platform& platform;
    Console console;
    Files files;
    ProcessState process;
};

// Start-up and the entry sequence, then the end; returns the exit status.
int run_program(Platform& platform);

// The one place where a stopping step is caught: runs `step` and gives how
// it stopped (a device failure as the failure the device table gives), or
// no_stop when it went through.
template <typename Step>
Stop stop_of(Step&& step) {
    try {
        step();
        return no_stop;
    } catch (const StepFailed& failed) {
        return failure_stop(failed.failure);
    } catch (const DeviceFailure& device) {
        return failure_stop(device_failure(device.error));
    } catch (const BreakCommand&) {
        return break_stop;
    }
}

// ---- Start-up ----
// False when the system is too old: the program then ends at once (with
// the R6004 message for 2.00 to 2.09), status 255, before anything else.
bool dos_version_accepted(Program& p);
// NO87, the handlers, the display adopted (redirection flags with it).
void start_up(Program& p);

// ---- The entry sequence: the entry screen, ten lines, the file ----
void run_entry_sequence(Program& p);

// ---- The end ----
// The end sequence after a run that stopped with `stop`: the report or
// the break message, then every open channel closed (a closing that fails
// is reported, and closing goes on with what is still open), the key wait
// when due, the display and the handlers given back, the exit status
// handed to the system. Returns that status.
std::uint8_t end_program(Program& p, Stop stop);

// CR LF, the words, the module and the failing step's address, CR LF.
void write_failure_report(Program& p, std::uint8_t failure);
// Due after a failure or a break, unless standard input or output is
// redirected or start-up did not get as far as taking the keyboard over.
bool key_wait_due(const Program& p);

}  // namespace quentora
