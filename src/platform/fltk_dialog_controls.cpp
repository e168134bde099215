// The dialog's own controls, drawn with FLTK's primitives.
#include "platform/fltk_dialog_controls.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

// Turns clicks, wheel turns and keys into scroll codes for onScroll, and draws the two controls.
// The scroll bar's position is not changed here; that is left to whoever receives the codes. A
// press records its half in pushedHalf and a release resets it to -1, each with a redraw so that
// draw shows the arrow sunken or raised.
int ArrowScrollBar::handle(int event)
{
    switch (event) {
    case FL_PUSH: {
        pushedHalf = Fl::event_y() < y() + h() / 2 ? 0 : 1;
        Fl::focus(this);
        Send(pushedHalf == 0 ? kScrollLineUp : kScrollLineDown);
        redraw();
        return 1;
    }
    case FL_RELEASE:
        pushedHalf = -1;
        Send(kScrollEnd);
        redraw();
        return 1;
    case FL_MOUSEWHEEL:
        Send(Fl::event_dy() < 0 ? kScrollLineUp : kScrollLineDown);
        return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
        redraw();
        return 1;
    case FL_KEYBOARD:
        switch (Fl::event_key()) {
        case FL_Up:
            Send(kScrollLineUp);
            return 1;
        case FL_Down:
            Send(kScrollLineDown);
            return 1;
        case FL_Page_Up:
            Send(kScrollPageUp);
            return 1;
        case FL_Page_Down:
            Send(kScrollPageDown);
            return 1;
        default:
            // Returning 0 leaves other keys, such as Tab, for FLTK to offer elsewhere.
            return 0;
        }
    default:
        return Fl_Widget::handle(event);
    }
}

void ArrowScrollBar::draw()
{
    const int half = h() / 2;
    DrawArrow(x(), y(), w(), half, true, pushedHalf == 0);
    // The lower half takes the odd pixel: height 21 splits into 10 and 11.
    DrawArrow(x(), y() + half, w(), h() - half, false, pushedHalf == 1);
}

void ArrowScrollBar::DrawArrow(int ax, int ay, int aw, int ah, bool up, bool pushed)
{
    fl_draw_box(pushed ? FL_DOWN_BOX : FL_UP_BOX, ax, ay, aw, ah, FL_BACKGROUND_COLOR);
    fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    const int cx = ax + aw / 2 + (pushed ? 1 : 0), cy = ay + ah / 2 + (pushed ? 1 : 0);
    // At least 1, so the arrow keeps some width in a tiny half.
    const int s = std::max(1, std::min(aw, ah) / 4);
    if (up) {
        fl_polygon(cx - s, cy + s / 2, cx + s, cy + s / 2, cx, cy - s / 2 - 1);
    } else {
        fl_polygon(cx - s, cy - s / 2, cx + s, cy - s / 2, cx, cy + s / 2 + 1);
    }
}

void LeftTextCheckButton::draw()
{
    draw_box(FL_FLAT_BOX, color());
    const int size = std::min(h(), labelsize() + 2);
    const int bx = x() + w() - size, by = y() + (h() - size) / 2;
    fl_draw_box(FL_DOWN_BOX, bx, by, size, size, FL_BACKGROUND2_COLOR);
    if (value()) {
        fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
        // With size 16, t is 10: the tick runs from (3, 8) through (6, 13) to (13, 3) within the
        // box.
        const int t = size - 6;
        fl_line_style(FL_SOLID, 2);
        fl_line(bx + 3, by + 3 + t / 2, bx + 3 + t / 3, by + 3 + t, bx + 3 + t, by + 3);
        // The line style is shared drawing state; left at 2, it would thicken later lines.
        fl_line_style(0);
    }
    draw_label(x(), y(), w() - size - 2, h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    if (Fl::focus() == this) draw_focus();
}
