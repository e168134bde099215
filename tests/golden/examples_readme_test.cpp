// examples/README.md walks through two of the examples, and kelc's README
// shows the steps of the imported one; what they show of them (scripts,
// model, steps and the dump they give) is the text of their folders, which
// the golden-image test runs and compares with expected/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = TOLVEX_EXAMPLES_DIR;

std::string Text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first fenced block after `marker`, which must follow `section`.
std::string BlockAfter(const std::string& text, const std::string& section, const std::string& marker)
{
    const size_t from = text.find(section);
    if (from == std::string::npos) return {};
    const size_t at = text.find(marker, from);
    if (at == std::string::npos) return {};
    const size_t open = text.find("```", at);
    if (open == std::string::npos) return {};
    const size_t start = text.find('\n', open) + 1;
    const size_t close = text.find("\n```", start);
    return close == std::string::npos ? std::string() : text.substr(start, close + 1 - start);
}

// steps.txt without its comments and blank lines: the commands run.sh runs.
std::string Commands(const fs::path& steps)
{
    std::istringstream lines(Text(steps));
    std::string commands;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') commands += line + "\n";
    }
    return commands;
}

TEST(ExamplesReadme, ShowsTheExamplesAsTheyAre)
{
    struct Shown {
        fs::path document;
        const char* section;
        const char* marker;
        fs::path file;
        bool commands;
    };
    const std::string intro = "## A first scene: `intro`";
    const std::string pyramid = "## From an OBJ file to a picture";
    const fs::path examples = kExamples / "README.md";
    const fs::path kelc = kExamples.parent_path() / "tools" / "kelc" / "README.md";
    const Shown shown[] = {
        {examples, intro.c_str(), "A short scene", kExamples / "intro" / "intro.tss", false},
        {examples, intro.c_str(), "Its [`steps.txt`]", kExamples / "intro" / "steps.txt", true},
        {examples, intro.c_str(), "The second dump shows", kExamples / "intro" / "expected" / "dump-at-1000.txt",
         false},
        {examples, pyramid.c_str(), "an OBJ file (`pyramid.obj`)", kExamples / "pyramid" / "pyramid.obj", false},
        {examples, pyramid.c_str(), "a scene (`scene.tss`)", kExamples / "pyramid" / "scene.tss", false},
        {examples, pyramid.c_str(), "the steps that make the stills", kExamples / "pyramid" / "steps.txt", true},
        {kelc, "## Import", "steps that make its stills", kExamples / "imported_gltf" / "steps.txt", true},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.document.string() + ": " + s.file.string());
        const std::string text = Text(s.document);
        ASSERT_FALSE(text.empty());
        const std::string block = BlockAfter(text, s.section, s.marker);
        ASSERT_FALSE(block.empty()) << "no block after " << s.marker;
        EXPECT_EQ(block, s.commands ? Commands(s.file) : Text(s.file));
    }
}

} // namespace
