#pragma once

#include <optional>
#include <string>

// It brings in windows.h, so it comes after every other header of ours.
#include "app_win32/windows_api.h"

namespace vellumar {

// The system's Save or Open dialog for trace files, opened at last_name. Returns
// the confirmed name, or nothing when the user cancels; throws
// std::runtime_error when the dialog fails.
std::optional<std::string> RunFileDialog(HWND owner, bool save, const std::string& last_name);

}  // namespace vellumar
