// The writer for outputs that take a while (a video that ffmpeg writes): the
// same rules as the one-shot writer, with the temporary under the caller's
// control until Commit.
#include "staged_output.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Follows a StagedOutput from Open through writes on its descriptor to Commit, Discard or
// destruction, for regular files, a symbolic link, a FIFO and a folder. For a regular target the
// bytes collect in a sibling whose name is the target's plus ".tmp-" and a suffix, and the target
// keeps its old content until Commit. A FIFO gets the bytes directly, with no temporary. The count
// of ".tmp-" names searches subfolders too, because the temporary lies beside a link's target and
// not beside the link.
size_t Temporaries(const fs::path& folder)
{
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        count += entry.path().filename().string().find(".tmp-") != std::string::npos;
    }
    return count;
}

// True when a single write call takes the whole text. An error (-1) and a short count both differ
// from the size, so either one fails the assertion around it.
bool WriteText(const tool_files::StagedOutput& out, const std::string& text)
{
    return write(out.Descriptor(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

TEST(StagedOutput, TheTargetChangesOnlyAtCommitAndKeepsItsPermissions)
{
    TempDir dir;
    fs::create_directories(dir.Root() / "real");
    PutFile(dir.Path("real/video.mp4"), "old");
    // Set explicitly so that the check after Commit does not depend on the umask.
    fs::permissions(dir.Root() / "real/video.mp4", fs::perms(0640));
    fs::create_symlink("real/video.mp4", dir.Root() / "link.mp4");

    tool_files::StagedOutput out;
    ASSERT_EQ(out.Open(dir.Path("link.mp4")), "");
    EXPECT_FALSE(out.InPlace());
    // The temporary lies beside the link's target, where the rename can reach it.
    EXPECT_EQ(out.WritingPath().rfind(dir.Path("real/video.mp4.tmp-"), 0), 0u) << out.WritingPath();
    ASSERT_TRUE(WriteText(out, "new"));
    EXPECT_EQ(AsText(GetFile(dir.Path("real/video.mp4"))), "old");
    EXPECT_EQ(Temporaries(dir.Root()), 1u);

    ASSERT_EQ(out.Commit(), "");
    EXPECT_EQ(AsText(GetFile(dir.Path("real/video.mp4"))), "new");
    EXPECT_EQ(fs::status(dir.Root() / "real/video.mp4").permissions(), fs::perms(0640));
    EXPECT_TRUE(fs::is_symlink(dir.Root() / "link.mp4"));
    EXPECT_EQ(Temporaries(dir.Root()), 0u);
}

TEST(StagedOutput, DiscardAndTheDestructorLeaveTheOldFileAndNoTemporary)
{
    TempDir dir;
    PutFile(dir.Path("out.wav"), "old");
    {
        tool_files::StagedOutput out;
        ASSERT_EQ(out.Open(dir.Path("out.wav")), "");
        ASSERT_TRUE(WriteText(out, "half"));
        out.Discard();
        EXPECT_EQ(Temporaries(dir.Root()), 0u);
        // The same object is opened again after Discard. This time nothing ends the output by
        // hand, so the destructor has to remove the temporary, and new.wav, which never existed,
        // must not appear.
        ASSERT_EQ(out.Open(dir.Path("new.wav")), "");
        ASSERT_TRUE(WriteText(out, "half"));
    }
    EXPECT_EQ(Temporaries(dir.Root()), 0u);
    EXPECT_EQ(AsText(GetFile(dir.Path("out.wav"))), "old");
    EXPECT_FALSE(fs::exists(dir.Root() / "new.wav"));
}

TEST(StagedOutput, AFifoIsWrittenInPlaceAndAFolderIsRefused)
{
    TempDir dir;
    const std::string fifo = dir.Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets the read end open with no writer present. It has to come before out.Open,
    // since opening a FIFO for writing waits for a reader or fails without one.
    const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    tool_files::StagedOutput out;
    ASSERT_EQ(out.Open(fifo), "");
    EXPECT_TRUE(out.InPlace());
    EXPECT_EQ(out.WritingPath(), fifo);
    ASSERT_TRUE(WriteText(out, "streamed"));
    ASSERT_EQ(out.Commit(), "");
    // The 8 bytes of "streamed" fit this buffer and the pipe's own, so the write finishes before
    // anything is read.
    char received[16] = {};
    const ssize_t got = read(readEnd, received, sizeof received);
    close(readEnd);
    // A failed read gives -1, which becomes length 0 here; cast directly, it would be a huge size.
    EXPECT_EQ(std::string(received, got > 0 ? static_cast<size_t>(got) : 0), "streamed");
    EXPECT_TRUE(fs::is_fifo(fifo));

    fs::create_directories(dir.Root() / "folder");
    EXPECT_EQ(out.Open(dir.Path("folder")), "cannot write " + dir.Path("folder") + ": Is a directory");
    EXPECT_NE(out.Open(dir.Path("no/such/out.mp4")).find("No such file or directory"), std::string::npos);
    EXPECT_EQ(Temporaries(dir.Root()), 0u);
}

} // namespace

namespace {

// A temporary that a killed run left (no lock on it) goes when the same
// target is opened again; one that a running output holds, or that names
// another target or is not a temporary's name, stays.
TEST(StagedOutput, OpenRemovesOnlyTheSameTargetsTemporariesThatNoRunHolds)
{
    TempDir dir;
    // Left01 and Left02 are the two that must go. Left03 belongs to other.mp4, "toolong" has seven
    // characters where the removed names have six, and "a.b-c" has five, with punctuation among
    // them.
    for (const char* name : {"clip.mp4.tmp-Left01", "clip.mp4.tmp-Left02", "other.mp4.tmp-Left03",
                             "clip.mp4.tmp-toolong", "clip.mp4.tmp-a.b-c"}) {
        PutFile(dir.Path(name), "left behind");
    }
    tool_files::StagedOutput running;
    // This output stays open while the next one opens the same target, so its temporary is the
    // held one that must survive.
    ASSERT_EQ(running.Open(dir.Path("clip.mp4")), "");
    const std::string held = fs::path(running.WritingPath()).filename().string();

    tool_files::StagedOutput next;
    ASSERT_EQ(next.Open(dir.Path("clip.mp4")), "");
    const std::string own = fs::path(next.WritingPath()).filename().string();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Root())) names.push_back(entry.path().filename().string());
    // Directory order is unspecified and the two live suffixes are not known in advance, so both
    // lists are sorted before comparing.
    std::sort(names.begin(), names.end());
    // clip.mp4 itself is not expected, because neither output has been committed.
    std::vector<std::string> expected = {"clip.mp4.tmp-a.b-c", "clip.mp4.tmp-toolong", "other.mp4.tmp-Left03", held,
                                         own};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

} // namespace
