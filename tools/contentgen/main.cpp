// contentgen: the demo's procedural meshes as Wavefront OBJ files, for kelc
// to compile. Every shape is fixed by its parameters (noise by its seed), so
// a build makes the same bytes every time.
//
//   contentgen terrain --size S --cells N --height H --seed N -o OUT.obj
//   contentgen knot --p N --q N --radius R --tube R --segments N --sides N -o OUT.obj
//   contentgen lathe --profile "R,Y R,Y ..." --segments N -o OUT.obj
//   contentgen room --width W --depth D --height H --cells N -o OUT.obj
//   contentgen text --font FILE.ttf --text TEXT --pixels N --cell S -o OUT.obj
//
// The output is written whole or not at all. A wrong command line exits
// with status 2, a failure (an unreadable font) with status 1.
#include "atomic_file.h"
#include "shapes.h"
#include "text_mesh.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: contentgen terrain --size S --cells N --height H --seed N -o OUT.obj\n"
    "       contentgen knot --p N --q N --radius R --tube R --segments N --sides N -o OUT.obj\n"
    "       contentgen lathe --profile \"R,Y R,Y ...\" --segments N -o OUT.obj\n"
    "       contentgen room --width W --depth D --height H --cells N -o OUT.obj\n"
    "       contentgen text --font FILE.ttf --text TEXT --pixels N --cell S -o OUT.obj\n";

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "contentgen: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

bool ParseNumber(const std::string& text, double* value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(*value);
}

// The options of one command: each named once, each a number unless listed
// as text.
class Options {
public:
    Options(const std::vector<std::string>& args, const std::set<std::string>& names,
        const std::set<std::string>& texts, std::string* problem)
        : problem_(problem)
    {
        for (size_t i = 0; i < args.size() && problem->empty(); i += 2) {
            const std::string& a = args[i];
            const std::string name = a == "-o" ? "o" : a.rfind("--", 0) == 0 ? a.substr(2) : "";
            if (name.empty() || (name != "o" && names.count(name) == 0 && texts.count(name) == 0)) {
                *problem = "unknown option " + a;
            } else if (i + 1 >= args.size()) {
                *problem = a + " needs a value";
            } else if (values_.count(name) != 0) {
                *problem = a + " given twice";
            } else {
                values_[name] = args[i + 1];
            }
        }
        for (const std::string& name : names) {
            double number = 0;
            if (!problem->empty()) break;
            if (values_.count(name) == 0) {
                *problem = "--" + name + " is missing";
            } else if (!ParseNumber(values_[name], &number)) {
                *problem = "--" + name + " needs a number, not '" + values_[name] + "'";
            } else {
                numbers_[name] = number;
            }
        }
        for (const std::string& name : texts) {
            if (problem->empty() && values_.count(name) == 0) *problem = "--" + name + " is missing";
        }
        if (problem->empty() && values_.count("o") == 0) *problem = "no output file (-o OUT.obj)";
    }

    double Number(const std::string& name) const { return numbers_.at(name); }
    const std::string& Text(const std::string& name) const { return values_.at(name); }

    // A whole number within [low, high]; else `low`, and the problem is noted.
    int Whole(const std::string& name, int low, int high) const
    {
        const double n = Number(name);
        if (n != std::floor(n) || n < low || n > high) {
            Note("--" + name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high));
            return low;
        }
        return static_cast<int>(n);
    }

    // A number above 0; else 1, and the problem is noted.
    double Positive(const std::string& name) const
    {
        if (!(Number(name) > 0)) {
            Note("--" + name + " needs a number above 0");
            return 1;
        }
        return Number(name);
    }

    void Note(const std::string& problem) const
    {
        if (problem_->empty()) *problem_ = problem;
    }

private:
    std::string* problem_;
    std::map<std::string, std::string> values_;
    std::map<std::string, double> numbers_;
};

std::vector<std::pair<double, double>> ParseProfile(const std::string& text, const Options& o)
{
    std::vector<std::pair<double, double>> profile;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const size_t comma = word.find(',');
        double r = 0, y = 0;
        if (comma == std::string::npos || !ParseNumber(word.substr(0, comma), &r) ||
            !ParseNumber(word.substr(comma + 1), &y) || r < 0) {
            o.Note("--profile needs pairs R,Y with R at least 0, not '" + word + "'");
            return {};
        }
        profile.emplace_back(r, y);
    }
    if (profile.size() < 2) o.Note("--profile needs at least two points");
    return profile;
}

int Run(const std::string& command, const std::vector<std::string>& args)
{
    static const std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> kOptions = {
        {"terrain", {{"size", "cells", "height", "seed"}, {}}},
        {"knot", {{"p", "q", "radius", "tube", "segments", "sides"}, {}}},
        {"lathe", {{"segments"}, {"profile"}}},
        {"room", {{"width", "depth", "height", "cells"}, {}}},
        {"text", {{"pixels", "cell"}, {"font", "text"}}},
    };
    const auto found = kOptions.find(command);
    if (found == kOptions.end()) return Usage("unknown shape " + command);
    std::string problem;
    const Options o(args, found->second.first, found->second.second, &problem);
    if (!problem.empty()) return Usage(problem);

    ObjMesh mesh;
    std::string about = command;
    if (command == "terrain") {
        mesh = MakeTerrain(o.Positive("size"), o.Whole("cells", 1, 1024), o.Number("height"),
            static_cast<uint32_t>(o.Whole("seed", 0, 2147483647)));
        about += " seed " + o.Text("seed");
    } else if (command == "knot") {
        mesh = MakeTorusKnot(o.Whole("p", 1, 64), o.Whole("q", 1, 64), o.Positive("radius"), o.Positive("tube"),
            o.Whole("segments", 3, 65536), o.Whole("sides", 3, 1024));
    } else if (command == "lathe") {
        const auto profile = ParseProfile(o.Text("profile"), o);
        const int segments = o.Whole("segments", 3, 65536);
        if (problem.empty()) mesh = MakeLathe(profile, segments);
    } else if (command == "room") {
        mesh = MakeRoom(o.Positive("width"), o.Positive("depth"), o.Positive("height"), o.Whole("cells", 1, 1024));
    } else if (problem.empty()) {
        std::string error;
        if (!MakeTextMesh(o.Text("font"), o.Text("text"), o.Whole("pixels", 4, 512), o.Positive("cell"), &mesh,
                &error)) {
            std::fprintf(stderr, "contentgen: %s\n", error.c_str());
            return 1;
        }
        about += " \"" + o.Text("text") + "\"";
    }
    if (!problem.empty()) return Usage(problem);
    const std::string text = ToObjText(mesh, "contentgen " + about);
    const std::string error = tool_files::WriteFileAtomically(
        o.Text("o"), {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (!error.empty()) {
        std::fprintf(stderr, "contentgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage("no shape");
    return Run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}
