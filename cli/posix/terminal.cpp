#include "cli/terminal.h"

#include <unistd.h>

namespace vellumar::cli {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace vellumar::cli
