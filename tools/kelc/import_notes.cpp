// The import's notes; see import_notes.h.
#include "import_notes.h"

#include "kel/message_text.h"

#include <algorithm>
#include <cstdio>

// The linear search drops repeats while keeping the order first met.
void ImportNotes::Add(const std::string& note)
{
    if (std::find(notes_.begin(), notes_.end(), note) == notes_.end()) notes_.push_back(note);
}

void ImportNotes::Print(const std::string& model) const
{
    for (const std::string& note : notes_) {
        // Both texts are escaped, as notes can quote names taken from the model.
        std::fprintf(stderr, "kelc: %s: %s\n", EscapeForMessage(model).c_str(), EscapeForMessage(note).c_str());
    }
}
