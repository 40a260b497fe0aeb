#pragma once

#include <string>
#include <string_view>

namespace vellumar::cli {

inline constexpr std::string_view kProgramName = "vellumar10-cli";
inline constexpr std::string_view kWindowProgramName = "vellumar10";

// "vellumar10-cli 1.10.0.0"
std::string VersionText();

// The window program's version and help: the same desktop options, from the
// same text.
std::string WindowVersionText();
std::string WindowHelp();

// The whole program's help, and each command's.
std::string ProgramHelp();
std::string RecordHelp();
std::string ReplayHelp();
std::string InfoHelp();
std::string PlotHelp();

}  // namespace vellumar::cli
