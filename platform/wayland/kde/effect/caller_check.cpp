#include "caller_check.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vellumar::kde::effect {

std::optional<ProcessIdentity> IdentityOf(pid_t pid) {
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink(proc / "exe", error);
    if (error) return std::nullopt;
    std::ifstream stat_file(proc / "stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces and parentheses itself;
    // the fields after the last ')' are plain. The start time is field 22,
    // the 20th after it.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    for (int i = 0; i < 19 && fields >> field; ++i) {}
    std::uint64_t start_time = 0;
    if (!(fields >> start_time)) return std::nullopt;
    return ProcessIdentity{program.string(), start_time};
}

std::vector<std::string> InstalledPrograms() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&InstalledPrograms), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code error;
    const std::filesystem::path plugin = std::filesystem::canonical(info.dli_fname, error);
    if (error) return {};
    const std::filesystem::path bin = plugin.parent_path() / VELLUMAR_BINDIR_FROM_PLUGIN;
    std::vector<std::string> programs;
    for (const char* name : {VELLUMAR_INSTALLED_PROGRAMS}) {
        const std::filesystem::path program = std::filesystem::weakly_canonical(bin / name, error);
        if (!error) programs.push_back(program.string());
    }
    return programs;
}

bool IsInstalledProgram(const std::string& program, const std::vector<std::string>& installed) {
    return std::find(installed.begin(), installed.end(), program) != installed.end();
}

}  // namespace vellumar::kde::effect
