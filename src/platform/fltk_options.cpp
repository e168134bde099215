// FLTK's options set for the process, so that FLTK never opens its
// preferences files.
#include "platform/fltk_options.h"

#include <FL/Fl.H>

namespace {

// FLTK keeps whether it has read its options in a private static member;
// an explicit instantiation may name it (access is not checked there), and
// the friend it defines is the one way in.
template <unsigned char* OptionsRead>
struct FltkOptionsRead {
    friend void MarkFltkOptionsRead() { *OptionsRead = 1; }
};

void MarkFltkOptionsRead();
template struct FltkOptionsRead<&Fl::options_read_>;

} // namespace

void UseDefaultFltkOptions()
{
    MarkFltkOptionsRead();
    // With the options counted as read, the setter only stores the value.
    // FLTK's defaults (Fl.H):
    Fl::option(Fl::OPTION_ARROW_FOCUS, false);
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, true);
    Fl::option(Fl::OPTION_DND_TEXT, true);
    Fl::option(Fl::OPTION_SHOW_TOOLTIPS, true);
    Fl::option(Fl::OPTION_FNFC_USES_GTK, true);
}
