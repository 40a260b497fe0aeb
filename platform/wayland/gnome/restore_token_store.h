#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vellumar::gnome {

// Keeps the desktop portal's restore token between runs, so the person is
// asked to allow remote control once and not at every start. The token
// grants control of the pointer to whoever presents it, so it is kept like a
// password: a file only its owner can read (0600) in a folder only its owner
// can enter (0700), replaced whole so it is never half written.
//
// The file is $XDG_CONFIG_HOME/vellumar10/gnome-restore-token, or under
// ~/.config where XDG_CONFIG_HOME is unset or not absolute.
class RestoreTokenStore {
public:
    explicit RestoreTokenStore(std::filesystem::path file) : file_(std::move(file)) {}
    // Nothing when neither XDG_CONFIG_HOME nor HOME names a folder.
    static std::optional<RestoreTokenStore> ForUser();

    // The kept token; empty when there is none, or when the file holds
    // something no portal hands out (it is then not sent).
    std::string Load() const;
    // Throws std::runtime_error with a sentence when the token cannot be
    // kept.
    void Save(const std::string& token) const;
    // A token is good for one start only: once used, the old one goes.
    void Forget() const;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace vellumar::gnome
