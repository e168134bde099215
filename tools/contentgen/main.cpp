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
// and the demo's images, PNG or JPEG by the output's extension:
//
//   contentgen noise --size N --scale N --seed N --low #RRGGBB --high #RRGGBB -o OUT
//   contentgen gradient --width N --height N --top C --middle C --bottom C -o OUT
//   contentgen tiles --size N --tiles N --face C --joint C --seed N -o OUT
//   contentgen clouds --size N --frame N --frames N --drift D --sky C --cloud C --seed N -o OUT
//   contentgen skyface --face px|nx|py|ny|pz|nz --size N --zenith C --horizon C --seed N -o OUT
//   contentgen label --font FILE.ttf --text TEXT --pixels N --margin N --color C -o OUT.png
//
// The output is written whole or not at all. A wrong command line exits
// with status 2, a failure (an unreadable font) with status 1.
#include "atomic_file.h"
#include "images.h"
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
    "       contentgen text --font FILE.ttf --text TEXT --pixels N --cell S -o OUT.obj\n"
    "       contentgen noise --size N --scale N --seed N --low #RRGGBB --high #RRGGBB -o OUT.png|.jpg\n"
    "       contentgen gradient --width N --height N --top C --middle C --bottom C -o OUT.png|.jpg\n"
    "       contentgen tiles --size N --tiles N --face C --joint C --seed N -o OUT.png|.jpg\n"
    "       contentgen clouds --size N --frame N --frames N --drift D --sky C --cloud C --seed N -o OUT.png|.jpg\n"
    "       contentgen skyface --face px|nx|py|ny|pz|nz --size N --zenith C --horizon C --seed N -o OUT\n"
    "       contentgen label --font FILE.ttf --text TEXT --pixels N --margin N --color C -o OUT.png\n";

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

// A colour option, or black with the problem noted.
Rgb Color(const Options& o, const std::string& name)
{
    Rgb color;
    if (!ParseRgb(o.Text(name), &color)) o.Note("--" + name + " needs a colour #RRGGBB, not '" + o.Text(name) + "'");
    return color;
}

int WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string error = tool_files::WriteFileAtomically(path, bytes);
    if (!error.empty()) {
        std::fprintf(stderr, "contentgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int MakeImage(const std::string& command, const Options& o, const std::string& problem)
{
    Picture picture;
    const auto seed = [&] { return static_cast<uint32_t>(o.Whole("seed", 0, 2147483647)); };
    if (command == "noise") {
        picture = NoisePicture(o.Whole("size", 1, 4096), o.Whole("scale", 1, 256), seed(), Color(o, "low"),
                               Color(o, "high"));
    } else if (command == "gradient") {
        picture = GradientPicture(o.Whole("width", 1, 4096), o.Whole("height", 1, 4096), Color(o, "top"),
                                  Color(o, "middle"), Color(o, "bottom"));
    } else if (command == "tiles") {
        picture = TilesPicture(o.Whole("size", 8, 4096), o.Whole("tiles", 1, 256), Color(o, "face"), Color(o, "joint"),
                               seed());
    } else if (command == "clouds") {
        const int frames = o.Whole("frames", 1, 1024);
        picture = CloudsPicture(o.Whole("size", 1, 4096), o.Whole("frame", 0, frames - 1), frames, o.Number("drift"),
                                Color(o, "sky"), Color(o, "cloud"), seed());
    } else if (command == "skyface") {
        if (!SkyFacePicture(o.Text("face"), o.Whole("size", 1, 4096), Color(o, "zenith"), Color(o, "horizon"), seed(),
                            &picture)) {
            o.Note("--face needs px, nx, py, ny, pz or nz, not '" + o.Text("face") + "'");
        }
    } else {
        const int pixels = o.Whole("pixels", 4, 512), margin = o.Whole("margin", 0, 512);
        const Rgb color = Color(o, "color");
        std::string error;
        if (problem.empty() && !TextPicture(o.Text("font"), o.Text("text"), pixels, margin, color, &picture, &error)) {
            std::fprintf(stderr, "contentgen: %s\n", error.c_str());
            return 1;
        }
    }
    if (!problem.empty()) return Usage(problem);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodePicture(picture, o.Text("o"), &bytes, &error)) return Usage(error);
    return WriteOutput(o.Text("o"), bytes);
}

int Run(const std::string& command, const std::vector<std::string>& args)
{
    static const std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> kOptions = {
        {"terrain", {{"size", "cells", "height", "seed"}, {}}},
        {"knot", {{"p", "q", "radius", "tube", "segments", "sides"}, {}}},
        {"lathe", {{"segments"}, {"profile"}}},
        {"room", {{"width", "depth", "height", "cells"}, {}}},
        {"text", {{"pixels", "cell"}, {"font", "text"}}},
        {"noise", {{"size", "scale", "seed"}, {"low", "high"}}},
        {"gradient", {{"width", "height"}, {"top", "middle", "bottom"}}},
        {"tiles", {{"size", "tiles", "seed"}, {"face", "joint"}}},
        {"clouds", {{"size", "frame", "frames", "drift", "seed"}, {"sky", "cloud"}}},
        {"skyface", {{"size", "seed"}, {"face", "zenith", "horizon"}}},
        {"label", {{"pixels", "margin"}, {"font", "text", "color"}}},
    };
    const auto found = kOptions.find(command);
    if (found == kOptions.end()) return Usage("unknown shape " + command);
    std::string problem;
    const Options o(args, found->second.first, found->second.second, &problem);
    if (!problem.empty()) return Usage(problem);

    static const std::set<std::string> kShapes = {"terrain", "knot", "lathe", "room", "text"};
    if (kShapes.count(command) == 0) return MakeImage(command, o, problem);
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
    return WriteOutput(o.Text("o"), std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage("no shape");
    return Run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}
