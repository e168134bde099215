// The example of tools/rpk/README.md, taken from the README itself, runs as
// its comments say: the file packed under a Windows name, listed as packed
// with its six bytes, and read back by a name in other letter case.
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kReadme = std::string(TOLVEX_TEST_DATA) + "/../../tools/rpk/README.md";

// The first fenced block after `marker`.
std::string BlockAfter(const std::string& text, const std::string& marker)
{
    const size_t at = text.find(marker);
    if (at == std::string::npos) return {};
    const size_t open = text.find("```", at);
    const size_t start = text.find('\n', open) + 1;
    const size_t close = text.find("\n```", start);
    return close == std::string::npos ? std::string() : text.substr(start, close + 1 - start);
}

TEST(RpkReadmeExample, PacksListsAndReadsBack)
{
    TempDir dir;
    const std::string block = BlockAfter(AsText(GetFile(kReadme)), "For example:");
    ASSERT_NE(block.find("rpk cat"), std::string::npos) << "the example, read from " << kReadme;
    std::istringstream lines(block);
    std::vector<std::string> outs;
    for (std::string line; std::getline(lines, line);) {
        const size_t bin = line.find("build/bin/");
        if (bin != std::string::npos) line.replace(bin, 9, TOLVEX_BIN_DIR);
        // In a subshell, so that a line's own redirection and comment hold.
        ToolRun run = RunTool(dir, "cd " + Quote(dir.Root().string()) + " && (" + line + "\n)", "");
        ASSERT_EQ(run.status, 0) << line << "\n" << run.err;
        outs.push_back(run.out);
    }
    ASSERT_EQ(outs.size(), 4u);
    // list: NAME<TAB>SIZE<TAB>STORED<TAB>packed, one entry.
    const std::string& list = outs[2];
    EXPECT_EQ(list.rfind(".\\greeting.txt\t6\t", 0), 0u) << list;
    EXPECT_NE(list.find("\tpacked\n"), std::string::npos) << list;
    EXPECT_EQ(list.find('\n'), list.size() - 1) << list;
    // cat: the bytes of hello.txt, found without regard to letter case.
    EXPECT_EQ(outs[3], "hello\n");
}

} // namespace
