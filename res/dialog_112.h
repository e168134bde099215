// dialog_112.h: the setup dialog, as a template of controls in dialog units.
#pragma once

#include "platform/modal_dialog.h"

#include <cstdint>

namespace dialog112 {

// Control ids the setup dialog's procedure addresses.
inline constexpr int32_t kStart = 1; // default button: start the demo
inline constexpr int32_t kQuit = 2;  // quit (also Escape and the close box)
inline constexpr int32_t kFullscreen = 1003;
inline constexpr int32_t kModeList = 1011;
inline constexpr int32_t kRateScroll = 1013;
inline constexpr int32_t kRateText = 1015;
inline constexpr int32_t kAudio = 1027;
inline constexpr int32_t kAddContrast = 1028;
inline constexpr int32_t kAltLoading = 1029;

inline constexpr int32_t kRedrawTimer = 1;

} // namespace dialog112

extern const DialogTemplate kDialog112;
