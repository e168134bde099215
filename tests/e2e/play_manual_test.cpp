// The manual "Making a scene" (docs/play.md) run as it is written, in an X server of its
// own: its commands are taken from its own blocks (nothing copied
// here), the pyramid's steps make its resources and play it, the window and
// the messages are the ones the text describes, the folder is left as it
// was; the usage it shows is the program's; the demo's own scenes play from
// their sources with the line it gives.
#include "temp_dir.h"
#include "tool_run.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

const std::string kTop = std::string(TOLVEX_TEST_DATA) + "/../..";
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The text of `heading`'s section, up to the next section.
std::string Section(const std::string& text, const std::string& heading)
{
    const size_t at = text.find(heading);
    if (at == std::string::npos) return {};
    const size_t end = text.find("\n## ", at + heading.size());
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The fenced blocks of `text`, in order, without their fences.
std::vector<std::string> Blocks(const std::string& text)
{
    std::vector<std::string> blocks;
    for (size_t open = text.find("```"); open != std::string::npos;) {
        const size_t start = text.find('\n', open) + 1;
        const size_t close = text.find("\n```", start);
        if (close == std::string::npos) break;
        blocks.push_back(text.substr(start, close + 1 - start));
        open = text.find("```", close + 4);
    }
    return blocks;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string Collapsed(const std::string& text)
{
    std::istringstream words(text);
    std::string out;
    for (std::string word; words >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
}

// Every file under `dir` with its bytes.
std::map<std::string, Bytes> Files(const std::string& dir)
{
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) files[entry.path().string()] = GetFile(entry.path().string());
    }
    return files;
}

class PlayManual : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x_.Display().empty()) << "Xvfb did not start";
        section_ = Section(AsText(GetFile(kTop + "/docs/play.md")), "# Making a scene");
        blocks_ = Blocks(section_);
        ASSERT_EQ(blocks_.size(), 4u) << "the steps, the import, the usage and the demo's line:\n" << section_;
    }

    // `script` run by bash in the checkout's top folder, with the built
    // programs first on PATH; standard error into the file "stderr".
    void Start(const std::string& script)
    {
        program_.pid = fork();
        if (program_.pid == 0) {
            if (chdir(kTop.c_str()) != 0) _exit(127);
            setenv("DISPLAY", x_.Display().c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("PATH", (std::string(TOLVEX_BIN_DIR) + ":" + getenv("PATH")).c_str(), 1);
            const int err = open(dir_.Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            execl("/bin/bash", "bash", "-euc", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(program_.pid, 0);
    }
    std::string Err() const { return AsText(GetFile(dir_.Path("stderr"))); }
    bool Said(const std::string& what, std::chrono::milliseconds limit = std::chrono::seconds(5)) const
    {
        const auto giveUp = Clock::now() + limit;
        while (Clock::now() < giveUp && Err().find(what) == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Err().find(what) != std::string::npos;
    }
    // xdotool on the window titled exactly `title`: its output, "" on failure.
    std::string OnWindow(const std::string& title, const std::string& command)
    {
        const std::string out = dir_.Path("xdotool.out");
        const std::string line = "DISPLAY=" + x_.Display() + " timeout 20 xdotool search --sync --onlyvisible --name " +
                                 Quote("^" + title + "$") + " " + command + " >" + Quote(out) + " 2>&1";
        return std::system(line.c_str()) == 0 ? AsText(GetFile(out)) + " " : "";
    }
    std::array<int, 3> At(int x, int y)
    {
        const std::vector<uint8_t> screen = x_.Screen(dir_.Path("screen.rgb"));
        const size_t i = (static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)) * 3;
        if (screen.size() < i + 3) return {-1, -1, -1};
        return {screen[i], screen[i + 1], screen[i + 2]};
    }
    // Saved as an editor saves: a temporary beside it, renamed onto it.
    void Save(const std::string& path, const std::string& text)
    {
        const std::string temporary = std::filesystem::path(path).parent_path() / ".save.tmp";
        PutFile(temporary, text);
        std::filesystem::rename(temporary, path);
    }

    TempDir dir_;
    XServer x_{kScreenWidth, kScreenHeight};
    Child program_;
    std::string section_;
    std::vector<std::string> blocks_;
};

TEST_F(PlayManual, ThePyramidsStepsMakeItsResourcesAndPlayItAsTheTextSays)
{
    // The steps, into a folder of the test's own in place of /tmp/pyramid.
    const std::string folder = dir_.Path("pyramid");
    std::string steps = Replaced(blocks_[0], "/tmp/pyramid", Quote(folder));
    const size_t play = steps.find("tolvex --play");
    ASSERT_NE(play, std::string::npos) << steps;
    ASSERT_EQ(steps.substr(play), "tolvex --play scene.tss --watch\n");
    Start(steps.substr(0, play));
    ASSERT_EQ(program_.Wait(std::chrono::seconds(60)), 0) << steps << Err();
    for (const char* made : {"clay.mat", "pyramid.mesh", "sky.mat", "sky.mesh"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + made)) << made;
    }
    const std::map<std::string, Bytes> before = Files(folder);

    Start("cd " + Quote(folder) + " && exec " + steps.substr(play));
    // "A window "tolvex: scene.tss" of 800 x 600 shows the turning pyramid."
    ASSERT_NE(Collapsed(section_).find("A window \"tolvex: scene.tss\" of 800 x 600"), std::string::npos);
    const std::string geometry = OnWindow("tolvex: scene.tss", "getwindowgeometry");
    EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry << Err();
    ASSERT_TRUE(Said("tolvex: loaded in")) << Err();
    // The window is centred: the pyramid (clay, warm) in the middle of the
    // picture, the sky (cool) at its corner.
    const int left = (kScreenWidth - 800) / 2, top = (kScreenHeight - 600) / 2;
    const auto middle = At(left + 400, top + 280);
    EXPECT_GT(middle[0], middle[2] + 10) << "no pyramid in the middle";
    const auto corner = At(left + 40, top + 300);
    EXPECT_GT(corner[2], corner[0] + 20) << "no sky at the side";

    // The text's two broken saves, made as it describes them, give its
    // messages word for word; the program lives on, and a good save reloads.
    const std::string script = folder + "/scene.tss";
    const std::string good = AsText(GetFile(script));
    const std::string typo = "scene.tss:7: unknown command 'AddObjekt' (did you mean 'AddObject'?)";
    ASSERT_NE(Collapsed(section_).find(typo), std::string::npos);
    ASSERT_EQ(std::count(good.begin(), good.begin() + static_cast<long>(good.find("AddObject light")), '\n'), 6)
        << "line 7 of the pyramid's scene adds its light";
    Save(script, Replaced(good, "AddObject light", "AddObjekt light"));
    EXPECT_TRUE(Said(typo)) << Err();
    const std::string missing = "Mesh file \"nothere.mesh\" not found";
    ASSERT_NE(Collapsed(section_).find(missing), std::string::npos);
    Save(script, Replaced(good, "\"pyramid.mesh\"", "\"nothere.mesh\""));
    EXPECT_TRUE(Said(missing)) << Err();
    Save(script, good);
    EXPECT_TRUE(Said("tolvex: reloaded")) << Err();
    EXPECT_NE(OnWindow("tolvex: scene.tss", "windowfocus --sync key Escape"), "");
    EXPECT_EQ(program_.Wait(std::chrono::seconds(5)), 0) << Err();

    // "nothing in the folder is ever written": all is as the steps and the
    // saves above left it.
    std::map<std::string, Bytes> after = Files(folder);
    EXPECT_EQ(AsText(after[script]), good);
    after.erase(script);
    std::map<std::string, Bytes> expected = before;
    expected.erase(script);
    EXPECT_TRUE(after == expected) << "the play mode wrote in its folder";
}

TEST_F(PlayManual, TheImportedCratePlays)
{
    const std::string folder = dir_.Path("crate");
    const std::string steps = Replaced(blocks_[1], "/tmp/crate", Quote(folder));
    const size_t play = steps.find("tolvex --play");
    ASSERT_NE(play, std::string::npos) << steps;
    Start(steps.substr(0, play) + "exec " + steps.substr(play));
    ASSERT_TRUE(Said("tolvex: loaded in", std::chrono::seconds(30))) << steps << Err();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/crate.mesh"));
    const std::string geometry = OnWindow("tolvex: crate.tss", "getwindowgeometry");
    EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry << Err();
    // The crate's own picture: more than one colour in the window.
    const int left = (kScreenWidth - 800) / 2, top = (kScreenHeight - 600) / 2;
    EXPECT_NE(At(left + 400, top + 300), At(left + 10, top + 10)) << "a window of one colour";
    EXPECT_EQ(Err().find("tolvex: reloaded"), std::string::npos) << "nothing saved, nothing reloaded";

    // "Run kelc import again ...: the window shows the new model at once":
    // its files renamed into place one after another make one reload.
    const size_t import = steps.find("kelc import");
    ASSERT_NE(import, std::string::npos);
    const std::string again = "cd " + Quote(kTop + "/examples/imported_gltf") + " && " + TOLVEX_BIN_DIR + "/" +
                              steps.substr(import, steps.find('\n', import) - import) + " 2>/dev/null";
    ASSERT_EQ(std::system(again.c_str()), 0) << again;
    EXPECT_TRUE(Said("tolvex: reloaded", std::chrono::seconds(2))) << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string err = Err();
    EXPECT_EQ(err.find("tolvex: reloaded"), err.rfind("tolvex: reloaded")) << "once\n" << err;
    EXPECT_NE(OnWindow("tolvex: crate.tss", "windowfocus --sync key Escape"), "");
    EXPECT_EQ(program_.Wait(std::chrono::seconds(5)), 0) << Err();
}

TEST_F(PlayManual, TheUsageItShowsIsTheProgramsOwn)
{
    Start("exec tolvex --play --help >" + Quote(dir_.Path("usage")));
    ASSERT_EQ(program_.Wait(std::chrono::seconds(10)), 0) << Err();
    const std::string usage = AsText(GetFile(dir_.Path("usage")));
    const size_t end = usage.find('\n', usage.find('\n') + 1);
    ASSERT_EQ(usage.rfind("usage: ", 0), 0u) << usage;
    EXPECT_EQ(Collapsed(blocks_[2]), Collapsed(usage.substr(7, end - 7)));
}

TEST_F(PlayManual, TheDemosOwnScenesPlayFromTheirSourcesWithTheLineItGives)
{
    ASSERT_NE(blocks_[3].find("build/bin/tolvex --play"), std::string::npos) << blocks_[3];
    const std::string bin = std::string(TOLVEX_BIN_DIR) + "/";
    // The build's other outputs (the music's sync table) beside its bin folder.
    const std::string built = std::string(TOLVEX_BIN_DIR) + "/../";
    Start(Replaced(Replaced(Replaced(blocks_[3], "build/bin/tolvex --play", "exec build/bin/tolvex --play"),
                            "build/bin/", bin),
                   "build/content/", built + "content/"));
    ASSERT_TRUE(Said("tolvex: loaded in", std::chrono::seconds(30))) << Err();
    const std::string title = "tolvex: tolvex_load.tss, tolvex_a.tss, tolvex_b.tss, tolvex_c.tss, tolvex_d.tss, "
                              "tolvex_e.tss, tolvex_a_ovr.tss, tolvex_b_ovr.tss, tolvex_c_ovr.tss, tolvex_d_ovr.tss, "
                              "tolvex_e_ovr.tss";
    EXPECT_NE(OnWindow(title, "getwindowgeometry").find("Geometry: 800x600"), std::string::npos) << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // At tick 1400 the valley at dusk: not black.
    const auto middle = At(kScreenWidth / 2, kScreenHeight / 2 - 100);
    EXPECT_GT(middle[0] + middle[1] + middle[2], 60) << "nothing drawn";
    EXPECT_NE(OnWindow(title, "windowfocus --sync key Escape"), "");
    EXPECT_EQ(program_.Wait(std::chrono::seconds(5)), 0) << Err();
    // Every script loaded, the music found: nothing but the load is said.
    const std::string err = Err();
    EXPECT_EQ(err.find("tolvex: loaded in"), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

} // namespace
