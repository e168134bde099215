// message_box.h: the modal error message box.
//
// Shows `text` under `title` with the error icon and waits until the user
// dismisses it: SDL's box, or FLTK's where SDL cannot show one (its X11
// box needs the server's core fonts). Without a display (or when no box can
// be shown) it returns at once; callers write the text elsewhere as well.
// Main thread only; it blocks the caller.
#pragma once

// False when no box could be shown.
bool ShowErrorBox(const char* title, const char* text);
