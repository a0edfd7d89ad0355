// What others rely on in a file beyond its bytes: owner, group, permission
// bits, access control list, extended attributes, inode flags and project.
#pragma once

namespace quentora {

// Gives the empty file `to` everything of that kind that `from` has, then
// reads both back: true only when they agree in every part, so that `to`
// may take `from`'s place without anyone gaining or losing a right. Where
// anything could not be carried the caller writes `from` in place.
bool carry_attributes(int from, int to);

// Puts `mode`'s permission bits back on `to` when writing it cleared its
// set-id bits, as the kernel does for a writer who is not root.
void restore_mode(int to, unsigned mode);

}  // namespace quentora
