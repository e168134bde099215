// The complete example of tools/tsbc/README.md, taken from the README itself
// (and the same text as examples/ship_exhaust/intro.tss), runs: it compiles, decompiles to text that compiles to the same bytes, and
// plays with the meshes and commands the README gives, its emitter under the
// ship sending one spark per frame.
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

namespace {

const std::string kReadme = std::string(TOLVEX_TEST_DATA) + "/../../tools/tsbc/README.md";
// The same example as a folder of examples/, which the golden-image test runs.
const std::string kExample = std::string(TOLVEX_TEST_DATA) + "/../../examples/ship_exhaust";

// The first fenced block after `heading`.
std::string BlockAfter(const std::string& text, const std::string& heading)
{
    const size_t at = text.find(heading);
    if (at == std::string::npos) return {};
    const size_t open = text.find("```", at);
    const size_t start = text.find('\n', open) + 1;
    const size_t close = text.find("\n```", start);
    return close == std::string::npos ? std::string() : text.substr(start, close + 1 - start);
}

TEST(TsbcReadmeExample, CompilesAndPlays)
{
    TempDir dir;
    const std::string readme = AsText(GetFile(kReadme));
    const std::string script = BlockAfter(readme, "## A complete example");
    ASSERT_NE(script.find("AddObject emitter \"exhaust\""), std::string::npos) << "the example, read from " << kReadme;
    EXPECT_EQ(script, AsText(GetFile(kExample + "/intro.tss"))) << "the README shows examples/ship_exhaust as it is";
    dir.Write("intro.tss", TextBytes(script));

    // The commands the README gives to run it, from the build's bin folder.
    const std::string commands = BlockAfter(readme, "To run it,");
    ASSERT_NE(commands.find("--dump-at 400"), std::string::npos);
    std::istringstream lines(commands);
    std::string dump;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.rfind("build/bin/", 0), 0u) << line;
        ToolRun run = RunTool(dir, "cd " + Quote(dir.Root().string()) + " && " + TOLVEX_BIN_DIR + line.substr(9), "");
        ASSERT_EQ(run.status, 0) << line << "\n" << run.err;
        dump = run.out;
    }

    ToolRun decompile = RunTool(dir, BuiltTool("tsbc"),
                                "--decompile " + Quote(dir.Path("intro.TSB")) + " -o " + Quote(dir.Path("back.tss")));
    ASSERT_EQ(decompile.status, 0) << decompile.err;
    ASSERT_EQ(RunTool(dir, BuiltTool("tsbc"), Quote(dir.Path("back.tss"))).status, 0);
    EXPECT_EQ(GetFile(dir.Path("back.TSB")), GetFile(dir.Path("intro.TSB")));

    // What the README says of the dump at 400: the exhaust under the ship,
    // then 84 particles named 12 to 65 (hexadecimal), born at 68, 72, ...,
    // 400, each at alpha 1 - 0.003 per tick lived.
    std::istringstream dumped(dump);
    int particles = 0;
    bool exhaustUnderShip = false;
    std::string previous;
    for (std::string line; std::getline(dumped, line);) {
        if (line.rfind("    4 \"exhaust\" ", 0) == 0 && previous.rfind("  3 \"ship\" ", 0) == 0) {
            exhaustUnderShip = true;
        }
        previous = line;
        const size_t alpha = line.find(" alpha="), born = line.find(" born=");
        if (alpha == std::string::npos) continue;
        const int bornAt = std::stoi(line.substr(born + 6));
        EXPECT_EQ(bornAt, 68 + 4 * particles) << line;
        EXPECT_NEAR(std::stod(line.substr(alpha + 7)), 1 - 0.003 * (400 - bornAt), 1e-4) << line;
        char name[16];
        std::snprintf(name, sizeof name, "  3 \"%X\" ", 0x12 + particles);
        EXPECT_EQ(line.rfind(name, 0), 0u) << line;
        ++particles;
    }
    EXPECT_TRUE(exhaustUnderShip) << dump;
    EXPECT_EQ(particles, 84);
}

} // namespace

namespace {

// The README's Sync example, on a table with the kicks it names: the rows
// its text gives, compiled by the tool as a scene maker runs it.
TEST(TsbcReadmeExample, TheSyncExampleGivesTheRowsItNames)
{
    TempDir dir;
    const std::string readme = AsText(GetFile(kReadme));
    const std::string keys = BlockAfter(readme, "With the kicks of");
    ASSERT_NE(keys.find("Sync kick"), std::string::npos) << "the example, read from " << kReadme;
    const size_t from = readme.find("is the rows ", readme.find("With the kicks of"));
    const size_t to = readme.find(". Without", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string rows;
    const std::string named = readme.substr(from, to - from);
    const std::regex row("`([0-9]+ [0-9.]+)`");
    for (std::sregex_iterator it(named.begin(), named.end(), row), end; it != end; ++it) rows += (*it)[1].str() + "\n";
    ASSERT_EQ(std::count(rows.begin(), rows.end(), '\n'), 5) << named;

    const std::string head = "CreateScene \"a\"\nAddObject group \"g\"\nController opacity linear-float\n";
    dir.Write("table.txt", TextBytes("# TICK KIND VOLUME\n0 section intro\n100 kick 64\n130 kick 64\n"));
    dir.Write("synced.tss", TextBytes(head + keys));
    dir.Write("plain.tss", TextBytes(head + "Keys opacity\n" + rows + "End\n"));
    const ToolRun synced = RunTool(dir, BuiltTool("tsbc"),
                                   Quote(dir.Path("synced.tss")) + " --sync " + Quote(dir.Path("table.txt")));
    ASSERT_EQ(synced.status, 0) << synced.err;
    ASSERT_EQ(RunTool(dir, BuiltTool("tsbc"), Quote(dir.Path("plain.tss"))).status, 0);
    EXPECT_EQ(GetFile(dir.Path("synced.TSB")), GetFile(dir.Path("plain.TSB")));

    // Without the table: the error the README quotes.
    const ToolRun bare = RunTool(dir, BuiltTool("tsbc"), Quote(dir.Path("synced.tss")));
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.err.find(":5: Sync needs the music's sync table (give it with --sync TABLE)"), std::string::npos)
        << bare.err;
}

} // namespace
