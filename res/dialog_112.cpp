/*
 * Lays out the setup dialog as constant data: a table of controls and the template that points to
 * it.
 */
#include "dialog_112.h"

#include "embedded_images.h"

namespace {

using K = DialogControlKind;
using namespace dialog112;

// A row gives id, kind, text, left, top, width, height, style and picture. Rows with id 0 are
// labels and the banner, which dialog112 has no names for. The banner spans the full width of 342
// and ends at 110 + 125 = 235, inside the height of 236.
const DialogControl kControls[] = {
    {kModeList, K::kComboBox, "", 54, 60, 80, 135, kStyleNone, 0},
    {kFullscreen, K::kCheckBox, "fullscreen", 280, 5, 50, 10, kStyleLeftText, 0},
    {kRateScroll, K::kScrollBar, "", 180, 10, 10, 10, kStyleNone, 0},
    {kAudio, K::kCheckBox, "audio", 285, 50, 40, 10, kStyleNone, 0},
    {kAddContrast, K::kCheckBox, "add contrast", 210, 70, 55, 10, kStyleNone, 0},
    {kAltLoading, K::kCheckBox, "alt loading method (for radeon?)", 140, 35, 115, 10, kStyleNone, 0},
    {kStart, K::kDefaultButton, "booozzzzhhhhrrrr", 225, 90, 115, 15, kStyleNone, 0},
    {kQuit, K::kPushButton, "bueeeeeee", 5, 75, 75, 15, kStyleMultiLine | kStyleStaticEdge, 0},
    {kRateText, K::kStatic, "Hz", 155, 10, 25, 10, kStyleCentre | kStyleStaticEdge, 0},
    {0, K::kStatic, "monitor refresh rate", 85, 10, 65, 8, kStyleRight, 0},
    {0, K::kStatic, "video mode:", 10, 62, 40, 8, kStyleNone, 0},
    {0, K::kBitmap, "", 0, 110, 342, 125, kStyleNone, kBitmapInvitation},
    {0, K::kStatic, "This is YAT group's drunk invitation to Quellfest 2003 demoparty", 0, 35, 125, 20,
     kStyleCentre | kStyleDisabled, 0},
    {0, K::kStatic, "visit the party's web page\nquellfest.example.org\nfor party info updates", 105, 80, 95, 25,
     kStyleDisabled, 0},
};

} // namespace

// The header's extern declaration gives this const object external linkage; the count follows the
// table's length.
const DialogTemplate kDialog112 = {
    "tolvex", 342, 236, 8, kIconProgram, kControls, static_cast<int32_t>(sizeof kControls / sizeof kControls[0]),
};
