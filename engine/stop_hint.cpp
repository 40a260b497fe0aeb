#include "engine/stop_hint.h"

namespace vellumar {

std::optional<std::string> StopHint(const DesktopAbilities& abilities, Activity activity,
                                    FrontEnd front_end) {
    const bool mouse_stops = activity == Activity::Replaying && abilities.stops_when_taken_back;
    if (front_end == FrontEnd::Window) {
        if (EscapeStopsReplay(abilities)) return std::nullopt;
        if (mouse_stops) return "Move the mouse to stop the replay";
        return "Close the window to stop the replay";
    }
    if (EscapeStopsReplay(abilities)) return "hold Esc or press Ctrl+C to stop";
    if (mouse_stops) return "move the mouse or press Ctrl+C to stop";
    return "press Ctrl+C to stop (Esc cannot be read on this desktop)";
}

std::string PartHint(const PartLayout& row, const DesktopAbilities& abilities) {
    const std::string hint = row.hint == nullptr ? "" : row.hint;
    if (row.part != Part::Auto || abilities.reads_keys) return hint;
    // The layout's Auto hint is two sentences, the first ending in "。".
    constexpr std::string_view kSentenceEnd = "。";
    const std::size_t end = hint.find(kSentenceEnd);
    const std::string first = end == std::string::npos ? hint : hint.substr(0, end + kSentenceEnd.size());
    return first + StopHint(abilities, Activity::Replaying, FrontEnd::Window).value_or("");
}

}  // namespace vellumar
