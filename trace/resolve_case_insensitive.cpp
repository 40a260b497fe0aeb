#include <optional>
#include <string_view>
#include <system_error>

#include "trace/trace_file_pair.h"

namespace vellumar {

namespace {

template <typename Char>
Char AsciiLower(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? Char(c - Char('A') + Char('a')) : c;
}

template <typename Char>
bool EqualsIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Only the file name is matched loosely; the folder is taken as given. Of
// several entries that differ only in case the smallest name is picked, so the
// answer does not depend on the order the folder happens to list them in.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path wanted = name.filename();
    if (wanted.empty() || fs::exists(name, error)) {
        return name;
    }
    const fs::path folder = name.parent_path();
    fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error);
    std::optional<fs::path> match;
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        fs::path candidate = entry->path().filename();
        if (EqualsIgnoringAsciiCase<fs::path::value_type>(candidate.native(), wanted.native()) &&
            (!match || candidate < *match)) {
            match = std::move(candidate);
        }
    }
    return match ? folder / *match : name;
}

}  // namespace vellumar
