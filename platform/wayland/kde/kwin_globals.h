#pragma once

#include <cstdint>
#include <string_view>

#include "platform/wayland/common/output_registry.h"

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

namespace vellumar::kde {

// KWin's globals the backend uses, bound as the registry announces them:
// the outputs (wayland::OutputRegistry) and fake input, which KWin announces
// only to a program it grants it to.
class KwinGlobals final : public wayland::OutputRegistry {
public:
    explicit KwinGlobals(wl_display* display) : OutputRegistry(display) {}
    ~KwinGlobals() override;

    // Null while KWin has announced none.
    org_kde_kwin_fake_input* FakeInput() const { return fake_input_; }
    // The version bound; absolute motion needs 3.
    std::uint32_t FakeInputVersion() const { return fake_input_version_; }

private:
    void Announced(wl_registry* registry, std::uint32_t name, std::string_view interface,
                   std::uint32_t version) override;

    org_kde_kwin_fake_input* fake_input_ = nullptr;
    std::uint32_t fake_input_version_ = 0;
};

// Asks KWin for the fake input bound, as every connection of the program
// that sends through it must before KWin takes what it sends.
void AuthenticateFakeInput(org_kde_kwin_fake_input* fake_input);

}  // namespace vellumar::kde
