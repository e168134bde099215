// message_box.h: the modal error message box.
//
// Shows `text` under `title` with the error icon and waits until the user
// dismisses it. Without a display (or when the box cannot be shown) it
// returns at once; callers write the text elsewhere as well. Main or any
// thread; it blocks the caller.
#pragma once

// False when no box could be shown.
bool ShowErrorBox(const char* title, const char* text);
