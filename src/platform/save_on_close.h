// The rule every host keeps for a save by replacement: closing puts the new
// file in the old one's place only when content went to it (the cut
// counts) and no call on its handle answered an error, nor a write came
// back short. Any other save is dropped at its closing: the file keeps its
// old content, and the closing answers none, the failure that spoilt the
// save having been answered already.
#pragma once

#include "platform/file_services.h"

namespace quentora {

struct SaveOnClose {
    bool written = false;  // the cut or data went to it
    bool failed = false;   // a call on its handle answered an error, or a write came back short

    // An answer on the handle: an error spoils the save; a cut or a write
    // gives it content to put in place.
    void note(FileError answer, bool writes = false) {
        if (answer != FileError::none) failed = true;
        if (writes) written = true;
    }
    bool commits() const { return written && !failed; }
};

}  // namespace quentora
