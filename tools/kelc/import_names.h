// Names for what `kelc import` makes: object names for the scene script and
// file names for the folder, each unique without regard to letter case (the
// engine and the archive find names that way), printable, and short.
#pragma once

#include <set>
#include <string>

class ImportNames {
public:
    enum class Use {
        kObject, // any printable ASCII; the script quotes it
        kFile,   // letters, digits, '.', '_' and '-' only, so a file name means the same everywhere
    };
    explicit ImportNames(Use use)
        : use_(use)
    {
    }

    // `wanted` made valid (bytes outside the set become '_'; empty gives
    // `fallback`), then unique: "Cube", "Cube_2", "Cube_3" ... `suffix` (a file
    // name's extension) is part of what must be unique but is not altered.
    std::string Take(const std::string& wanted, const std::string& fallback, const std::string& suffix = "");
    // Marks a name as taken (the script's own file name, say).
    void Reserve(const std::string& name);

private:
    bool Free(const std::string& name) const;

    Use use_;
    std::set<std::string> taken_; // in lower case
};
