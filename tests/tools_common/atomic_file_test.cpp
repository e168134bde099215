// The tools' one writer: what it does to the name it is given, and that its
// temporary file never outlives a failed or interrupted write.
#include "atomic_file.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Write(const std::string& path, const std::string& text)
{
    return tool_files::WriteFileAtomically(path, TextBytes(text));
}

size_t Temporaries(const fs::path& folder)
{
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        count += entry.path().filename().string().find(".tmp-") != std::string::npos;
    }
    return count;
}

TEST(AtomicFile, ASymbolicLinkStaysALinkAndItsFinalTargetGetsTheBytes)
{
    struct Case {
        const char* name;
        std::string link;   // link path, relative to the folder
        std::string points; // what the link holds
        std::string target; // the file that must receive the bytes
    };
    TempDir dir;
    fs::create_directories(dir.Root() / "sub");
    PutFile(dir.Path("real.bin"), "old");
    const Case cases[] = {
        {"to an existing file", "link", "real.bin", "real.bin"},
        {"absolute", "abs", dir.Path("real.bin"), "real.bin"},
        {"relative to the link's own folder", "sub/up", "../real.bin", "real.bin"},
        {"a chain of two links", "chain", "link", "real.bin"},
        {"dangling: the target is made", "dangling", "made.bin", "made.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.points, dir.Root() / c.link);
        ASSERT_EQ(Write(dir.Path(c.link), c.name), "");
        EXPECT_TRUE(fs::is_symlink(dir.Root() / c.link));
        EXPECT_EQ(fs::read_symlink(dir.Root() / c.link), c.points);
        EXPECT_EQ(AsText(GetFile(dir.Path(c.target))), c.name);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.Root() / c.target)));
    }
    EXPECT_EQ(Temporaries(dir.Root()), 0u);

    fs::create_symlink("loop-b", dir.Root() / "loop-a");
    fs::create_symlink("loop-a", dir.Root() / "loop-b");
    EXPECT_NE(Write(dir.Path("loop-a"), "x").find("Too many levels of symbolic links"), std::string::npos);
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissions)
{
    TempDir dir;
    PutFile(dir.Path("script.sh"), "old");
    fs::permissions(dir.Root() / "script.sh", fs::perms(0750));
    ASSERT_EQ(Write(dir.Path("script.sh"), "new"), "");
    EXPECT_EQ(fs::status(dir.Root() / "script.sh").permissions(), fs::perms(0750));
}

TEST(AtomicFile, DevicesAndFifosAreWrittenInPlace)
{
    TempDir dir;
    // A null device of the test's own (mknod needs root), so that a writer
    // that renamed onto it would replace only that.
    const std::string device = dir.Path("null");
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no mknod: " << strerror(errno);
    ASSERT_EQ(Write(device, "gone"), "");
    EXPECT_TRUE(fs::is_character_file(device));
    fs::create_symlink(device, dir.Root() / "null-link");
    ASSERT_EQ(Write(dir.Path("null-link"), "gone"), "");
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_TRUE(fs::is_symlink(dir.Root() / "null-link"));

    // The read end is open before the write, so the writer does not wait
    // for a reader; the bytes fit the pipe's buffer.
    const std::string fifo = dir.Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    EXPECT_EQ(Write(fifo, "through the pipe"), "");
    char received[64] = {};
    const ssize_t got = read(readEnd, received, sizeof received);
    close(readEnd);
    EXPECT_EQ(std::string(received, got > 0 ? static_cast<size_t>(got) : 0), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Temporaries(dir.Root()), 0u);
}

TEST(AtomicFile, AWriteThatFailsLeavesNoTemporary)
{
    TempDir dir;
    fs::create_directories(dir.Root() / "folder");
    PutFile(dir.Path("folder/inside"), "kept");
    for (const std::string& path : {dir.Path("folder"), dir.Path("folder/")}) {
        SCOPED_TRACE(path);
        const std::string error = Write(path, "bytes");
        EXPECT_NE(error.find("cannot write " + path + ": Is a directory"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_directory(dir.Root() / "folder"));
        EXPECT_EQ(AsText(GetFile(dir.Path("folder/inside"))), "kept");
        EXPECT_EQ(Temporaries(dir.Root()), 0u);
    }
    EXPECT_NE(Write(dir.Path("no/such/folder/out"), "x").find("No such file or directory"), std::string::npos);

    // A name as long as a file name may be still leaves room for the suffix.
    const std::string longName = dir.Path(std::string(255, 'n'));
    EXPECT_EQ(Write(longName, "long"), "");
    EXPECT_EQ(AsText(GetFile(longName)), "long");
    EXPECT_EQ(Temporaries(dir.Root()), 0u);
}

// A child process that writes `size` bytes to `path`, after `prepare`.
template <typename Prepare>
pid_t WriteInChild(const std::string& path, size_t size, Prepare prepare)
{
    pid_t child = fork();
    if (child == 0) {
        prepare();
        const Bytes bytes(size, 'b');
        _exit(tool_files::WriteFileAtomically(path, bytes).empty() ? 0 : 3);
    }
    return child;
}

TEST(AtomicFile, ASignalDuringTheWriteRemovesTheTemporaryAndEndsTheProcess)
{
    // SIGXFSZ comes from the kernel when the file outgrows the size limit;
    // SIGINT and SIGTERM are sent as soon as the temporary shows.
    struct Case {
        int signal;
        bool sendWhenTemporaryShows;
    };
    for (const Case c : {Case{SIGXFSZ, false}, Case{SIGINT, true}, Case{SIGTERM, true}}) {
        SCOPED_TRACE(strsignal(c.signal));
        TempDir dir;
        const std::string path = dir.Path("out.bin");
        PutFile(path, "old");
        pid_t child = WriteInChild(path, c.sendWhenTemporaryShows ? 256u << 20 : 4u << 20, [&] {
            signal(c.signal, SIG_DFL);
            if (!c.sendWhenTemporaryShows) {
                rlimit limit{1 << 20, 1 << 20};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        ASSERT_GT(child, 0);
        if (c.sendWhenTemporaryShows) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (Temporaries(dir.Root()) == 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            kill(child, c.signal);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the write ended before the signal; exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(Temporaries(dir.Root()), 0u);
        EXPECT_EQ(AsText(GetFile(path)), "old");
    }
}

TEST(AtomicFile, AnIgnoredSignalStaysIgnored)
{
    // With SIGXFSZ ignored, outgrowing the size limit is a write error that
    // the caller hears of, not the end of the process.
    TempDir dir;
    const std::string path = dir.Path("out.bin");
    pid_t child = WriteInChild(path, 4u << 20, [] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(Temporaries(dir.Root()), 0u);
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
