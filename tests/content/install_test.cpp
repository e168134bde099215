// cmake --install into a temporary prefix: everything lands in the usual
// places, and the installed programs find their library and the archive from
// where they are, even after the whole tree has moved.
#include "still_compare.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Install, PutsEverythingInPlaceAndTheCaptureToolFindsTheArchive)
{
    TempDir dir;
    const ToolRun install = RunTool(dir, Quote(TOLVEX_CMAKE_COMMAND),
                                    "--install " + Quote(TOLVEX_BUILD_DIR) + " --prefix " + Quote(dir.Path("prefix")));
    ASSERT_EQ(install.status, 0) << install.err;
    // Moved as a whole: nothing may point back at the prefix it was installed to.
    std::filesystem::rename(dir.Path("prefix"), dir.Path("moved"));
    const std::string root = dir.Path("moved");
    for (const char* file : {"bin/tolvex", "bin/tolvex-capture", "bin/rpk", "bin/tsbc", "bin/kelc", "lib/librpk.so",
                             "share/tolvex/tolvex.rpk", "share/applications/tolvex.desktop",
                             "share/icons/hicolor/48x48/apps/tolvex.png"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(root + "/" + file)) << file;
    }
    EXPECT_EQ(GetFile(root + "/share/tolvex/tolvex.rpk"), GetFile(BuiltTool("tolvex.rpk")));
    const std::string desktop = AsText(GetFile(root + "/share/applications/tolvex.desktop"));
    EXPECT_NE(desktop.find("\nExec=tolvex\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=tolvex\n"), std::string::npos) << desktop;
    Image icon;
    ASSERT_TRUE(ReadPng(root + "/share/icons/hicolor/48x48/apps/tolvex.png", &icon));
    EXPECT_EQ(icon.width, 48);
    EXPECT_EQ(icon.height, 48);

    // Run from an empty folder: librpk.so comes from lib/, the archive from
    // share/tolvex, and the demo's ten scenes are in it.
    dir.Write("empty/.keep", {});
    const ToolRun dump = RunTool(dir, "cd " + Quote(dir.Path("empty")) + " && " + Quote(root + "/bin/tolvex-capture"),
                                 "--dump-scenes");
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("scene \"valley\" list=main"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("scene \"home_titles\" list=overlay"), std::string::npos) << dump.out;
}

} // namespace
