// Unique names for the import; see import_names.h.
#include "import_names.h"

#include <algorithm>
#include <cctype>

namespace {

// Long enough for every name people give; short enough for a dump line.
constexpr size_t kMaxNameBytes = 48;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool ImportNames::Free(const std::string& name) const
{
    return taken_.count(Lower(name)) == 0;
}

void ImportNames::Reserve(const std::string& name)
{
    taken_.insert(Lower(name));
}

std::string ImportNames::Take(const std::string& wanted, const std::string& fallback, const std::string& suffix)
{
    std::string base;
    for (unsigned char c : wanted.substr(0, kMaxNameBytes)) {
        const bool ok = use_ == Use::kObject ? (c >= 0x20 && c < 0x7F)
                                             : (std::isalnum(c) || c == '.' || c == '_' || c == '-');
        base += ok ? static_cast<char>(c) : '_';
    }
    // A file name never starts with a dot (hidden, or "." and ".."), and
    // no name is only blanks.
    if (use_ == Use::kFile) {
        while (!base.empty() && base[0] == '.') base.erase(0, 1);
    }
    if (base.find_first_not_of(" _") == std::string::npos) base = fallback;
    std::string name = base + suffix;
    for (int n = 2; !Free(name); ++n) name = base + "_" + std::to_string(n) + suffix;
    Reserve(name);
    return name;
}
