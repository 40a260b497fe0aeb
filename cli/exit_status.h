#pragma once

namespace vellumar::cli {

// The exit statuses people know from other command-line tools; an interrupted
// run ends with 128 plus the signal's number (StopSignal).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace vellumar::cli
