#include "platform/desktop_factory.h"

#include <algorithm>

#include "platform/desktop_row.h"
#include "platform/session_environment.h"

namespace vellumar {

namespace {

std::string ListOfNames() {
    const std::vector<std::string> names = DesktopBackendNames();
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            list += i + 1 == names.size() ? " and " : ", ";
        }
        list += names[i];
    }
    return list;
}

DesktopOpening Refused(std::string why_not) {
    DesktopOpening opening;
    opening.explanation = std::move(why_not);
    return opening;
}

std::string Chosen(const Desktop& desktop, const std::string& place, const std::string& why) {
    return "Desktop: " + desktop.Name() + (place.empty() ? "" : " " + place) + " (" + why + ").";
}

std::unique_ptr<Desktop> Open(const DesktopRow& row, std::string& why_not) {
    if (row.hooks->check_first) {
        if (std::optional<std::string> problem = row.hooks->check_first()) {
            why_not = std::move(*problem);
            return nullptr;
        }
    }
    return row.hooks->open(why_not);
}

DesktopOpening OpenByName(std::string_view requested) {
    const std::vector<DesktopRow>& rows = DesktopRows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const DesktopRow& r) { return SameName(requested, r.name); });
    if (row == rows.end()) {
        return Refused("There is no desktop backend named \"" + std::string(requested) +
                       "\"; the known ones are " + ListOfNames() + ".");
    }
    std::string why_not;
    std::unique_ptr<Desktop> desktop = Open(*row, why_not);
    if (!desktop) {
        return Refused(why_not);
    }
    std::string explanation = Chosen(*desktop, row->hooks->place(), "asked for by name");
    return {std::move(desktop), row->kind, row->home, std::move(explanation)};
}

// Where no desktop opens, the refusals in the order a person reads them: the
// one its row puts first where the session calls for it (the X display where
// DISPLAY is set: what the person most likely meant), then the others the
// session calls for, then the rest, and those whose row puts them last (the
// session bus, the least likely thing to be missing) at the end.
int RefusalRank(const DesktopRow& row, bool called_for) {
    if (called_for) return row.refusals == RefusalPlace::First ? 0 : 1;
    return row.refusals == RefusalPlace::Last ? 3 : 2;
}

struct Refusal {
    int rank;
    std::string why_not;
};

std::string InReadingOrder(std::vector<Refusal> refusals) {
    std::stable_sort(refusals.begin(), refusals.end(),
                     [](const Refusal& a, const Refusal& b) { return a.rank < b.rank; });
    // Each reason once: two Wayland desktops tried without a session find
    // the same WAYLAND_DISPLAY missing.
    std::string text;
    std::vector<std::string_view> said;
    for (const Refusal& refusal : refusals) {
        if (std::find(said.begin(), said.end(), refusal.why_not) != said.end()) continue;
        said.push_back(refusal.why_not);
        text += (text.empty() ? "" : " ") + refusal.why_not;
    }
    return text;
}

struct Candidate {
    const DesktopRow* row;
    std::string why;
    bool called_for;
};

// The desktops the session calls for, in the rows' order; where it calls for
// none, every automatic one, so that each one's refusal says what is missing.
std::vector<Candidate> CandidatesForSession() {
    std::vector<Candidate> candidates;
    for (const DesktopRow& row : DesktopRows()) {
        if (!row.automatic) continue;
        if (std::optional<std::string> why = row.hooks->called_for()) {
            candidates.push_back({&row, std::move(*why), true});
        }
    }
    if (candidates.empty()) {
        for (const DesktopRow& row : DesktopRows()) {
            if (!row.automatic) continue;
            candidates.push_back({&row, "the session names no backend, and this one opened", false});
        }
    }
    return candidates;
}

// What the desktops left untried add to a refusal.
std::string HintsOfUntried(const std::vector<Candidate>& candidates, std::string_view why_not) {
    std::string hints;
    for (const DesktopRow& row : DesktopRows()) {
        if (!row.automatic || row.hooks->hint_for_refusal == nullptr) continue;
        const bool tried = std::any_of(candidates.begin(), candidates.end(),
                                       [&](const Candidate& c) { return c.row == &row; });
        if (!tried) hints += row.hooks->hint_for_refusal(why_not);
    }
    return hints;
}

// A desktop the session calls for may outrank others (its row's
// "outranks:"): a session that names GNOME or KDE runs their compositor, which
// offers no virtual pointer, so the wlroots refusal would only be advice for
// another desktop.
void DropOutranked(std::vector<Candidate>& candidates) {
    std::vector<std::string_view> outranked;
    for (const Candidate& candidate : candidates) {
        if (!candidate.called_for) continue;
        outranked.insert(outranked.end(), candidate.row->outranks.begin(), candidate.row->outranks.end());
    }
    std::erase_if(candidates, [&](const Candidate& c) {
        return std::find(outranked.begin(), outranked.end(), c.row->name) != outranked.end();
    });
}

DesktopOpening OpenForSession() {
    std::vector<Candidate> candidates = CandidatesForSession();
    if (candidates.empty()) {
        return Refused("This build has no desktop backend for this system, only the simulated one.");
    }
    const std::vector<Candidate> tried_or_outranked = candidates;
    DropOutranked(candidates);
    std::vector<Refusal> refusals;
    for (const Candidate& candidate : candidates) {
        const DesktopRow& row = *candidate.row;
        std::string why_not;
        if (std::unique_ptr<Desktop> desktop = Open(row, why_not)) {
            std::string why = candidate.why;
            if (row.hooks->fit_to_session) {
                if (std::optional<std::string> refusal =
                        row.hooks->fit_to_session(desktop, why, !refusals.empty())) {
                    return Refused(InReadingOrder(refusals) + " " + *refusal);
                }
            }
            std::string explanation = Chosen(*desktop, row.hooks->place(), why);
            if (!refusals.empty()) {
                explanation += " Not opened: " + InReadingOrder(refusals);
            }
            return {std::move(desktop), row.kind, row.home, std::move(explanation)};
        }
        why_not += HintsOfUntried(tried_or_outranked, why_not);
        refusals.push_back({RefusalRank(row, candidate.called_for), std::move(why_not)});
    }
    return Refused(InReadingOrder(refusals) + AdviceWithoutADisplay());
}

}  // namespace

std::vector<std::string> DesktopBackendNames() {
    std::vector<std::string> names;
    for (const DesktopRow& row : DesktopRows()) {
        names.emplace_back(row.name);
    }
    return names;
}

DesktopOpening OpenDesktop(std::string_view requested) {
    return requested.empty() ? OpenForSession() : OpenByName(requested);
}

}  // namespace vellumar
