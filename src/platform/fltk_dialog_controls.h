// fltk_dialog_controls.h: the two controls of the dialog that FLTK has no
// widget for, drawn and driven as the system's own.
#pragma once

#include "platform/modal_dialog.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Widget.H>

#include <algorithm>

// The vertical scroll bar of two arrows: the upper half sends line-up, the
// lower half line-down; the keys and the wheel do the same when it has focus.
class ArrowScrollBar : public Fl_Widget {
public:
    ArrowScrollBar(int x, int y, int w, int h)
        : Fl_Widget(x, y, w, h)
    {
        box(FL_UP_BOX);
    }
    int minimum = 0, maximum = 0, position = 0;
    void (*onScroll)(ArrowScrollBar*, int code, void* data) = nullptr;
    void* scrollData = nullptr;

    void SetPosition(int p) { position = std::clamp(p, minimum, std::max(minimum, maximum)); }

    int handle(int event) override;

protected:
    void draw() override;

private:
    void Send(int code)
    {
        if (onScroll != nullptr) onScroll(this, code, scrollData);
    }

    void DrawArrow(int ax, int ay, int aw, int ah, bool up, bool pushed);

    int pushedHalf = -1;
};

// A check box with its text on the left and the box at the right edge.
class LeftTextCheckButton : public Fl_Check_Button {
public:
    using Fl_Check_Button::Fl_Check_Button;

protected:
    void draw() override;
};
