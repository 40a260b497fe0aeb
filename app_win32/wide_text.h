#pragma once

#include <string>

namespace vellumar {

// The engine's texts are UTF-8; the Windows API's are UTF-16. Invalid input
// becomes U+FFFD rather than failing, since every text is only shown.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

}  // namespace vellumar
