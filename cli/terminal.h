#pragma once

namespace vellumar::cli {

// Whether standard error goes to a terminal a person watches, rather than to
// a file or a pipe a script reads.
bool StandardErrorIsTerminal();

// Stops the whole program as job control does, returning once it is
// continued (SIGCONT); nothing on Windows, which has no such stop.
void StopUntilContinued();

}  // namespace vellumar::cli
