#include "cli/terminal.h"

#include <signal.h>
#include <unistd.h>

namespace vellumar::cli {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

// SIGSTOP, as SIGTSTP is held by the stop signal listener and SIGSTOP cannot
// be caught: the shell sees the job stopped and continues it with fg or bg.
void StopUntilContinued() { ::raise(SIGSTOP); }

}  // namespace vellumar::cli
