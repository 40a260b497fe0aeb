/*
 * Asks the C runtime about stderr's descriptor; stopping returns at once.
 */
#include "cli/terminal.h"

#include <io.h>

#include <cstdio>

namespace vellumar::cli {

bool StandardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

void StopUntilContinued() {}

}  // namespace vellumar::cli
