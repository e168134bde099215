/*
 * Turns the platform's display modes into indexed records and answers the setup queries by linear
 * scans over them. EnumerateDisplayModes numbers the records by position, the list queries filter
 * or look up by that number, and the overloads without a list enumerate and pass the result on.
 * Nothing is cached, so an index carried from one call to the next names the same mode only while
 * the platform's enumeration stays the same.
 */
#include "app/display_modes.h"

#include "platform/display_mode_source.h"

#include <algorithm>

namespace {

bool Meets(int32_t value, int32_t requirement)
{
    if (requirement > 0) return value == requirement;
    // Widened before negating, since -INT32_MIN does not fit in 32 bits; a requirement of -1024
    // accepts 1280 but not 800.
    if (requirement < 0) return value >= -static_cast<int64_t>(requirement);
    return true;
}

bool SameKind(const DisplayMode& a, const DisplayMode& b)
{
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

const DisplayMode* FindIndex(const DisplayModeList& modes, int32_t modeIndex)
{
    auto it = std::find_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.index == modeIndex; });
    return it == modes.end() ? nullptr : &*it;
}

DisplayMode FromPlatform(const PlatformDisplayMode& p, int32_t index)
{
    return DisplayMode{index, p.width, p.height, p.bits, p.refreshRate};
}

} // namespace

DisplayModeList ListDisplayModes(const DisplayModeList& modes, int32_t bits, int32_t width, int32_t height)
{
    DisplayModeList listed;
    for (const DisplayMode& mode : modes) {
        if (!Meets(mode.bits, bits) || !Meets(mode.width, width) || !Meets(mode.height, height)) continue;
        // The refresh rate is not compared, so one size and depth at 60 and 144 Hz gives a single
        // entry.
        bool seen = std::any_of(listed.begin(), listed.end(), [&](const DisplayMode& m) { return SameKind(m, mode); });
        if (!seen) listed.push_back(mode);
    }
    return listed;
}

std::vector<int32_t> ListRefreshRates(const DisplayModeList& modes, int32_t modeIndex)
{
    std::vector<int32_t> rates{0};
    const DisplayMode* given = FindIndex(modes, modeIndex);
    if (given == nullptr) return rates;
    for (const DisplayMode& mode : modes) {
        if (SameKind(mode, *given)) rates.push_back(mode.refreshRate);
    }
    return rates;
}

DisplayMode FindModeWithRate(const DisplayModeList& modes, int32_t modeIndex, int32_t rate)
{
    const DisplayMode* given = FindIndex(modes, modeIndex);
    if (given == nullptr) {
        DisplayMode unknown;
        unknown.index = modeIndex;
        return unknown;
    }
    for (const DisplayMode& mode : modes) {
        // A mode of unknown rate carries 0 too; excluding 0 keeps a request for the default from
        // picking such a mode over the given one.
        if (SameKind(mode, *given) && mode.refreshRate == rate && rate != 0) return mode;
    }
    return *given;
}

DisplayModeList EnumerateDisplayModes()
{
    std::vector<PlatformDisplayMode> platformModes = EnumeratePlatformDisplayModes();
    DisplayModeList modes;
    modes.reserve(platformModes.size());
    for (size_t i = 0; i < platformModes.size(); ++i) {
        modes.push_back(FromPlatform(platformModes[i], static_cast<int32_t>(i)));
    }
    return modes;
}

DisplayModeList ListDisplayModes(int32_t bits, int32_t width, int32_t height)
{
    return ListDisplayModes(EnumerateDisplayModes(), bits, width, height);
}

std::vector<int32_t> ListRefreshRates(int32_t modeIndex)
{
    return ListRefreshRates(EnumerateDisplayModes(), modeIndex);
}

DisplayMode FindModeWithRate(int32_t modeIndex, int32_t rate)
{
    return FindModeWithRate(EnumerateDisplayModes(), modeIndex, rate);
}

// On failure *mode is left untouched. The index -1 matches no enumerated record, as those count
// from 0.
bool DesktopDisplayMode(DisplayMode* mode)
{
    PlatformDisplayMode desktop;
    if (!PlatformDesktopDisplayMode(&desktop)) return false;
    *mode = FromPlatform(desktop, -1);
    return true;
}
