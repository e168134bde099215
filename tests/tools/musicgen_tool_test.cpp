// musicgen as the build runs it: the same module on every run, the one the
// build packs, with its sync table; its rendering to WAV with the level report; its refusals.
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

namespace {

// Runs musicgen in temporary folders and compares what it writes with the module and sync table
// already in the build's content folder, so that content has to be built before these tests run.
// One test checks that the module comes out byte for byte the same on each run, one renders the
// built module to WAV and reads its header and level report, and one gives the tool bad paths and
// arguments and checks that its input survives.
const std::string kMusicgen = BuiltTool("musicgen");
const std::string kBuiltModule = std::string(TOLVEX_BIN_DIR) + "/../content/z_Velmar.it";

TEST(MusicgenTool, EveryRunWritesTheSameModuleAsTheBuild)
{
    TempDir dir;
    ASSERT_EQ(RunTool(dir, kMusicgen, Quote(dir.Path("one.it"))).status, 0);
    ASSERT_EQ(RunTool(dir, kMusicgen, Quote(dir.Path("two.it"))).status, 0);
    const Bytes one = GetFile(dir.Path("one.it"));
    // Also makes the four-byte read of the signature below valid.
    ASSERT_GT(one.size(), 100000u);
    EXPECT_EQ(std::string(one.begin(), one.begin() + 4), "IMPM");
    EXPECT_EQ(GetFile(dir.Path("two.it")), one);
    EXPECT_EQ(GetFile(kBuiltModule), one) << kBuiltModule;

    // With --sync, the same module and the table of its events the build
    // gives the content.
    ASSERT_EQ(RunTool(dir, kMusicgen, Quote(dir.Path("three.it")) + " --sync " + Quote(dir.Path("sync.txt"))).status,
              0);
    EXPECT_EQ(GetFile(dir.Path("three.it")), one);
    const std::string sync = AsText(GetFile(dir.Path("sync.txt")));
    EXPECT_EQ(AsText(GetFile(std::string(TOLVEX_BIN_DIR) + "/../content/z_Velmar.sync.txt")), sync);
    // The newlines on both sides make this match a complete line, not the end of a longer number
    // or the start of a longer name.
    EXPECT_NE(sync.find("\n3072 section a\n"), std::string::npos) << sync;
}

TEST(MusicgenTool, RendersAWavAndReportsEverySection)
{
    TempDir dir;
    const std::string wav = dir.Path("m.wav");
    ToolRun run = RunTool(dir, kMusicgen, "--render " + Quote(kBuiltModule) + " " + Quote(wav));
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes b = GetFile(wav);
    // The header takes 44 bytes, and the reads below go up to index 43.
    ASSERT_GT(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    // The length is little-endian. The top byte is widened to unsigned first, because shifting it
    // by 24 as an int could reach the sign bit.
    const uint32_t dataBytes = b[40] | b[41] << 8 | b[42] << 16 | uint32_t(b[43]) << 24;
    EXPECT_EQ(dataBytes + 44, b.size());
    // 149.76 s of 44100 Hz stereo 16-bit frames, give or take the player's last tick.
    EXPECT_NEAR(dataBytes / (44100.0 * 4), 149.76, 0.25);
    // The leading newline ties each name to the start of a report line; "a " alone could match in
    // the middle of other text.
    for (const char* section : {"intro ", "a ", "b ", "c ", "d ", "e "})
        EXPECT_NE(run.out.find(std::string("\n") + section), std::string::npos) << section << "\n" << run.out;
    EXPECT_NE(run.out.find("duration 149.760 s"), std::string::npos) << run.out;
}

TEST(MusicgenTool, RefusesToWriteOverItsInputOrReadWhatIsNotThere)
{
    TempDir dir;
    const std::string module = dir.Path("m.it");
    ASSERT_EQ(RunTool(dir, kMusicgen, Quote(module)).status, 0);
    // Kept for comparison: a refusal that came only after the file was opened for writing would
    // return 1 but leave the module changed.
    const Bytes before = GetFile(module);
    ToolRun over = RunTool(dir, kMusicgen, "--render " + Quote(module) + " " + Quote(module));
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(GetFile(module), before);
    // Here the WAV path is harmless and the level report is what would land on the input.
    ToolRun levels = RunTool(dir, kMusicgen,
                             "--render " + Quote(module) + " " + Quote(dir.Path("x.wav")) + " --levels " +
                                 Quote(module));
    EXPECT_EQ(levels.status, 1);
    EXPECT_EQ(GetFile(module), before);

    ToolRun missing = RunTool(dir, kMusicgen,
                              "--render " + Quote(dir.Path("none.it")) + " " + Quote(dir.Path("x.wav")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.it"), std::string::npos) << missing.err;

    PutFile(dir.Path("junk.it"), std::string("not a module"));
    ToolRun junk = RunTool(dir, kMusicgen, "--render " + Quote(dir.Path("junk.it")) + " " + Quote(dir.Path("y.wav")));
    EXPECT_EQ(junk.status, 1);
    EXPECT_NE(junk.err.find("junk.it"), std::string::npos) << junk.err;
    // The input has to be recognised as a module before the output file is created.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("y.wav")));

    // Incomplete arguments give status 2, apart from the 1 of a run that fails on its files.
    EXPECT_EQ(RunTool(dir, kMusicgen, "").status, 2);
    EXPECT_EQ(RunTool(dir, kMusicgen, "--render a.it").status, 2);
}

} // namespace
