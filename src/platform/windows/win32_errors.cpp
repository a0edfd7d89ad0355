/*
 * Turns a Win32 error code, together with the kind of call that failed, into a FileError by
 * looking it up in a fixed table. A code has one row for the usual case and, where it reads
 * differently for a certain kind of call, a further row for that. The lookup tries the exact pair
 * first and the usual row next, and ends with FileError::other.
 */
#include "platform/windows/win32_errors.h"

#include <array>

namespace quentora {

namespace {

struct Win32Row {
    std::uint32_t code;
    Win32Call call;  // usual: for every call without a row of its own
    FileError error;
};

// No pair of code and call appears twice, so the order of the rows changes nothing; a second row
// with the same pair would never be reached. Each code with a special row has a usual one too,
// which serves the remaining calls.
constexpr std::array win32_table = {
    Win32Row{2, Win32Call::usual, FileError::not_found},             // FILE_NOT_FOUND
    Win32Row{2, Win32Call::directory, FileError::drive_unavailable},
    Win32Row{3, Win32Call::usual, FileError::path_not_found},        // PATH_NOT_FOUND
    Win32Row{3, Win32Call::directory, FileError::drive_unavailable},
    Win32Row{4, Win32Call::usual, FileError::too_many_open},         // TOO_MANY_OPEN_FILES
    Win32Row{5, Win32Call::usual, FileError::access_denied},         // ACCESS_DENIED
    Win32Row{5, Win32Call::directory, FileError::drive_unavailable},
    Win32Row{15, Win32Call::usual, FileError::drive_unavailable},    // INVALID_DRIVE
    Win32Row{19, Win32Call::usual, FileError::write_protected},      // WRITE_PROTECT
    Win32Row{20, Win32Call::usual, FileError::unit_unknown},         // BAD_UNIT
    Win32Row{21, Win32Call::usual, FileError::not_ready},            // NOT_READY
    Win32Row{23, Win32Call::usual, FileError::device_error},         // CRC
    Win32Row{26, Win32Call::usual, FileError::media_unknown},        // NOT_DOS_DISK
    Win32Row{29, Win32Call::usual, FileError::write_fault},          // WRITE_FAULT
    Win32Row{30, Win32Call::usual, FileError::device_error},         // READ_FAULT
    Win32Row{31, Win32Call::usual, FileError::device_error},         // GEN_FAILURE
    Win32Row{32, Win32Call::usual, FileError::sharing_violation},    // SHARING_VIOLATION
    Win32Row{33, Win32Call::usual, FileError::sharing_violation},    // LOCK_VIOLATION
    Win32Row{36, Win32Call::usual, FileError::sharing_violation},    // SHARING_BUFFER_EXCEEDED
    Win32Row{39, Win32Call::usual, FileError::disk_full},            // HANDLE_DISK_FULL
    Win32Row{39, Win32Call::creating, FileError::directory_full},
    Win32Row{51, Win32Call::usual, FileError::drive_unavailable},    // REM_NOT_LIST
    Win32Row{53, Win32Call::usual, FileError::drive_unavailable},    // BAD_NETPATH
    Win32Row{64, Win32Call::usual, FileError::drive_unavailable},    // NETNAME_DELETED
    Win32Row{67, Win32Call::usual, FileError::drive_unavailable},    // BAD_NET_NAME
    Win32Row{82, Win32Call::usual, FileError::directory_full},       // CANNOT_MAKE
    Win32Row{112, Win32Call::usual, FileError::disk_full},           // DISK_FULL
    Win32Row{112, Win32Call::creating, FileError::directory_full},
    Win32Row{123, Win32Call::usual, FileError::path_not_found},      // INVALID_NAME
    Win32Row{161, Win32Call::usual, FileError::path_not_found},      // BAD_PATHNAME
    Win32Row{206, Win32Call::usual, FileError::path_not_found},      // FILENAME_EXCED_RANGE
    Win32Row{267, Win32Call::usual, FileError::path_not_found},      // DIRECTORY
    Win32Row{1117, Win32Call::usual, FileError::device_error},       // IO_DEVICE
    Win32Row{1175, Win32Call::usual, FileError::sharing_violation},  // UNABLE_TO_REMOVE_REPLACED
    Win32Row{1176, Win32Call::usual, FileError::access_denied},      // UNABLE_TO_MOVE_REPLACEMENT
    Win32Row{1177, Win32Call::usual, FileError::access_denied},      // UNABLE_TO_MOVE_REPLACEMENT_2
    Win32Row{1224, Win32Call::usual, FileError::sharing_violation},  // USER_MAPPED_FILE
};

// Both code and call must match; the pointer stays good, as the table lasts as long as the
// program.
const Win32Row* find_row(std::uint32_t code, Win32Call call) {
    for (const Win32Row& row : win32_table)
        if (row.code == code && row.call == call) return &row;
    return nullptr;
}

}  // namespace

FileError file_error_from_win32(std::uint32_t code, Win32Call call) {
    const Win32Row* row = find_row(code, call);
    // Code 112 while creating is directory_full by its own row; for the directory call it has none
    // and falls back to disk_full. Code 183 has no row at all and becomes other.
    if (row == nullptr) row = find_row(code, Win32Call::usual);
    return row != nullptr ? row->error : FileError::other;
}

}  // namespace quentora
