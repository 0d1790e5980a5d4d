/*
 * Checks the environment for a display through a caller-supplied lookup, and returns a message
 * only when none of the variables is found.
 */
#include "app/display_check.h"

#include <array>

namespace {

constexpr std::array<const char*, 3> DISPLAY_VARIABLES = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

} // namespace

std::optional<std::string> MissingDisplayMessage(const EnvironmentLookup& environment)
{
    for (const char* name : DISPLAY_VARIABLES) {
        const std::optional<std::string> value = environment(name);
        // A variable that is set but empty counts as unset; QT_QPA_PLATFORM alone is enough to
        // pass.
        if (value && !value->empty())
            return std::nullopt;
    }
    return "quorble-decoder: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
           "run it on a desktop, or without one as: xvfb-run quorble-decoder";
}
