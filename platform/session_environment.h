#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellumar {

// What the environment tells of the session the program runs in, for the
// desktops' rows to say whether the session calls for them.

// The variable's value, or nothing where it is unset or empty.
std::optional<std::string> VariableValue(const char* name);

// Equal but for letter case, as names of desktops are compared.
bool SameName(std::string_view a, std::string_view b);

// Why the program runs on a Wayland session, or nothing when it does not.
std::optional<std::string> WaylandCalledFor();

// Why the session is a Wayland session of this desktop as
// XDG_CURRENT_DESKTOP names it ("ubuntu:GNOME"), or nothing.
std::optional<std::string> WaylandSessionOf(std::string_view desktop);

// Where neither DISPLAY nor WAYLAND_DISPLAY is set, the sentence (after a
// space) that says what to do, added to the refusals of every desktop; else
// empty.
std::string AdviceWithoutADisplay();

}  // namespace vellumar
