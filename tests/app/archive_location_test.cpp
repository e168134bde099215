// Where the program finds its archive, and what it says of one that cannot
// serve.
#include "app/archive_location.h"

#include "archive_writer.h"
#include "rpk/archive_format.h"
#include "temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::ExitedWithCode;

Bytes ThreeEntries()
{
    return *BuildArchive(
        {{"one.txt", TextBytes("first")}, {"two.txt", TextBytes("second")}, {"three.txt", TextBytes("third")}}, false);
}

TEST(ArchiveLocation, AFolderOfTheArchivesNameIsPassedOverForTheNextFolder)
{
    TempDir work;
    TempDir program;
    fs::create_directory(work.Path(kArchiveName));
    const std::string beside = program.Write(kArchiveName, ThreeEntries());
    EXPECT_EQ(FindArchiveIn({work.Root(), program.Root()}), beside);

    // The working folder comes first once it holds the archive itself.
    TempDir other;
    const std::string inWork = other.Write(kArchiveName, ThreeEntries());
    EXPECT_EQ(FindArchiveIn({other.Root(), program.Root()}), inWork);
    EXPECT_EQ(FindArchiveIn({work.Root()}), "");
}

TEST(ArchiveLocation, AnArchiveThatCannotServeIsNamedWithWhatIsWrong)
{
    TempDir dir;
    Bytes cut = ThreeEntries();
    cut.resize(cut.size() - 2); // the last entry's bytes run past the end
    const struct {
        const char* what;
        Bytes bytes;
        std::string problem; // after `The archive "PATH" `
    } cases[] = {
        {"sound", ThreeEntries(), ""},
        {"records left out", cut, "is damaged: 1 of 3 records left out"},
        {"header cut", Bytes(23, 0), "is not an archive: it is shorter than the 24-byte header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write(kArchiveName, c.bytes);
        EXPECT_EQ(ArchiveProblem(path), c.problem.empty() ? "" : "The archive \"" + path + "\" " + c.problem);
    }
    EXPECT_EQ(ArchiveProblem(dir.Root().string()),
              "The archive \"" + dir.Root().string() + "\" cannot be opened: it is not a file");
}

// Runs `check` as a user who may not read the archive: root reads every
// file, so a root test gives its rights up in the child first.
void AsUnprivilegedUser(const std::function<void()>& check)
{
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    check();
    _exit(0);
}

TEST(ArchiveLocation, AnArchiveTheUserMayNotReadIsFoundAndReported)
{
    TempDir dir;
    const std::string path = dir.Write(kArchiveName, ThreeEntries());
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    auto tell = [&] {
        std::fprintf(stderr, "[%s] [%s]\n", FindArchiveIn({dir.Root()}).c_str(), ArchiveProblem(path).c_str());
    };
    const std::string told = "[" + path + "] [The archive \"" + path + "\" cannot be opened: Permission denied]";
    // The file cannot be opened.
    ASSERT_EQ(chmod(dir.Root().c_str(), 0755), 0);
    EXPECT_EXIT(AsUnprivilegedUser(tell), ExitedWithCode(0), ::testing::HasSubstr(told));
    // The folder cannot even be looked into: the archive is still taken, and told.
    ASSERT_EQ(chmod(dir.Root().c_str(), 0700), 0);
    EXPECT_EXIT(AsUnprivilegedUser(tell), ExitedWithCode(0), ::testing::HasSubstr(told));
    chmod(path.c_str(), 0644);
}

} // namespace
