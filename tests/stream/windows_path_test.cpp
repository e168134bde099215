// ResolveWindowsPath over a small tree with names in mixed case.
#include "stream/windows_path.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class WindowsPathTest : public ::testing::Test {
protected:
    WindowsPathTest()
    {
        PutFile(dir.Path("Data/Sub/Tex.PNG"), std::string("t"));
        PutFile(dir.Path("music/Z_Velmar.IT"), std::string("m"));
        // A file and a folder that differ only in case: folders must match folders.
        // The file's name is the smaller one, so it would win if allowed.
        PutFile(dir.Path("MIXED"), std::string("f"));
        PutFile(dir.Path("Mixed/inner.txt"), std::string("i"));
        // Two files that both match "dup": the smaller name wins.
        PutFile(dir.Path("Dup"), std::string("1"));
        PutFile(dir.Path("DUP"), std::string("2"));
        PutFile(dir.Path("\xC3\x84rger"), std::string("u")); // "Ärger" in UTF-8
    }

    TempDir dir;
};

} // namespace

TEST_F(WindowsPathTest, RelativeNames)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Data/Sub/Tex.PNG", "Data/Sub/Tex.PNG"},
        {".\\Data\\Sub\\Tex.PNG", "./Data/Sub/Tex.PNG"},
        {"data\\SUB\\tex.png", "Data/Sub/Tex.PNG"},
        {".\\DATA\\sub\\TEX.PNG", "./Data/Sub/Tex.PNG"},
        {"data\\..\\MUSIC\\z_velmar.it", "Data/../music/Z_Velmar.IT"},
        {"data\\\\sub\\tex.png", "Data//Sub/Tex.PNG"},
        {"data\\sub\\", "Data/Sub/"},
        // A file to be created keeps its own name inside the folders found.
        {"data\\sub\\new.bin", "Data/Sub/new.bin"},
        // From the first missing component on, the rest stays as given.
        {"data\\missing\\X.bin", "Data/missing/X.bin"},
        {"nope\\SUB\\tex.png", "nope/SUB/tex.png"},
        // A file cannot stand for a folder.
        {"data\\sub\\tex.png\\x", "Data/Sub/tex.png/x"},
        {"mixed\\inner.TXT", "Mixed/inner.txt"},
        {"dup", "DUP"},
        // Only A-Z fold: other letters must match exactly.
        {"\xC3\xA4rger", "\xC3\xA4rger"},
        {"", ""},
    };
    ScopedCwd cwd(dir.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveWindowsPath(c.name), c.expected);
    }
    EXPECT_EQ(ResolveWindowsPath(nullptr), "");
}

TEST_F(WindowsPathTest, AbsoluteNames)
{
    const std::string root = dir.Root().string();
    EXPECT_EQ(ResolveWindowsPath((root + "\\DATA\\sub\\tex.PNG").c_str()), root + "/Data/Sub/Tex.PNG");
    EXPECT_EQ(ResolveWindowsPath((root + "/music/none.it").c_str()), root + "/music/none.it");
    EXPECT_EQ(ResolveWindowsPath((root + "/Music/none.it").c_str()), root + "/music/none.it");
}
