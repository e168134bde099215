// The modal dialog on FLTK 1.3: controls placed from the template's dialog
// units, messages handed to the dialog procedure.
#include "platform/modal_dialog.h"

#include "embedded_images.h"
#include "platform/fltk_dialog_controls.h"
#include "platform/fltk_options.h"
#include "platform/quit_signals.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The dialog font: a sans face of 8 points at 96 dots per inch. The units
// are measured on it; the text is drawn a pixel smaller, because the sans
// faces at hand (DejaVu Sans) run wider against their average character than
// the face the layout was made for, and the texts must fit their controls.
constexpr Fl_Font kDialogFont = FL_HELVETICA;
constexpr int kTextShrink = 1;

// Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11.
int PointsToPixels(int points)
{
    return (points * 96 + 36) / 72;
}

// Dialog units to pixels, from the font's average character width and its
// height, as the system's dialog manager measures them.
struct DialogUnits {
    // Four horizontal units make one baseX and eight vertical units one baseY; the added 2 and 4
    // round to the nearest pixel. With the defaults, X(50) is 302 / 4 = 75 and Y(14) is 186 / 8 =
    // 23.
    int baseX = 6;
    int baseY = 13;
    int X(int units) const { return (units * baseX + 2) / 4; }
    int Y(int units) const { return (units * baseY + 4) / 8; }

    // Needs an open display, and the font must be selected first because fl_width and fl_height
    // measure the current one. The 52 letters divided by 26 give twice the average width, so
    // adding 1 before halving rounds it: a total of 338 pixels gives 13, then 14 / 2 = 7. The
    // lower bound of 1 keeps the units from collapsing to zero.
    static DialogUnits Measure(int fontSize)
    {
        fl_font(kDialogFont, fontSize);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        DialogUnits units;
        units.baseX = std::max(1, static_cast<int>((fl_width(alphabet) / 26.0 + 1.0) / 2.0));
        units.baseY = std::max(1, fl_height());
        return units;
    }
};

class FltkDialogView;

// A menu item's text for Fl_Menu_::add, which reads '/' as a submenu, '\\' as
// an escape and '&' as a shortcut mark: the text shows as it stands.
std::string MenuText(const std::string& text)
{
    // For example, "1/2 & 3" becomes "1\/2 && 3".
    std::string escaped;
    for (char c : text) {
        if (c == '/' || c == '\\') escaped += '\\';
        if (c == '&') escaped += '&';
        escaped += c;
    }
    return escaped;
}

// What a control's callback needs: the dialog and the control's id.
struct Binding {
    FltkDialogView* view;
    int32_t id;
};

// Carries one dialog from Build to its result. FLTK callbacks become DialogMessages that pass
// through Deliver to the dialog procedure, which answers by calling the DialogView methods on this
// same object. Those methods look controls up by id, and an id that is unknown or of the wrong
// kind is ignored or gets a neutral answer.
class FltkDialogView final : public DialogView {
public:
    // The template is kept by reference, so it must outlive the view.
    FltkDialogView(const DialogTemplate& t, DialogProc p)
        : dialog(t)
        , proc(p)
    {
    }
    // FLTK would otherwise still hold a timeout pointing at the destroyed view.
    ~FltkDialogView() override { Fl::remove_timeout(TimerFired, this); }
    FltkDialogView(const FltkDialogView&) = delete;
    FltkDialogView& operator=(const FltkDialogView&) = delete;

    int32_t Run();

    // DialogView
    int32_t AddComboItem(int32_t id, const std::string& text, int32_t value) override
    {
        Fl_Choice* choice = Combo(id);
        if (choice == nullptr) return -1;
        int index = choice->add(MenuText(text).c_str(), 0, nullptr, nullptr, 0);
        if (index < 0) return -1;
        // The widget is given only the text; the caller's number is kept here, by position, for
        // ComboItemValue.
        comboValues[id].push_back(value);
        return index;
    }
    int32_t ComboItemCount(int32_t id) const override
    {
        auto it = comboValues.find(id);
        return it == comboValues.end() ? 0 : static_cast<int32_t>(it->second.size());
    }
    int32_t ComboSelection(int32_t id) const override
    {
        Fl_Choice* choice = Combo(id);
        // An empty combo box answers -1, the same as an unknown id.
        return choice == nullptr || ComboItemCount(id) == 0 ? -1 : choice->value();
    }
    // An index out of range leaves the selection as it was. Setting the value from code does not
    // run the widget's callback, so the procedure gets no kSelectionChange for its own call.
    void SetComboSelection(int32_t id, int32_t index) override
    {
        Fl_Choice* choice = Combo(id);
        if (choice != nullptr && index >= 0 && index < ComboItemCount(id)) choice->value(index);
    }
    int32_t ComboItemValue(int32_t id, int32_t index) const override
    {
        auto it = comboValues.find(id);
        if (it == comboValues.end() || index < 0 || index >= static_cast<int32_t>(it->second.size())) return -1;
        return it->second[static_cast<size_t>(index)];
    }
    void SetScrollRange(int32_t id, int32_t minimum, int32_t maximum, bool redraw) override
    {
        ArrowScrollBar* bar = Scroll(id);
        if (bar == nullptr) return;
        bar->minimum = minimum;
        bar->maximum = maximum;
        // The position is set again once both limits are stored, so that the bar takes it in under
        // the new range.
        bar->SetPosition(bar->position);
        if (redraw) bar->redraw();
    }
    void SetScrollPosition(int32_t id, int32_t position, bool redraw) override
    {
        ArrowScrollBar* bar = Scroll(id);
        if (bar == nullptr) return;
        bar->SetPosition(position);
        if (redraw) bar->redraw();
    }
    int32_t ScrollPosition(int32_t id) const override
    {
        ArrowScrollBar* bar = Scroll(id);
        return bar == nullptr ? 0 : bar->position;
    }
    void SetControlText(int32_t id, const std::string& text) override
    {
        Fl_Widget* widget = Control(id);
        if (widget == nullptr) return;
        // copy_label gives the widget its own copy, so the caller's string may go away afterwards.
        widget->copy_label(text.c_str());
        widget->redraw();
    }
    std::string ControlText(int32_t id) const override
    {
        Fl_Widget* widget = Control(id);
        return widget == nullptr || widget->label() == nullptr ? std::string() : std::string(widget->label());
    }
    bool IsChecked(int32_t id) const override
    {
        auto* button = CheckBox(id);
        return button != nullptr && button->value() != 0;
    }
    void SetChecked(int32_t id, bool checked) override
    {
        auto* button = CheckBox(id);
        if (button != nullptr) button->value(checked ? 1 : 0);
    }
    // One timer is all a dialog of ours needs; starting it again restarts it.
    void StartTimer(int32_t timerId, int32_t periodMs) override
    {
        // Without the removal, a second call would leave two timeouts running side by side.
        Fl::remove_timeout(TimerFired, this);
        timer = timerId;
        timerPeriod = periodMs / 1000.0;
        Fl::add_timeout(timerPeriod, TimerFired, this);
    }
    void Invalidate() override
    {
        if (window != nullptr) window->redraw();
    }
    // Only records the outcome, so the procedure may keep using the controls until it returns.
    // Deliver then hides the window and the loop in Run ends.
    void EndDialog(int32_t value) override
    {
        result = value;
        ended = true;
    }

private:
    void Build();
    // Each Binding has its own allocation because FLTK callbacks keep its address, which must not
    // move when the vector grows.
    Binding* Bind(int32_t id)
    {
        bindings.push_back(std::make_unique<Binding>(Binding{this, id}));
        return bindings.back().get();
    }
    // Every message to the procedure goes through here, so a dialog ended in any handler is hidden
    // as soon as that handler returns. The window stays alive until the view is destroyed, since a
    // callback of one of its widgets may still be running.
    void Deliver(const DialogMessage& message)
    {
        proc(*this, message);
        if (ended && window != nullptr) window->hide();
    }
    void Command(int32_t id)
    {
        DialogMessage message;
        message.kind = DialogMessageKind::kCommand;
        message.control = id;
        Deliver(message);
    }

    static void TimerFired(void* data)
    {
        auto* view = static_cast<FltkDialogView*>(data);
        if (view->ended) return;
        DialogMessage message;
        message.kind = DialogMessageKind::kTimer;
        message.timerId = view->timer;
        // Queued before the message is delivered: if the procedure calls StartTimer, that call
        // removes this timeout and sets its own. Queued afterwards, it would run in addition to
        // the new one.
        Fl::repeat_timeout(view->timerPeriod, TimerFired, data);
        view->Deliver(message);
    }

    Fl_Widget* Control(int32_t id) const
    {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second;
    }
    // The cast relies on Build having recorded the kind together with the widget; Scroll and
    // CheckBox work the same way.
    Fl_Choice* Combo(int32_t id) const
    {
        return Kind(id) == DialogControlKind::kComboBox ? static_cast<Fl_Choice*>(Control(id)) : nullptr;
    }
    ArrowScrollBar* Scroll(int32_t id) const
    {
        return Kind(id) == DialogControlKind::kScrollBar ? static_cast<ArrowScrollBar*>(Control(id)) : nullptr;
    }
    Fl_Check_Button* CheckBox(int32_t id) const
    {
        return Kind(id) == DialogControlKind::kCheckBox ? static_cast<Fl_Check_Button*>(Control(id)) : nullptr;
    }
    DialogControlKind Kind(int32_t id) const
    {
        auto it = kinds.find(id);
        // An unknown id counts as kStatic, a kind that none of the typed lookups accepts, so they
        // return null for it.
        return it == kinds.end() ? DialogControlKind::kStatic : it->second;
    }

    const DialogTemplate& dialog;
    DialogProc proc;
    std::unique_ptr<Fl_Double_Window> window;
    std::map<int32_t, Fl_Widget*> controls; // owned by the window
    std::map<int32_t, DialogControlKind> kinds;
    std::map<int32_t, std::vector<int32_t>> comboValues;
    // The scaled pictures; a widget only points at its image, so they are held here.
    std::vector<std::unique_ptr<Fl_RGB_Image>> images;
    std::vector<std::unique_ptr<Binding>> bindings;
    int32_t timer = 0;
    double timerPeriod = 1.0;
    // Stays -1 until EndDialog is called, the value RunModalDialog also returns without a display.
    int32_t result = -1;
    bool ended = false;
};

// Null when the id has no image. The result refers to the embedded pixels without copying them; 4
// is the number of bytes per pixel.
std::unique_ptr<Fl_RGB_Image> ImageOf(int32_t resourceId)
{
    const EmbeddedImage* image = FindEmbeddedImage(resourceId);
    if (image == nullptr) return nullptr;
    return std::make_unique<Fl_RGB_Image>(image->rgba, image->width, image->height, 4);
}

// Creates the window and its controls in template order, which is also the drawing order and the
// order in which Run looks for the first focus.
void FltkDialogView::Build()
{
    // The units come from the full font size and the text uses the smaller one: at 8 points, 11
    // and 10 pixels. The smaller font is then made current because the combo box height below is
    // taken from fl_height.
    const DialogUnits du = DialogUnits::Measure(PointsToPixels(dialog.fontPoints));
    const int fontSize = PointsToPixels(dialog.fontPoints) - kTextShrink;
    fl_font(kDialogFont, fontSize);
    const int width = du.X(dialog.width), height = du.Y(dialog.height);
    // The new window becomes FLTK's current group, so every widget constructed before end() joins
    // it and is deleted with it.
    window = std::make_unique<Fl_Double_Window>((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height,
                                                dialog.caption);
    window->set_modal();
    // The close box and Escape: the cancel button.
    window->callback([](Fl_Widget*, void* data) { static_cast<FltkDialogView*>(data)->Command(2); }, this);

    for (int32_t i = 0; i < dialog.controlCount; ++i) {
        const DialogControl& c = dialog.controls[i];
        const int x = du.X(c.x), y = du.Y(c.y), w = du.X(c.width), h = du.Y(c.height);
        Fl_Widget* widget = nullptr;
        switch (c.kind) {
        case DialogControlKind::kComboBox: {
            // The template's height is that of the open list; closed, the
            // box is one line of text high.
            auto* choice = new Fl_Choice(x, y, w, fl_height() + 8);
            choice->callback(
                [](Fl_Widget*, void* data) {
                    auto* binding = static_cast<Binding*>(data);
                    DialogMessage message;
                    message.kind = DialogMessageKind::kSelectionChange;
                    message.control = binding->id;
                    binding->view->Deliver(message);
                },
                Bind(c.id));
            choice->when(FL_WHEN_RELEASE);
            widget = choice;
            break;
        }
        // No callback is bound, so a click sends no message; the procedure reads the state through
        // IsChecked when it needs it.
        case DialogControlKind::kCheckBox:
            widget = (c.style & kStyleLeftText) ? new LeftTextCheckButton(x, y, w, h, nullptr)
                                                : new Fl_Check_Button(x, y, w, h, nullptr);
            break;
        case DialogControlKind::kScrollBar: {
            auto* bar = new ArrowScrollBar(x, y, w, h);
            bar->scrollData = Bind(c.id);
            // FLTK's own callback carries no scroll code, so the bar has this separate hook, which
            // sends the code along with the bar's position at that moment.
            bar->onScroll = [](ArrowScrollBar* b, int code, void* data) {
                auto* binding = static_cast<Binding*>(data);
                DialogMessage message;
                message.kind = DialogMessageKind::kVerticalScroll;
                message.control = binding->id;
                message.code = code;
                message.position = b->position;
                binding->view->Deliver(message);
            };
            widget = bar;
            break;
        }
        case DialogControlKind::kPushButton:
        case DialogControlKind::kDefaultButton: {
            if (c.style & kStyleStaticEdge) {
                // The edge is a box of its own, created before the button so that it is drawn
                // beneath it. The button shrinks by a pixel on each side to leave it visible: a
                // width of 50 becomes 48. The box has no id entry, so text and state calls reach
                // only the button.
                new Fl_Box(FL_THIN_DOWN_FRAME, x, y, w, h, nullptr);
            }
            const int inset = (c.style & kStyleStaticEdge) ? 1 : 0;
            Fl_Button* button = c.kind == DialogControlKind::kDefaultButton
                                    ? new Fl_Return_Button(x + inset, y + inset, w - 2 * inset, h - 2 * inset, nullptr)
                                    : new Fl_Button(x + inset, y + inset, w - 2 * inset, h - 2 * inset, nullptr);
            if (c.style & kStyleMultiLine) button->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
            button->callback(
                [](Fl_Widget*, void* data) {
                    auto* binding = static_cast<Binding*>(data);
                    binding->view->Command(binding->id);
                },
                Bind(c.id));
            widget = button;
            break;
        }
        case DialogControlKind::kStatic: {
            auto* box = new Fl_Box(x, y, w, h, nullptr);
            box->box((c.style & kStyleStaticEdge) ? FL_THIN_DOWN_BOX : FL_NO_BOX);
            // Text starts at the top and wraps. Centring takes precedence over right alignment,
            // and a centred text inside an edge is centred vertically as well.
            Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP;
            if (c.style & kStyleCentre) {
                align = FL_ALIGN_INSIDE | FL_ALIGN_WRAP |
                        ((c.style & kStyleStaticEdge) ? FL_ALIGN_CENTER : FL_ALIGN_TOP);
            } else if (c.style & kStyleRight) {
                align |= FL_ALIGN_RIGHT;
            } else {
                align |= FL_ALIGN_LEFT;
            }
            box->align(align);
            widget = box;
            break;
        }
        case DialogControlKind::kBitmap: {
            auto* box = new Fl_Box(x, y, w, h, nullptr);
            if (std::unique_ptr<Fl_RGB_Image> picture = ImageOf(c.image)) {
                // The copy has its own pixels at the control's size, so the unscaled picture can
                // go at the end of this block. When no image is found, the box stays empty but can
                // still be reached by its id.
                Fl_Image* scaled = picture->copy(w, h);
                images.emplace_back(static_cast<Fl_RGB_Image*>(scaled));
                box->image(scaled);
                box->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
            }
            widget = box;
            break;
        }
        }
        widget->labelfont(kDialogFont);
        widget->labelsize(fontSize);
        // A picture gets no label, which would be drawn along with it.
        if (c.kind != DialogControlKind::kBitmap) widget->copy_label(c.text);
        if (c.style & kStyleDisabled) widget->deactivate();
        // The label font does not reach a combo box's items, which have a text font of their own.
        if (c.kind == DialogControlKind::kComboBox) {
            static_cast<Fl_Choice*>(widget)->textfont(kDialogFont);
            static_cast<Fl_Choice*>(widget)->textsize(fontSize);
        }
        // Controls with id 0 are shown but not recorded, so several may share it and no DialogView
        // call reaches them. For other ids the last control with that id wins.
        if (c.id != 0) {
            controls[c.id] = widget;
            kinds[c.id] = c.kind;
        }
    }
    // Closes the group, so that widgets made later do not land in this window.
    window->end();
    if (dialog.icon != 0) {
        if (std::unique_ptr<Fl_RGB_Image> icon = ImageOf(dialog.icon)) {
            window->icon(icon.get()); // FLTK keeps a copy
        }
    }
}

// The init message is delivered before the window is shown, so the procedure can fill the controls
// unseen. If it already ends the dialog there, the window never appears and its result is
// returned.
int32_t FltkDialogView::Run()
{
    Build();
    DialogMessage init;
    init.kind = DialogMessageKind::kInit;
    Deliver(init);
    if (ended) return result;
    window->show();
    // Focus starts on the first control that takes it, the mode list.
    for (int i = 0; i < window->children(); ++i) {
        if (window->child(i)->take_focus()) break;
    }
    // Waits are short, so that a SIGINT or SIGTERM met between a look at
    // the flag and the wait still ends the dialog at once.
    while (!ended && window->shown()) {
        // Control callbacks and the timer run inside this call, on this thread; it returns after a
        // tenth of a second at the latest when nothing happens.
        Fl::wait(0.1);
        // A quit signal is the cancel button, as Escape is.
        if (TakeQuitSignal() && !ended) Command(2);
    }
    window->hide();
    // No FLTK loop need follow the dialog, so the hiding is sent to the display now; otherwise the
    // window could linger on the screen.
    Fl::flush();
    return result;
}

} // namespace

int32_t RunModalDialog(const DialogTemplate& dialog, DialogProc proc)
{
    // FLTK ends the process when it cannot reach a display; look first.
    if (fl_display == nullptr) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            // Gives the name XOpenDisplay just tried, taken from DISPLAY, so the message can tell
            // an unset variable from a display that does not answer.
            const char* name = XDisplayName(nullptr);
            if (name == nullptr || *name == '\0') {
                std::fprintf(stderr, "tolvex: no display to show the setup dialog on (DISPLAY is not set; the "
                                     "dialog needs an X display)\n");
            } else {
                std::fprintf(stderr,
                             "tolvex: no display to show the setup dialog on (cannot open the X display "
                             "\"%s\")\n",
                             name);
            }
            return -1;
        }
        // Hands the open connection to FLTK, which then does not open a second one. Later dialogs
        // find fl_display set and skip the check.
        fl_open_display(display);
    }
    UseDefaultFltkOptions();
    // The view lives only for this call, and with it the window, its controls and the timer.
    FltkDialogView view(dialog, proc);
    return view.Run();
}
