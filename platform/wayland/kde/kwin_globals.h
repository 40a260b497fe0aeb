#pragma once

#include <cstdint>

#include "platform/wayland/wlroots/output_watch.h"

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

namespace vellumar::kde {

// KWin's globals the backend uses, bound as the registry announces them:
// fake input, and every output with its logical geometry (xdg-output).
// KWin announces fake input only to a program it grants it to.
class KwinGlobals {
public:
    explicit KwinGlobals(wl_display* display);
    ~KwinGlobals();
    KwinGlobals(const KwinGlobals&) = delete;
    KwinGlobals& operator=(const KwinGlobals&) = delete;

    // Null while KWin has announced none.
    org_kde_kwin_fake_input* FakeInput() const { return fake_input_; }
    // The version bound; absolute motion needs 3.
    std::uint32_t FakeInputVersion() const { return fake_input_version_; }
    bool HasOutputManager() const { return has_output_manager_; }
    const wlroots::OutputWatch& Outputs() const { return outputs_; }
    // How many outputs have been announced so far: a new one's geometry
    // comes only as the answer to the requests its announcement made.
    std::uint64_t OutputsAnnounced() const { return outputs_announced_; }

private:
    static void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                          std::uint32_t version);
    static void Withdrawn(void* data, wl_registry* registry, std::uint32_t name);

    wl_registry* registry_;
    org_kde_kwin_fake_input* fake_input_ = nullptr;
    std::uint32_t fake_input_version_ = 0;
    bool has_output_manager_ = false;
    std::uint64_t outputs_announced_ = 0;
    wlroots::OutputWatch outputs_;
};

// Asks KWin for the fake input bound, as every connection of the program
// that sends through it must before KWin takes what it sends.
void AuthenticateFakeInput(org_kde_kwin_fake_input* fake_input);

}  // namespace vellumar::kde
