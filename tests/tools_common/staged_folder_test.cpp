// A folder of outputs written all at once: nothing shows until Commit, a
// discarded or failed set leaves the folder as it was, and no file lands
// on an input.
#include "staged_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Takes StagedFolder objects through Open, Add and AddInput to Commit, Discard or plain
// destruction, and compares the disk before and after. A successful call returns an empty string,
// so an ASSERT_EQ against "" stops a test whose setup failed, while an EXPECT_NE against ""
// demands an error. Entries are counted beside the target folder as well as inside it, so a
// leftover shows up whatever its name is. The span given to Add is a view of the string's
// characters, valid because the temporary string lives until the full call ends.
std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Every entry of `folder`, its own files and any temporaries beside them.
size_t Entries(const fs::path& folder)
{
    // The iterator does not descend, so a subfolder counts as one entry whatever it holds. A
    // default-constructed iterator is the end of the range.
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(StagedFolder, ANewFolderAppearsWholeAtCommitAndNotAtAllWhenDiscarded)
{
    TempDir dir;
    const std::string folder = dir.Path("scene");
    {
        tool_files::StagedFolder out;
        ASSERT_EQ(out.Open(folder, {}), "");
        ASSERT_EQ(out.Add("a.mesh", Bytes("mesh")), "");
        ASSERT_EQ(out.Add("b.tss", Bytes("script")), "");
        EXPECT_FALSE(fs::exists(folder));
        out.Discard();
    }
    EXPECT_FALSE(fs::exists(folder));
    // The baseline is taken while the target is absent: the failed set below must leave it
    // unchanged, and the later commit must raise it by one.
    const size_t before = Entries(dir.Path(""));
    {
        tool_files::StagedFolder out;
        ASSERT_EQ(out.Open(folder, {}), "");
        ASSERT_EQ(out.Add("a.mesh", Bytes("mesh")), "");
        // This block has neither Discard nor Commit after the refusal, so the cleanup must come
        // from the failed Add or the destructor.
        EXPECT_NE(out.Add("a.mesh", Bytes("again")), "") << "a name added twice";
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Entries(dir.Path("")), before) << "a temporary folder was left behind";

    tool_files::StagedFolder out;
    ASSERT_EQ(out.Open(folder, {}), "");
    ASSERT_EQ(out.Add("a.mesh", Bytes("mesh")), "");
    ASSERT_EQ(out.Add("b.tss", Bytes("script")), "");
    ASSERT_EQ(out.Commit(), "");
    EXPECT_EQ(AsText(GetFile(folder + "/a.mesh")), "mesh");
    EXPECT_EQ(AsText(GetFile(folder + "/b.tss")), "script");
    EXPECT_EQ(Entries(folder), 2u);
    // The one extra entry is the scene folder itself; a staging folder that survived the commit
    // would make it two.
    EXPECT_EQ(Entries(dir.Path("")), before + 1);
}

TEST(StagedFolder, AnExistingFolderKeepsItsFilesUntilCommitAndItsOthersAfter)
{
    TempDir dir;
    const std::string folder = dir.Path("scene");
    fs::create_directory(folder);
    PutFile(folder + "/a.mesh", "old mesh");
    // This name is never staged, so it shows whether Commit merges into the folder or replaces it
    // whole.
    PutFile(folder + "/notes.txt", "mine");
    {
        tool_files::StagedFolder out;
        ASSERT_EQ(out.Open(folder, {}), "");
        ASSERT_EQ(out.Add("a.mesh", Bytes("new mesh")), "");
        ASSERT_EQ(out.Add("b.tss", Bytes("script")), "");
        EXPECT_NE(out.Add("sub/c.mat", Bytes("x")), "") << "not a plain name";
        // The failure discarded the set.
    }
    EXPECT_EQ(AsText(GetFile(folder + "/a.mesh")), "old mesh");
    // Still a.mesh and notes.txt; a b.tss that leaked out of the failed set would make three.
    EXPECT_EQ(Entries(folder), 2u);

    tool_files::StagedFolder out;
    ASSERT_EQ(out.Open(folder, {}), "");
    ASSERT_EQ(out.Add("a.mesh", Bytes("new mesh")), "");
    ASSERT_EQ(out.Add("b.tss", Bytes("script")), "");
    EXPECT_EQ(AsText(GetFile(folder + "/a.mesh")), "old mesh");
    ASSERT_EQ(out.Commit(), "");
    EXPECT_EQ(AsText(GetFile(folder + "/a.mesh")), "new mesh");
    EXPECT_EQ(AsText(GetFile(folder + "/notes.txt")), "mine");
    EXPECT_EQ(Entries(folder), 3u);
}

TEST(StagedFolder, NoFileLandsOnAnInputEvenOneMetAfterItWasStaged)
{
    TempDir dir;
    const std::string folder = dir.Path("scene");
    fs::create_directory(folder);
    PutFile(folder + "/model.tss", "the input");
    {
        tool_files::StagedFolder out;
        // An input known at Open lets Add refuse the name at once, with the name in the message.
        ASSERT_EQ(out.Open(folder, {folder + "/model.tss"}), "");
        const std::string error = out.Add("model.tss", Bytes("script"));
        EXPECT_NE(error.find("model.tss"), std::string::npos) << error;
    }
    PutFile(folder + "/image.png", "an image");
    {
        tool_files::StagedFolder out;
        ASSERT_EQ(out.Open(folder, {}), "");
        ASSERT_EQ(out.Add("image.png", Bytes("replaced")), "");
        // The input is declared after Add has accepted the file, so Commit has to catch the clash.
        // The "./" makes the spelling differ from the staged path, so comparing the plain strings
        // would miss it.
        out.AddInput(dir.Path("scene/./image.png"));
        EXPECT_NE(out.Commit(), "");
    }
    EXPECT_EQ(AsText(GetFile(folder + "/model.tss")), "the input");
    EXPECT_EQ(AsText(GetFile(folder + "/image.png")), "an image");
    EXPECT_EQ(Entries(folder), 2u);
    // A file where the folder should be.
    PutFile(dir.Path("plain"), "x");
    tool_files::StagedFolder out;
    EXPECT_NE(out.Open(dir.Path("plain"), {}), "");
}

} // namespace
