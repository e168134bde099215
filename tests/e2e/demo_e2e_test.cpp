// The real demo end to end, on the sample archive, in an X server of its
// own (Xvfb, 1024 x 768, so the dialog's default mode fills the screen):
// the dialog answered with Return, the loading scene, the scenes in order
// with their overlay, Space, Escape; and what goes wrong: no archive, a
// missing script, no audio device, no display. Keys go through xdotool,
// pictures come from ImageMagick's import, sound from SDL's disk driver.
#include "sample_archive.h"
#include "temp_dir.h"
#include "x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "embedded_images.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using Pixel = std::array<int, 3>;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The sky colour of each scene, as the sample draws it (kelc's materials).
const Pixel kLoadingSky{0x30, 0x30, 0x38};
const std::vector<Pixel> kSceneSkies = {
    {0xC0, 0x30, 0x30}, {0x30, 0xC0, 0x30}, {0x30, 0x30, 0xC0}, {0xC0, 0xC0, 0x30}, {0xA0, 0x30, 0xC0}};
const Pixel kCyan{0, 255, 255};
// Where the overlay's dot lies: (2.6, 0, 1.7) seen from 6 units above with a
// vertical field of 45 degrees at 4:3 is x = 0.89, y = 0.84 of the picture.
constexpr int kDotX = 914;
constexpr int kDotY = 647;

bool Near(const Pixel& a, const Pixel& b, int tolerance = 12)
{
    for (int c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    }
    return true;
}

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        out_ = dir_.Path("demo");
        ASSERT_FALSE(x_.Display().empty()) << "Xvfb did not start";
    }

    // The sample archive (with music, and ballast of `ballast` segments).
    void MakeArchive(int ballast)
    {
        WriteModule(dir_.Path("music.mod"));
        ASSERT_TRUE(MakeSampleArchive(out_, dir_.Path("music.mod"), ballast));
    }

    // tolvex started in the demo folder; `env` adds to its environment. It
    // runs as a copy in a folder of its own, beside its library only: the
    // build's program would find the demo's own archive beside it.
    void Start(const std::vector<std::string>& env = {"SDL_AUDIODRIVER=disk"})
    {
        std::filesystem::create_directories(out_);
        const std::string program = dir_.Path("bin/tolvex");
        if (!std::filesystem::exists(program)) {
            std::filesystem::create_directories(dir_.Path("bin"));
            for (const char* file : {"tolvex", "librpk.so"}) {
                std::filesystem::copy_file(BuiltTool(file), dir_.Path(std::string("bin/") + file));
            }
        }
        demo_.pid = fork();
        if (demo_.pid == 0) {
            if (chdir(out_.c_str()) != 0) _exit(127);
            setenv("DISPLAY", x_.Display().c_str(), 1);
            setenv("SDL_DISKAUDIOFILE", (out_ + "/audio.raw").c_str(), 1);
            for (const std::string& e : env) {
                const size_t eq = e.find('=');
                if (eq == std::string::npos) {
                    unsetenv(e.c_str());
                } else {
                    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
                }
            }
            const int out = open((out_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open((out_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            execl(program.c_str(), "tolvex", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(demo_.pid, 0);
    }

    // xdotool on our display: focus the window named exactly `title` (waiting
    // until it is shown), then press `key`.
    bool Press(const std::string& title, const std::string& key)
    {
        const std::string xdotool = "DISPLAY=" + x_.Display() + " timeout 20 xdotool ";
        const std::string focus = xdotool + "search --sync --onlyvisible --name " + Quote("^" + title + "$") +
                                  " windowfocus --sync >/dev/null 2>&1";
        // The key goes to the focused window as typed (XTEST), not to the
        // window by name: a key that closes the window must not fail.
        return std::system(focus.c_str()) == 0 &&
               std::system((xdotool + "key " + key + " >/dev/null 2>&1").c_str()) == 0;
    }

    // The X id of the window named exactly `title`, once it is shown; 0 when none.
    unsigned long WindowId(const std::string& title)
    {
        const std::string command = "DISPLAY=" + x_.Display() +
                                    " timeout 20 xdotool search --sync --onlyvisible --name " +
                                    Quote("^" + title + "$") + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return 0;
        unsigned long id = 0;
        if (std::fscanf(pipe, "%lu", &id) != 1) id = 0;
        pclose(pipe);
        return id;
    }

    // The screen, 3 bytes a pixel, rows top first; empty on failure.
    std::vector<uint8_t> Screen() { return x_.Screen(dir_.Path("screen.rgb")); }
    static Pixel At(const std::vector<uint8_t>& screen, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
        return {screen[i], screen[i + 1], screen[i + 2]};
    }
    // Whether the first scene's sky shows within 20 s.
    bool FirstSceneShows()
    {
        const auto giveUp = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < giveUp) {
            const std::vector<uint8_t> screen = Screen();
            if (!screen.empty() && Near(Sky(screen), kSceneSkies[0])) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The sky's colour, from the upper left corner.
    static Pixel Sky(const std::vector<uint8_t>& screen) { return At(screen, 20, 20); }

    std::string Err() const { return AsText(GetFile(out_ + "/stderr")); }
    Bytes Audio() const { return GetFile(out_ + "/audio.raw"); }

    // A one-pattern ProTracker module: a looped square wave held on one
    // channel, so every stretch of the music holds sound.
    static void WriteModule(const std::string& path)
    {
        Bytes mod(20, 0);
        auto put16 = [&](uint16_t v) {
            mod.push_back(static_cast<uint8_t>(v >> 8));
            mod.push_back(static_cast<uint8_t>(v & 0xFF));
        };
        constexpr uint16_t kWords = 32;
        for (int s = 0; s < 31; ++s) {
            mod.insert(mod.end(), 22, 0);
            put16(s == 0 ? kWords : 0);
            mod.push_back(0);               // finetune
            mod.push_back(s == 0 ? 64 : 0); // volume
            put16(0);                       // loop start
            put16(s == 0 ? kWords : 1);     // loop length
        }
        mod.push_back(1);   // song length
        mod.push_back(127); // restart
        mod.insert(mod.end(), 128, 0);
        for (const char c : std::string("M.K.")) mod.push_back(static_cast<uint8_t>(c));
        Bytes pattern(1024, 0);
        constexpr uint16_t kPeriod = 428; // C-2
        pattern[0] = static_cast<uint8_t>(kPeriod >> 8);
        pattern[1] = static_cast<uint8_t>(kPeriod & 0xFF);
        pattern[2] = 0x10; // sample 1
        mod.insert(mod.end(), pattern.begin(), pattern.end());
        for (int i = 0; i < kWords * 2; ++i) mod.push_back(static_cast<uint8_t>(i < kWords ? 100 : -100));
        PutFile(path, mod);
    }

    TempDir dir_;
    XServer x_{kWidth, kHeight};
    std::string out_;
    Child demo_;
};

bool Silent(const Bytes& audio, size_t from, size_t to)
{
    for (size_t i = from; i < to && i < audio.size(); ++i) {
        if (audio[i] != 0) return false;
    }
    return true;
}

TEST_F(DemoTest, PlaysLoadingSceneThenTheScenesInOrderWithOverlaysPausesAndQuits)
{
    MakeArchive(500);
    Start();
    ASSERT_TRUE(Press("tolvex", "Return")) << "no setup dialog";

    // Watch until the last scene shows: the loading scene first, then the
    // scenes' skies in order, each at least once, the overlay's dot on top.
    std::vector<Pixel> seen; // each colour once, in the order first seen
    bool dotSeen = false;
    bool paused = false;
    const auto giveUp = Clock::now() + std::chrono::seconds(40);
    while (Clock::now() < giveUp && (seen.empty() || !Near(seen.back(), kSceneSkies.back()))) {
        const std::vector<uint8_t> screen = Screen();
        ASSERT_FALSE(screen.empty()) << "no screenshot";
        const Pixel sky = Sky(screen);
        if (Near(sky, kLoadingSky) ||
            std::any_of(kSceneSkies.begin(), kSceneSkies.end(), [&](const Pixel& p) { return Near(sky, p); })) {
            if (seen.empty() || !Near(seen.back(), sky)) seen.push_back(sky);
        }
        if (!Near(sky, kLoadingSky) && Near(At(screen, kDotX, kDotY), kCyan, 40)) dotSeen = true;

        // In the second scene: Space freezes picture and sound.
        if (!paused && Near(sky, kSceneSkies[1])) {
            paused = true;
            const size_t soundBefore = Audio().size();
            ASSERT_TRUE(Press("YAT' tolvex", "space"));
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            const std::vector<uint8_t> a = Screen();
            const size_t quietFrom = Audio().size();
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            const std::vector<uint8_t> b = Screen();
            const Bytes audio = Audio();
            EXPECT_EQ(a, b) << "the picture moves while paused";
            EXPECT_GT(audio.size(), quietFrom + 44100) << "the audio output stops while paused";
            EXPECT_TRUE(Silent(audio, quietFrom, audio.size())) << "the music plays on while paused";
            EXPECT_FALSE(Silent(audio, 0, soundBefore)) << "the music never played";
            ASSERT_TRUE(Press("YAT' tolvex", "space"));
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            EXPECT_NE(Screen(), b) << "Space again does not resume";
            EXPECT_FALSE(Silent(Audio(), audio.size(), Audio().size())) << "the music does not resume";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<Pixel> want = {kLoadingSky};
    want.insert(want.end(), kSceneSkies.begin(), kSceneSkies.end());
    ASSERT_EQ(seen.size(), want.size()) << "scenes seen out of order or missed";
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(Near(seen[i], want[i])) << "scene " << i;
    EXPECT_TRUE(dotSeen) << "no overlay over the scenes";
    EXPECT_TRUE(paused);

    const auto escape = Clock::now();
    ASSERT_TRUE(Press("YAT' tolvex", "Escape"));
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(2)), 0) << "Escape did not end the demo with status 0 within 2 s";
    EXPECT_LT(Clock::now() - escape, std::chrono::seconds(2));
}

// Windows may go away while they are asked about (the dialog does): such
// an error only means "not this one".
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Whether a mapped top-level window named exactly `title` is on `display`.
bool TopLevelShown(Display* display, const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            XWindowAttributes attributes;
            shown = title == name && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable;
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return shown;
}

// The Escape is typed while the demo is held (SIGSTOP) the moment its render
// window shows, before the loading loop has run a frame; it waits in the
// demo's queue until SIGCONT. The load takes far longer than that moment
// (ten ballast meshes of 600 segments), so the quit is met while the loader
// runs, however busy the machine is: typed only once the window shows, it
// could otherwise come after the load had ended, when the music rightly
// plays.
TEST_F(DemoTest, EscapeDuringThreadedLoadingEndsAtOnceWithoutMusic)
{
    MakeArchive(600);
    Start();
    ASSERT_TRUE(Press("tolvex", "Return"));
    Display* display = XOpenDisplay(x_.Display().c_str());
    ASSERT_NE(display, nullptr);
    const auto previousHandler = XSetErrorHandler(IgnoreXError);
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    bool shown = false;
    while (!shown && Clock::now() < giveUp) {
        shown = TopLevelShown(display, "YAT' tolvex");
        if (shown) {
            ASSERT_EQ(kill(demo_.pid, SIGSTOP), 0);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
    ASSERT_TRUE(shown) << "no render window";
    const bool typed = Press("YAT' tolvex", "Escape");
    const std::vector<uint8_t> held = Screen();
    ASSERT_EQ(kill(demo_.pid, SIGCONT), 0);
    ASSERT_TRUE(typed);
    ASSERT_FALSE(held.empty());
    ASSERT_FALSE(std::any_of(kSceneSkies.begin(), kSceneSkies.end(), [&](const Pixel& p) {
        return Near(Sky(held), p);
    })) << "held after the load had ended";

    const auto resumed = Clock::now();
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(2)), 0);
    EXPECT_LT(Clock::now() - resumed, std::chrono::seconds(2));
    const Bytes audio = Audio();
    EXPECT_TRUE(Silent(audio, 0, audio.size())) << "music started after a quit during loading";
}

// _NET_WM_ICON of the render window, read back from the X server: width,
// height, then one ARGB value a pixel, which must be the program's icon.
TEST_F(DemoTest, TheRenderWindowCarriesTheProgramsIcon)
{
    MakeArchive(4);
    Start();
    ASSERT_TRUE(Press("tolvex", "Return"));
    const unsigned long window = WindowId("YAT' tolvex");
    ASSERT_NE(window, 0u) << "no render window";

    Display* display = XOpenDisplay(x_.Display().c_str());
    ASSERT_NE(display, nullptr);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                                       XA_CARDINAL, &type, &format, &count, &after, &data);
    std::vector<unsigned long> values;
    if (got == Success && data != nullptr) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data); // format 32 comes as longs
        for (unsigned long i = 0; i < count; ++i) values.push_back(longs[i] & 0xFFFFFFFFul);
        XFree(data);
    }
    XCloseDisplay(display);

    const EmbeddedImage* icon = FindEmbeddedImage(kIconProgram);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(values.size(), 2u + static_cast<size_t>(icon->width * icon->height)) << "no icon on the window";
    EXPECT_EQ(values[0], static_cast<unsigned long>(icon->width));
    EXPECT_EQ(values[1], static_cast<unsigned long>(icon->height));
    size_t differing = 0;
    for (size_t i = 0; i < static_cast<size_t>(icon->width * icon->height); ++i) {
        const uint8_t* p = icon->rgba + i * 4;
        const unsigned long argb = static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
                                   static_cast<unsigned long>(p[1]) << 8 | p[2];
        if (values[2 + i] != argb) ++differing;
    }
    EXPECT_EQ(differing, 0u) << "pixels unlike the program's icon";

    ASSERT_TRUE(Press("YAT' tolvex", "Escape"));
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(5)), 0);
}

TEST_F(DemoTest, WithoutAnAudioDeviceTheDemoPlaysSilently)
{
    MakeArchive(4);
    Start({"SDL_AUDIODRIVER=no-such-driver"});
    ASSERT_TRUE(Press("tolvex", "Return"));
    EXPECT_TRUE(FirstSceneShows()) << "the first scene never showed";
    ASSERT_TRUE(Press("YAT' tolvex", "Escape"));
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(2)), 0);
}

// Music that is missing or that no decoder takes: the demo plays without
// sound and says why in one line.
TEST_F(DemoTest, MissingOrUndecodableMusicIsSaidInOneLine)
{
    const struct {
        const char* what;
        const char* music; // bytes of the music entry; null: no entry
        const char* line;
    } cases[] = {
        {"no music", nullptr, "tolvex: no music \".\\z_Velmar.it\" found: the sound is silent\n"},
        {"noise as music", "not a module at all, only words",
         "tolvex: the music \".\\z_Velmar.it\" cannot be decoded: the sound is silent\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_);
        std::string music;
        if (c.music != nullptr) {
            music = dir_.Path("noise.it");
            PutFile(music, Bytes(c.music, c.music + std::strlen(c.music)));
        }
        ASSERT_TRUE(MakeSampleArchive(out_, music, 4));
        // The disk driver speaks on standard error; this one keeps quiet.
        Start({"SDL_AUDIODRIVER=dummy"});
        ASSERT_TRUE(Press("tolvex", "Return"));
        EXPECT_TRUE(FirstSceneShows()) << "the first scene never showed";
        ASSERT_TRUE(Press("YAT' tolvex", "Escape"));
        EXPECT_EQ(demo_.Wait(std::chrono::seconds(5)), 0);
        EXPECT_EQ(Err(), c.line);
    }
}

TEST_F(DemoTest, AMissingArchiveOrScriptIsReportedInABoxAndEndsWithStatusOne)
{
    const std::string archive = out_ + "/tolvex.rpk";
    const struct {
        const char* what;
        const char* removed; // "" : no archive at all, unless cut
        bool cut;            // the archive's last 100 bytes cut off
        std::string message;
    } cases[] = {
        {"no archive", "", false, "Error opening script file .\\tolvex_load.TSB"},
        {"no fourth script", "tolvex_d.TSB", false, "Error opening script file .\\tolvex_d.TSB"},
        {"archive cut", "", true, "The archive \"" + archive + "\" is damaged: 1 of "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(out_);
        std::filesystem::create_directories(out_);
        if (*c.removed != '\0' || c.cut) MakeArchive(4);
        if (*c.removed != '\0') {
            ASSERT_TRUE(RemoveFromSampleArchive(out_, c.removed));
        }
        if (c.cut) std::filesystem::resize_file(archive, std::filesystem::file_size(archive) - 100);
        Start();
        ASSERT_TRUE(Press("tolvex", "Return"));
        EXPECT_TRUE(Press("Error", "Return")) << "no message box";
        EXPECT_EQ(demo_.Wait(std::chrono::seconds(5)), 1);
        EXPECT_NE(Err().find(c.message), std::string::npos) << Err();
        if (*c.removed == '\0' && !c.cut) {
            EXPECT_NE(Err().find("no tolvex.rpk"), std::string::npos) << Err();
        }
    }
}

// A display number that no X server here answers.
std::string UnreachableDisplay()
{
    int n = 9000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    return ":" + std::to_string(n);
}

TEST_F(DemoTest, WithoutADisplayItSaysSoInOneLine)
{
    const struct {
        const char* what;
        std::vector<std::string> env;
    } cases[] = {
        {"none named", {"DISPLAY", "WAYLAND_DISPLAY"}},
        {"an X display that cannot be reached", {"DISPLAY=" + UnreachableDisplay(), "WAYLAND_DISPLAY"}},
        {"only a Wayland display named", {"DISPLAY", "WAYLAND_DISPLAY=wayland-0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.env);
        EXPECT_EQ(demo_.Wait(std::chrono::seconds(5)), 1);
        const std::string err = Err();
        EXPECT_NE(err.find("no display"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// SIGINT and SIGTERM while the setup dialog waits: a quit like any other,
// in order and with status 0.
TEST_F(DemoTest, ASignalWhileTheDialogIsOpenQuitsInOrder)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Start();
        ASSERT_NE(WindowId("tolvex"), 0u) << "no setup dialog";
        ASSERT_EQ(kill(demo_.pid, signal), 0);
        EXPECT_EQ(demo_.Wait(std::chrono::seconds(5)), 0);
        EXPECT_EQ(Err(), "");
    }
}

// The dialog leaves no FLTK preferences behind, in the user's home or, when
// the tests run as root, in /etc.
TEST_F(DemoTest, TheDialogWritesNoPreferencesFiles)
{
    const std::string home = dir_.Path("home");
    std::filesystem::create_directories(home);
    const std::filesystem::path system = "/etc/fltk/fltk.org/fltk.prefs";
    std::error_code error;
    const auto systemBefore = std::filesystem::last_write_time(system, error);
    const bool systemThere = !error;

    Start({"SDL_AUDIODRIVER=disk", "HOME=" + home});
    ASSERT_TRUE(Press("tolvex", "Escape"));
    EXPECT_EQ(demo_.Wait(std::chrono::seconds(5)), 0);
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        written.push_back(entry.path().string());
    }
    EXPECT_EQ(written, std::vector<std::string>{}) << "written in the home folder";
    if (systemThere) {
        EXPECT_EQ(std::filesystem::last_write_time(system), systemBefore) << system << " written";
    }
}

} // namespace
