#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/held_buttons_guardian.h"

namespace vellumar {

// One piece of news the injections give the guardian, as TellGuardianHeld
// takes it.
struct HeldButtonsNews {
    std::string desktop;
    std::string address;
    std::vector<unsigned char> buttons;
};

// The news on its way to the guardian: the desktop's name, a NUL, the
// address, a NUL, then one byte per button held. The longest the guardian
// takes; longer news is not sent.
inline constexpr std::size_t kLongestHeldButtonsMessage = 1024;
std::string HeldButtonsMessage(std::string_view desktop, std::string_view address,
                               std::span<const unsigned char> buttons);
// Nothing when the message is not one.
std::optional<HeldButtonsNews> ReadHeldButtonsMessage(std::string_view message);

// Why no guardian runs, as StartHeldButtonsGuardian says it: the sentence
// around the system's reason.
std::string NoHeldButtonsGuardian(std::string_view reason);

// In the guardian, once the program has ended: releases what the news says
// is held through the releaser of its desktop, if there is one.
void ReleaseHeldButtons(std::span<const HeldButtonsReleaser> releasers, const HeldButtonsNews& news);

}  // namespace vellumar
