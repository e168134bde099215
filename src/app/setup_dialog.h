// setup_dialog.h: the setup dialog that runs before anything else.
//
// The user picks a 4:3 mode of at least 32 bits, a refresh rate for it, and
// the four switches (fullscreen, audio, add contrast, alt loading method).
// The modes offered (OfferedModes) are the display's 4:3 modes of at least
// 32 bits and, since the picture is drawn at the chosen size into a target
// of its own whatever the display's mode, each of 640 x 480, 800 x 600 and
// 1024 x 768 that fits the desktop, at 32 bits, even where the display does
// not list it (such a size has only the default rate). Either button fills
// in the choices (SetupChoices), which the dialog hands to its caller: it
// writes no state of the program. With no mode to offer, the desktop's
// current mode is kept (refresh rate 0, the display's default).
//
// SetupDialog is the dialog's logic over any DialogView and any mode list, so
// it runs without a display; RunSetupDialog shows it on the screen over the
// primary display's modes.
//
// Main thread only.
#pragma once

#include "app/display_modes.h"
#include "platform/modal_dialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the user chose, as the start-up record keeps it (app_settings.h).
struct SetupChoices {
    int32_t modeWidth = 0;
    int32_t modeHeight = 0;
    int32_t modeBits = 0;
    int32_t modeRefresh = 0; // Hz; 0 = the display's default
    int32_t sampleRate = 0;  // 44100 with audio, else 0
    int32_t wantFullscreen = 0;
    int32_t addContrast = 0;
    int32_t altLoading = 0;
};

// Runs the dialog modally. 1: the user quit (the quit button, Escape, the
// close box, a SIGINT or SIGTERM); 0: start; -1: no dialog could be shown
// (no display to reach; said on standard error). `choices` is filled in
// every case where the dialog was shown.
int32_t RunSetupDialog(SetupChoices* choices);

// The entries of the mode list, in order: the modes of `modes` that are
// 4:3 with at least 32 bits (each kind once, at its lowest index), and each
// standard 4:3 size that fits `desktop` (null: none) and is not among them,
// inserted before the first larger entry, with an index below -1 of its own
// and no rate.
DisplayModeList OfferedModes(const DisplayModeList& modes, const DisplayMode* desktop);

// The rate as the dialog shows it: "default" for 0, else "%dHz".
std::string RateText(int32_t rate);

class SetupDialog {
public:
    using ModeSource = std::function<DisplayModeList()>;
    using DesktopSource = std::function<bool(DisplayMode*)>;

    // `modes` is asked anew for every list the dialog builds; `desktop` gives
    // the mode kept when the mode list is empty.
    SetupDialog(ModeSource modes, DesktopSource desktop);

    // The dialog procedure: every message of the running dialog.
    void Handle(DialogView& view, const DialogMessage& message);

    // The last result handed to EndDialog (-1 before any).
    int32_t Result() const { return result; }
    // What the button that ended the dialog found chosen.
    const SetupChoices& Choices() const { return choices; }

private:
    void Init(DialogView& view);
    void SelectionChanged(DialogView& view);
    void Scrolled(DialogView& view, int32_t code, int32_t thumb);
    void Finish(DialogView& view, int32_t button);
    int32_t SelectedMode(const DialogView& view) const;

    ModeSource modes;
    DesktopSource desktop;
    DisplayModeList offered; // the mode list's entries, from Init
    SetupChoices choices;
    int32_t result = -1;
};
