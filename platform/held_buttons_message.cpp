#include "platform/held_buttons_message.h"

#include <algorithm>

namespace vellumar {

std::string HeldButtonsMessage(std::string_view desktop, std::string_view address,
                               std::span<const unsigned char> buttons) {
    std::string message;
    message.reserve(desktop.size() + address.size() + 2 + buttons.size());
    message.append(desktop).push_back('\0');
    message.append(address).push_back('\0');
    message.append(buttons.begin(), buttons.end());
    return message;
}

std::optional<HeldButtonsNews> ReadHeldButtonsMessage(std::string_view message) {
    const std::size_t desktop_end = message.find('\0');
    if (desktop_end == std::string_view::npos) return std::nullopt;
    const std::size_t address_end = message.find('\0', desktop_end + 1);
    if (address_end == std::string_view::npos) return std::nullopt;
    const std::string_view buttons = message.substr(address_end + 1);
    return HeldButtonsNews{std::string(message.substr(0, desktop_end)),
                           std::string(message.substr(desktop_end + 1, address_end - desktop_end - 1)),
                           std::vector<unsigned char>(buttons.begin(), buttons.end())};
}

std::string NoHeldButtonsGuardian(std::string_view reason) {
    return "The held-buttons guardian did not start (" + std::string(reason) +
           "): a button a replay holds when the program is killed stays down.";
}

void ReleaseHeldButtons(std::span<const HeldButtonsReleaser> releasers, const HeldButtonsNews& news) {
    if (news.buttons.empty()) return;
    const auto releaser = std::find_if(releasers.begin(), releasers.end(), [&](const HeldButtonsReleaser& r) {
        return r.desktop == news.desktop;
    });
    if (releaser != releasers.end()) releaser->release(news.address, news.buttons);
}

}  // namespace vellumar
