#pragma once

#include <string>
#include <string_view>

namespace vellumar::cli {

inline constexpr std::string_view kProgramName = "vellumar10-cli";

// "vellumar10-cli 1.10.0.0"
std::string VersionText();

// The whole program's help, and each command's.
std::string ProgramHelp();
std::string RecordHelp();
std::string ReplayHelp();
std::string InfoHelp();
std::string PlotHelp();

}  // namespace vellumar::cli
