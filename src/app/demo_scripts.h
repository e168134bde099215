// demo_scripts.h: the demo's own scripts, in the order they run, the
// loading scene that the first one builds, and the music.
#pragma once

inline constexpr const char* kLoadingScript = ".\\tolvex_load.TSB";
inline constexpr const char* kLoadingSceneName = "tolvex_load.max";
// Main scenes.
inline constexpr const char* kContentScripts[5] = {
    ".\\tolvex_a.TSB", ".\\tolvex_b.TSB", ".\\tolvex_c.TSB", ".\\tolvex_d.TSB", ".\\tolvex_e.TSB",
};
// Overlay scenes (run with addToOverlays set).
inline constexpr const char* kOverlayScripts[5] = {
    ".\\tolvex_a_ovr.TSB", ".\\tolvex_b_ovr.TSB", ".\\tolvex_c_ovr.TSB", ".\\tolvex_d_ovr.TSB", ".\\tolvex_e_ovr.TSB",
};
// The music of the playing phase (a module).
inline constexpr const char* kMusicName = ".\\z_Velmar.it";
