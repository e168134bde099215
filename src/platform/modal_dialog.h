// modal_dialog.h: a modal dialog built from a template of controls, in place
// of the system's dialog manager.
//
// The template places each control in dialog units: a quarter of the dialog
// font's average character width across, an eighth of its height down. The
// dialog runs until its procedure calls EndDialog; everything the user does
// reaches the procedure as a DialogMessage, and the procedure reads and sets
// the controls through the DialogView it is handed. Check boxes toggle by
// themselves; buttons, the combo box's selection changes, the scroll bar's
// codes and the timer are left to the procedure. Return presses the default
// button; Escape, the window's close box and a SIGINT or SIGTERM caught by
// quit_signals.h come as button 2, the cancel button. FLTK's preferences
// files are neither read nor written (fltk_options.h).
//
// Main thread only. Returns -1 when no dialog could be shown (no display to
// reach), after saying so in one line on standard error.
#pragma once

#include <cstdint>
#include <string>

enum class DialogControlKind : int32_t {
    kComboBox,  // drop-down list; each item carries a 32-bit value
    kCheckBox,  // auto check box
    kScrollBar, // vertical scroll bar: two arrows, a position in a range
    kPushButton,
    kDefaultButton, // the push button that Return presses
    kStatic,        // a line or lines of text
    kBitmap,        // a picture, scaled to the control's box
};

// Style bits of a control beyond its kind.
enum DialogControlStyle : uint32_t {
    kStyleNone = 0,
    kStyleCentre = 1u << 0,     // text centred
    kStyleRight = 1u << 1,      // text right-aligned
    kStyleStaticEdge = 1u << 2, // a sunken frame around the control
    kStyleDisabled = 1u << 3,   // greyed, takes no input
    kStyleLeftText = 1u << 4,   // check box: its text left of the box
    kStyleMultiLine = 1u << 5,  // button: its text wraps
};

struct DialogControl {
    int32_t id; // 0 for controls the procedure never addresses
    DialogControlKind kind;
    const char* text;
    int32_t x, y, width, height; // dialog units
    uint32_t style;
    int32_t image; // a bitmap's picture: its resource id (embedded_images.h)
};

struct DialogTemplate {
    const char* caption;
    int32_t width, height; // client area, dialog units
    int32_t fontPoints;    // the dialog font's size
    int32_t icon;          // the window icon's resource id, 0 for none
    const DialogControl* controls;
    int32_t controlCount;
};

enum class DialogMessageKind : int32_t {
    kInit,            // once, before the dialog shows
    kCommand,         // a button was pressed: `control` is its id
    kSelectionChange, // the combo box `control` has a new selection
    kVerticalScroll,  // the scroll bar `control`: `code` and `position`
    kTimer,           // the timer `timerId` fired
};

// Scroll codes of kVerticalScroll.
inline constexpr int32_t kScrollLineUp = 0;
inline constexpr int32_t kScrollLineDown = 1;
inline constexpr int32_t kScrollPageUp = 2;
inline constexpr int32_t kScrollPageDown = 3;
inline constexpr int32_t kScrollThumbPosition = 4;
inline constexpr int32_t kScrollThumbTrack = 5;
inline constexpr int32_t kScrollEnd = 8;

struct DialogMessage {
    DialogMessageKind kind = DialogMessageKind::kInit;
    int32_t control = 0;
    int32_t code = 0;
    int32_t position = 0;
    int32_t timerId = 0;
};

// The controls of a running dialog, addressed by id.
class DialogView {
public:
    virtual ~DialogView() = default;
    // Combo box.
    virtual int32_t AddComboItem(int32_t id, const std::string& text, int32_t value) = 0; // its index
    virtual int32_t ComboItemCount(int32_t id) const = 0;
    virtual int32_t ComboSelection(int32_t id) const = 0; // -1 when none
    virtual void SetComboSelection(int32_t id, int32_t index) = 0;
    virtual int32_t ComboItemValue(int32_t id, int32_t index) const = 0;
    // Scroll bar.
    virtual void SetScrollRange(int32_t id, int32_t minimum, int32_t maximum, bool redraw) = 0;
    virtual void SetScrollPosition(int32_t id, int32_t position, bool redraw) = 0;
    virtual int32_t ScrollPosition(int32_t id) const = 0;
    // Text and check boxes.
    virtual void SetControlText(int32_t id, const std::string& text) = 0;
    virtual std::string ControlText(int32_t id) const = 0;
    virtual bool IsChecked(int32_t id) const = 0;
    virtual void SetChecked(int32_t id, bool checked) = 0;
    // The dialog.
    virtual void StartTimer(int32_t timerId, int32_t periodMs) = 0;
    virtual void Invalidate() = 0;
    // Ends the modal loop once the procedure returns; RunModalDialog gives `result`.
    virtual void EndDialog(int32_t result) = 0;
};

using DialogProc = void (*)(DialogView& view, const DialogMessage& message);

int32_t RunModalDialog(const DialogTemplate& dialog, DialogProc proc);
