#pragma once

namespace vellumar {

// Makes sure descriptors 0, 1 and 2 are open, before anything else opens a
// file: a program started with one of them closed would otherwise hand that
// number to the next file it opens (the display server's socket), and its own
// messages would go there. A closed one is filled with /dev/null opened for
// reading only, so a write to it still fails as on a closed descriptor and is
// reported as such (docs/behaviour.md, "Closed standard streams"). Call it
// first in main. Nothing to do on Windows, where the streams are handles.
void EnsureStandardDescriptorsOpen();

}  // namespace vellumar
