#include "platform/desktop_row.h"
#include "platform/win32/win32_desktop.h"

namespace vellumar {

namespace {

std::optional<std::string> CalledFor() { return "the program runs on Windows"; }

std::string Place() { return ""; }

std::unique_ptr<Desktop> Open(std::string&) { return std::make_unique<Win32Desktop>(); }

}  // namespace

extern const DesktopHooks kWin32Hooks;
const DesktopHooks kWin32Hooks{.called_for = CalledFor, .place = Place, .open = Open};

}  // namespace vellumar
