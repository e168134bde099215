#include "app/setup_dialog.h"

#include "dialog_112.h"

#include <algorithm>
#include <cstdio>

using namespace dialog112;

namespace {

constexpr int32_t kAudioRate = 44100;

// What the setup dialog offers: at least 32 bits, any size.
constexpr int32_t kRequiredBits = -32;

bool IsFourByThree(const DisplayMode& mode)
{
    return mode.width * 3 == mode.height * 4;
}

// The picture is drawn into a render target of its own and the display's
// mode is never changed, so these sizes are offered wherever the desktop
// holds them, whether the display lists them as modes or not.
constexpr struct {
    int32_t width, height;
} kStandardSizes[] = {{640, 480}, {800, 600}, {1024, 768}};

// Item values of sizes that are no mode of the display: below -1, which
// stands for "no selection", and never an enumeration index.
constexpr int32_t kFirstSizeOnlyValue = -2;

bool Larger(const DisplayMode& a, const DisplayMode& b)
{
    return a.width > b.width || (a.width == b.width && a.height > b.height);
}

} // namespace

DisplayModeList OfferedModes(const DisplayModeList& modes, const DisplayMode* desktop)
{
    DisplayModeList offered;
    for (const DisplayMode& mode : ListDisplayModes(modes, kRequiredBits, 0, 0)) {
        if (IsFourByThree(mode)) offered.push_back(mode);
    }
    if (desktop == nullptr) return offered;
    int32_t value = kFirstSizeOnlyValue;
    for (const auto& size : kStandardSizes) {
        if (size.width > desktop->width || size.height > desktop->height) continue;
        const bool listed = std::any_of(offered.begin(), offered.end(), [&](const DisplayMode& m) {
            return m.width == size.width && m.height == size.height;
        });
        if (listed) continue;
        const DisplayMode sizeOnly{value--, size.width, size.height, 32, 0};
        // Before the first larger entry: an ascending list stays ascending.
        const auto at = std::find_if(offered.begin(), offered.end(),
                                     [&](const DisplayMode& m) { return Larger(m, sizeOnly); });
        offered.insert(at, sizeOnly);
    }
    return offered;
}

std::string RateText(int32_t rate)
{
    // A rate of 0 stands for no particular rate, and Finish stores the same 0 when it has none to
    // give.
    if (rate == 0) return "default";
    char text[24];
    std::snprintf(text, sizeof text, "%dHz", rate);
    return text;
}

SetupDialog::SetupDialog(ModeSource modeSource, DesktopSource desktopSource)
    : modes(std::move(modeSource))
    , desktop(std::move(desktopSource))
{
}

void SetupDialog::Handle(DialogView& view, const DialogMessage& message)
{
    switch (message.kind) {
    case DialogMessageKind::kInit:
        Init(view);
        break;
    case DialogMessageKind::kSelectionChange:
        // Messages from other controls are ignored, so the rate list is rebuilt for a change of
        // mode alone.
        if (message.control == kModeList) SelectionChanged(view);
        break;
    case DialogMessageKind::kVerticalScroll:
        if (message.control == kRateScroll) Scrolled(view, message.code, message.position);
        break;
    case DialogMessageKind::kCommand:
        if (message.control == kStart || message.control == kQuit) Finish(view, message.control);
        break;
    case DialogMessageKind::kTimer:
        view.Invalidate();
        break;
    }
}

void SetupDialog::Init(DialogView& view)
{
    view.SetChecked(kAudio, true);
    view.SetChecked(kFullscreen, true);

    DisplayMode current;
    const bool haveDesktop = desktop && desktop(&current);
    offered = OfferedModes(modes(), haveDesktop ? &current : nullptr);
    int32_t defaultEntry = 0;
    for (const DisplayMode& mode : offered) {
        char text[64];
        std::snprintf(text, sizeof text, "%d x %d x %dbit", mode.width, mode.height, mode.bits);
        int32_t entry = view.AddComboItem(kModeList, text, mode.index);
        if (mode.width == 1024 && mode.bits == 32) defaultEntry = entry;
    }
    view.SetComboSelection(kModeList, defaultEntry);
    SelectionChanged(view);
    view.StartTimer(kRedrawTimer, 1000);
}

int32_t SetupDialog::SelectedMode(const DialogView& view) const
{
    int32_t selection = view.ComboSelection(kModeList);
    // Turns the list position into a mode index. With nothing selected it gives -1, which Finish
    // takes as having no mode to use.
    return selection < 0 ? -1 : view.ComboItemValue(kModeList, selection);
}

void SetupDialog::SelectionChanged(DialogView& view)
{
    const int32_t n = static_cast<int32_t>(ListRefreshRates(modes(), SelectedMode(view)).size());
    // The scroll position is an index into the rate list: three rates give positions 0 to 2.
    view.SetScrollRange(kRateScroll, 0, n - 1, false);
    view.SetScrollPosition(kRateScroll, 0, true);
    // After a mode change the last rate of the list is preselected.
    Scrolled(view, kScrollThumbPosition, n - 1);
}

void SetupDialog::Scrolled(DialogView& view, int32_t code, int32_t thumb)
{
    int32_t p = view.ScrollPosition(kRateScroll);
    const std::vector<int32_t> rates = ListRefreshRates(modes(), SelectedMode(view));
    const int32_t n = static_cast<int32_t>(rates.size());
    // The arrow that points up moves toward the end of the list.
    if (p < n - 1 && (code == kScrollLineUp || code == kScrollPageUp)) {
        // Arrow and page moves both step by one rate. With 60, 75 and 85 and position 1, moving up
        // gives 2 and the text 85Hz; at position 2 another move up changes nothing.
        ++p;
    } else if (p > 0 && (code == kScrollLineDown || code == kScrollPageDown)) {
        --p;
    } else if (code == kScrollThumbPosition || code == kScrollThumbTrack) {
        p = thumb;
    }
    // The scroll bar keeps its position within its range; so does the rate
    // read here, whatever thumb position a message carries.
    p = std::clamp(p, 0, n - 1);
    view.SetScrollPosition(kRateScroll, p, true);
    view.SetControlText(kRateText, RateText(rates[p]));
}

void SetupDialog::Finish(DialogView& view, int32_t button)
{
    const DisplayModeList all = modes();
    const int32_t modeIndex = SelectedMode(view);
    const auto sizeOnly = std::find_if(offered.begin(), offered.end(), [&](const DisplayMode& m) {
        return m.index == modeIndex && m.index <= kFirstSizeOnlyValue;
    });
    if (sizeOnly != offered.end()) {
        // A size the display does not list: drawn at the display's own rate.
        choices.modeWidth = sizeOnly->width;
        choices.modeHeight = sizeOnly->height;
        choices.modeBits = sizeOnly->bits;
        choices.modeRefresh = 0;
    } else if (modeIndex >= 0) {
        const std::vector<int32_t> rates = ListRefreshRates(all, modeIndex);
        const int32_t position = view.ScrollPosition(kRateScroll);
        const int32_t rate = position >= 0 && position < static_cast<int32_t>(rates.size()) ? rates[position] : 0;
        const DisplayMode chosen = FindModeWithRate(all, modeIndex, rate);
        choices.modeWidth = chosen.width;
        choices.modeHeight = chosen.height;
        choices.modeBits = chosen.bits;
        choices.modeRefresh = rate;
    } else {
        // Nothing to choose from: the demo renders at the desktop's own size.
        DisplayMode current{-1, 640, 480, 32, 0};
        if (desktop) desktop(&current);
        choices.modeWidth = current.width;
        choices.modeHeight = current.height;
        choices.modeBits = current.bits;
        choices.modeRefresh = 0;
    }
    choices.sampleRate = view.IsChecked(kAudio) ? kAudioRate : 0;
    choices.wantFullscreen = view.IsChecked(kFullscreen) ? 1 : 0;
    choices.addContrast = view.IsChecked(kAddContrast) ? 1 : 0;
    choices.altLoading = view.IsChecked(kAltLoading) ? 1 : 0;
    result = button == kQuit ? 1 : 0;
    view.EndDialog(result);
}

namespace {

// The dialog procedure is a plain function with no place for an object, so it finds the dialog
// here. Set only while RunModalDialog runs.
SetupDialog* runningDialog = nullptr;

void SetupDialogProc(DialogView& view, const DialogMessage& message)
{
    runningDialog->Handle(view, message);
}

} // namespace

int32_t RunSetupDialog(SetupChoices* choices)
{
    SetupDialog dialog([] { return EnumerateDisplayModes(); },
                       [](DisplayMode* mode) { return DesktopDisplayMode(mode); });
    runningDialog = &dialog;
    const int32_t shown = RunModalDialog(kDialog112, SetupDialogProc);
    runningDialog = nullptr;
    if (shown < 0) return -1;
    *choices = dialog.Choices();
    return dialog.Result();
}
