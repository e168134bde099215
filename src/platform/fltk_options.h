// fltk_options.h: FLTK's global options for this process, without FLTK's
// preferences files.
//
// FLTK reads its options (arrow focus, visible focus, text drag and drop,
// tooltips, the file chooser's GTK use) from a system-wide and a per-user
// preferences file the first time anything asks for one, and writes both
// files back then (creating /etc/fltk as root, ~/.fltk otherwise). The
// program writes nothing outside itself, so UseDefaultFltkOptions gives
// FLTK its options before it would read them: FLTK's own defaults, as if
// neither file existed. Call it on the main thread before the first widget.
#pragma once

void UseDefaultFltkOptions();
