#include "app_win32/file_dialog.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app_win32/wide_text.h"

namespace vellumar {

// Neither dialog asks before overwriting or insists that the file exists, and
// neither changes the working folder, where the default pair lives.
std::optional<std::string> RunFileDialog(HWND owner, bool save, const std::string& last_name) {
    static constexpr wchar_t kFilter[] = L"TraceLog(*.trc)\0*.trc\0";
    std::wstring name = Widen(last_name);
    name.resize(std::max<std::size_t>(name.size() + 1, 32768), L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    const BOOL confirmed = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    if (!confirmed) {
        const DWORD error = ::CommDlgExtendedError();
        if (error == 0) return std::nullopt;
        throw std::runtime_error("The file dialog failed (error " + std::to_string(error) + ")");
    }
    return Narrow(name.c_str());
}

}  // namespace vellumar
