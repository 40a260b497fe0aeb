#pragma once

namespace vellumar::cli {

// Whether standard error goes to a terminal a person watches, rather than to
// a file or a pipe a script reads.
bool StandardErrorIsTerminal();

}  // namespace vellumar::cli
