// What `kelc import` leaves out or changes without failing: each note is
// told once, in the order first met, on standard error after the import.
#pragma once

#include <string>
#include <vector>

class ImportNotes {
public:
    void Add(const std::string& note);
    const std::vector<std::string>& All() const { return notes_; }
    // Each note as "kelc: MODEL: note" on standard error.
    void Print(const std::string& model) const;

private:
    std::vector<std::string> notes_;
};
