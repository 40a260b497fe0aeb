/*
 * Stores one short text in a file under the user's configuration folder. ForUser picks the path
 * without touching the disk, Save creates the folders and replaces the file through a temporary
 * one, and Load reads it back. Load and Save apply the same check to the text, and whatever Load
 * cannot read or accept comes back as no token.
 */
#include "platform/wayland/gnome/restore_token_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vellumar::gnome {

namespace {

constexpr std::size_t kLongestToken = 4096;

// Portals hand out UUIDs; anything but printable ASCII is not one of theirs
// and could not even travel as a D-Bus string.
bool LooksLikeToken(const std::string& text) {
    // Bytes above 127 fail whether char is signed or not: 0xC3 is either -61, not above a space,
    // or 195, not below 127.
    return !text.empty() && text.size() <= kLongestToken &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; });
}

std::string Failure(const std::filesystem::path& file, const char* doing) {
    return std::string("The remote control permission could not be kept for the next start (") + doing + " " +
           file.string() + ": " + std::strerror(errno) + ").";
}

// Creates the folder, and any missing above it, for the owner alone.
void MakePrivateFolder(const std::filesystem::path& folder) {
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return;
    // ENOENT means a folder above is missing, so that one is made first and this one tried again.
    // The root, being its own parent, ends the recursion.
    if (errno == ENOENT && folder.has_parent_path() && folder.parent_path() != folder) {
        MakePrivateFolder(folder.parent_path());
        if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return;
    }
    throw std::runtime_error(Failure(folder, "creating"));
}

}  // namespace

std::optional<RestoreTokenStore> RestoreTokenStore::ForUser() {
    std::filesystem::path folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else if (home != nullptr && home[0] == '/') {
        folder = std::filesystem::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    return RestoreTokenStore(folder / "vellumar10" / "gnome-restore-token");
}

std::string RestoreTokenStore::Load() const {
    const int fd = open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    struct stat status {};
    // The extra byte is for the newline Save adds: the longest token of 4096 makes a file of 4097.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::size_t>(status.st_size) <= kLongestToken + 1) {
        text.resize(static_cast<std::size_t>(status.st_size));
        const ssize_t got = read(fd, text.data(), text.size());
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    close(fd);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return LooksLikeToken(text) ? text : std::string();
}

void RestoreTokenStore::Save(const std::string& token) const {
    if (!LooksLikeToken(token)) {
        // Failure takes its reason from errno, which no system call has set here.
        errno = EINVAL;
        throw std::runtime_error(Failure(file_, "writing"));
    }
    MakePrivateFolder(file_.parent_path());
    // The temporary file lies beside the target, so rename stays within one file system and swaps
    // it in as one step.
    std::string temporary = file_.string() + ".XXXXXX";
    // mkstemp creates the file for its owner alone (0600).
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(Failure(file_, "writing"));
    const std::string text = token + "\n";
    // Flushed before the rename, so the final name does not come to stand for data still
    // unwritten.
    const bool written =
        write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    const int saved_errno = errno;
    if (close(fd) != 0 || !written || rename(temporary.c_str(), file_.c_str()) != 0) {
        if (!written) errno = saved_errno;
        // Built before unlink, which may change errno.
        const std::string failure = Failure(file_, "writing");
        unlink(temporary.c_str());
        throw std::runtime_error(failure);
    }
}

// A token left behind, should the removal fail, costs only a question: the
// portal ignores a token once used.
void RestoreTokenStore::Forget() const { unlink(file_.c_str()); }

}  // namespace vellumar::gnome
