// tolvex-capture --video and --wav as a user runs them, on the sample
// content (five scenes of two seconds, a turning box on a coloured sky)
// with a tiny module as its music: a square tone for one pattern of 7.68 s,
// ramped down at its end, then the module ends.
#include "music_fixtures.h"
#include "sample_archive.h"
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string kCapture = BuiltTool("tolvex-capture");
constexpr int64_t kRate = 48000;

class VideoCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        content = new TempDir;
        const std::string module = content->Write("tiny.mod", TinyModule());
        ASSERT_TRUE(MakeSampleArchive(content->Path("with_music"), module, 4));
        ASSERT_TRUE(MakeSampleArchive(content->Path("silent"), "", 4));
    }
    static void TearDownTestSuite()
    {
        delete content;
        content = nullptr;
    }
    static std::string Demo(const char* which) { return "--dir " + Quote(content->Path(which)) + " "; }

    ToolRun Capture(const std::string& arguments) const { return RunTool(dir, kCapture, arguments); }
    std::string Out(const std::string& name) const { return Quote(dir.Path(name)); }
    // What is in the test's folder besides the tool's standard output and error.
    // tolvex-capture making the video of the whole demo as `video` in the
    // test's folder (with `extra` arguments), in the background, its output
    // in "stderr"; its pid once ffmpeg writes the temporary, -1 when that
    // does not happen within 30 s.
    pid_t StartEncoding(const std::string& video, const std::vector<std::string>& extra = {}) const
    {
        std::vector<std::string> args = {kCapture,  "--dir",        content->Path("with_music"), "--size", "640x480",
                                         "--video", dir.Path(video)};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string err = dir.Path("stderr");
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            dup2(fd, 1);
            execv(kCapture.c_str(), argv.data());
            _exit(127);
        }
        if (child < 0) return -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& name : Files()) {
                if (name.find(video + ".tmp-") == 0 && fs::file_size(dir.Root() / name) > 0) return child;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Root())) {
            const std::string name = entry.path().filename().string();
            if (name != "stdout" && name != "stderr") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static TempDir* content;
    TempDir dir;
};

TempDir* VideoCaptureTest::content = nullptr;

// ffprobe's fields of each stream, by codec type ("video", "audio").
std::map<std::string, std::map<std::string, std::string>> Probe(const TempDir& dir, const std::string& file)
{
    const ToolRun run = RunTool(
        dir, "ffprobe",
        "-v error -count_frames -show_entries stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,"
        "channels,duration,nb_read_frames -of compact=nk=0:p=0 " +
            Quote(file));
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::map<std::string, std::string>> streams;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::map<std::string, std::string> fields;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '|');) {
            const size_t eq = part.find('=');
            if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
        }
        streams[fields["codec_type"]] = fields;
    }
    return streams;
}

struct Rgb {
    int width = 0, height = 0;
    Bytes pixels;
};

// An image as raw RGB through ffmpeg: a PNG still, or frame `frame` of a video.
Rgb Decode(const TempDir& dir, const std::string& file, int width, int height, int frame = -1)
{
    const std::string raw = dir.Path("decoded.rgb");
    const std::string select = frame < 0 ? "" : " -vf 'select=eq(n\\," + std::to_string(frame) + ")' -vframes 1";
    const ToolRun run = RunTool(dir, "ffmpeg",
                                "-v error -y -i " + Quote(file) + select + " -f rawvideo -pix_fmt rgb24 " + Quote(raw));
    EXPECT_EQ(run.status, 0) << run.err;
    Rgb image{width, height, GetFile(raw)};
    EXPECT_EQ(image.pixels.size(), size_t(width) * height * 3) << file << " frame " << frame;
    return image;
}

// The golden images' tolerance (a channel may differ by 8 in at most 0.5 %
// of the pixels), taken at the colour resolution that H.264's 4:2:0 keeps:
// each `block` x `block` square averaged (2 by default). At full resolution
// every sharp colour edge differs by the subsampling alone; a picture full
// of fine edges (the demo's own) needs 4, as the encoder's rounding spreads
// about its edges too.
bool MatchesStill(const Rgb& frame, const Rgb& still, std::string* why, int block = 2)
{
    if (frame.pixels.size() != still.pixels.size() || frame.pixels.empty()) {
        *why = "sizes differ";
        return false;
    }
    const int w = frame.width / block, h = frame.height / block;
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                int a = 0, b = 0;
                for (int dy = 0; dy < block; ++dy) {
                    for (int dx = 0; dx < block; ++dx) {
                        const size_t at = (size_t(block * y + dy) * frame.width + (block * x + dx)) * 3 + c;
                        a += frame.pixels[at];
                        b += still.pixels[at];
                    }
                }
                worst = std::max(worst, std::abs(a - b) / (block * block));
            }
            differing += worst > 8;
        }
    }
    *why = std::to_string(differing) + " of " + std::to_string(w * h) + " pixels differ";
    return differing <= w * h / 200;
}

// The 16-bit stereo samples of a WAV file the tool wrote, after checking
// its head.
std::vector<int16_t> WavSamples(const std::string& path)
{
    const Bytes bytes = GetFile(path);
    std::vector<int16_t> samples;
    if (bytes.size() < 44) {
        ADD_FAILURE() << path << " holds " << bytes.size() << " bytes";
        return samples;
    }
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return unsigned(bytes[at]) | unsigned(bytes[at + 1]) << 8; };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1u);     // PCM
    EXPECT_EQ(u16(22), 2u);     // stereo
    EXPECT_EQ(u32(24), 48000u); // frames a second
    EXPECT_EQ(u16(34), 16u);    // bits
    EXPECT_EQ(u32(40), bytes.size() - 44);
    EXPECT_EQ(u32(4), bytes.size() - 8);
    samples.resize((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// The mean absolute sample over [from, to) seconds.
double Loudness(const std::vector<int16_t>& samples, double from, double to)
{
    const auto begin = size_t(from * kRate) * 2, end = std::min(samples.size(), size_t(to * kRate) * 2);
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += std::abs(samples[i]);
    return end > begin ? sum / double(end - begin) : 0;
}

TEST_F(VideoCaptureTest, AClipHasH264AndAacOfItsLengthAndItsFramesAreTheStillsOfTheirTicks)
{
    // Frames at 360, 364, ...: frame 5 is tick 380 (scene a), frame 15 is
    // tick 420 (scene b). 960 x 720 keeps the share of edge pixels small.
    const ToolRun run = Capture(Demo("with_music") + "--size 960x720 --from 360 --to 440 --video " + Out("clip.mp4") +
                                " --wav " + Out("clip.wav"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("wrote " + dir.Path("clip.mp4") + " and " + dir.Path("clip.wav") + ": 20 frames, 0.40 s"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("frame 20 of 20 (100 %)"), std::string::npos) << run.err;
    EXPECT_EQ(Files(), (std::vector<std::string>{"clip.mp4", "clip.wav"}));

    auto streams = Probe(dir, dir.Path("clip.mp4"));
    EXPECT_EQ(streams["video"]["codec_name"], "h264");
    EXPECT_EQ(streams["video"]["width"], "960");
    EXPECT_EQ(streams["video"]["height"], "720");
    EXPECT_EQ(streams["video"]["r_frame_rate"], "50/1");
    EXPECT_EQ(streams["video"]["nb_read_frames"], "20");
    EXPECT_EQ(streams["audio"]["codec_name"], "aac");
    EXPECT_EQ(streams["audio"]["sample_rate"], "48000");
    EXPECT_EQ(streams["audio"]["channels"], "2");
    EXPECT_NEAR(std::atof(streams["audio"]["duration"].c_str()), 0.4, 0.03);
    EXPECT_EQ(WavSamples(dir.Path("clip.wav")).size(), size_t(0.4 * kRate) * 2);

    const ToolRun stills = Capture(Demo("with_music") + "--size 960x720 --at 380 --at 384 --at 420 --at 424 --out " +
                                   Out("stills"));
    ASSERT_EQ(stills.status, 0) << stills.err;
    struct Case {
        int frame;
        int tick;
        bool same;
    };
    // A still one frame off is told apart: the box has turned.
    const Case cases[] = {{5, 380, true}, {5, 384, false}, {15, 420, true}, {15, 424, false}, {15, 380, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame) + ", tick " + std::to_string(c.tick));
        const Rgb frame = Decode(dir, dir.Path("clip.mp4"), 960, 720, c.frame);
        const Rgb still = Decode(dir, dir.Path("stills/tick-" + std::to_string(c.tick) + ".png"), 960, 720);
        std::string why;
        EXPECT_EQ(MatchesStill(frame, still, &why), c.same) << why;
    }
}

// The demo's own archive, a short clip in its knot scene: H.264 and AAC of
// the clip's length, and the frame at tick 9000 is the still of that tick.
TEST_F(VideoCaptureTest, TheDemosClipMatchesItsStill)
{
    const std::string demo = "--dir " + Quote(TOLVEX_BIN_DIR) + " --size 640x480 ";
    const ToolRun run = Capture(demo + "--from 8980 --to 9040 --video " + Out("demo.mp4"));
    ASSERT_EQ(run.status, 0) << run.err;
    auto streams = Probe(dir, dir.Path("demo.mp4"));
    EXPECT_EQ(streams["video"]["codec_name"], "h264");
    EXPECT_EQ(streams["video"]["nb_read_frames"], "15");
    EXPECT_EQ(streams["audio"]["codec_name"], "aac");
    EXPECT_NEAR(std::atof(streams["audio"]["duration"].c_str()), 0.3, 0.03);

    const ToolRun stills = Capture(demo + "--at 9000 --at 9300 --out " + Out("stills"));
    ASSERT_EQ(stills.status, 0) << stills.err;
    // Frame 5 lies at tick 8980 + 5 x 4; a still 1.5 s later is told apart.
    const Rgb frame = Decode(dir, dir.Path("demo.mp4"), 640, 480, 5);
    std::string why;
    EXPECT_TRUE(MatchesStill(frame, Decode(dir, dir.Path("stills/tick-9000.png"), 640, 480), &why, 4)) << why;
    EXPECT_FALSE(MatchesStill(frame, Decode(dir, dir.Path("stills/tick-9300.png"), 640, 480), &why, 4));
}

TEST_F(VideoCaptureTest, TheSoundIsTheMusicFromTheClipsOwnStart)
{
    const ToolRun whole = Capture(Demo("with_music") + "--to 1700 --wav " + Out("whole.wav"));
    ASSERT_EQ(whole.status, 0) << whole.err;
    const ToolRun late = Capture(Demo("with_music") + "--from 1401 --to 1700 --wav " + Out("late.wav") +
                                 " --size 160x120 --video " + Out("late.mp4"));
    ASSERT_EQ(late.status, 0) << late.err;
    const std::vector<int16_t> all = WavSamples(dir.Path("whole.wav"));
    const std::vector<int16_t> tail = WavSamples(dir.Path("late.wav"));
    ASSERT_EQ(all.size(), size_t(1700 * 240 * 2));
    ASSERT_EQ(tail.size(), size_t(299 * 240 * 2));
    // The module sounds for its one pattern, then is silent.
    EXPECT_GT(Loudness(all, 0, 7.6), 1000);
    EXPECT_EQ(Loudness(all, 7.8, 8.5), 0);
    // A clip from tick 1401 is the whole run's sound from sample 240 * 1401 on, to the sample.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), all.begin() + 1401 * 240 * 2));

    // The video's sound, decoded from its AAC: the tone ends where it ends
    // in the whole run, that many seconds after tick 1401.
    size_t last = all.size();
    while (last > 0 && std::abs(all[last - 1]) < 1000) --last;
    const double end = double(last / 2) / kRate - 1401.0 / 200;
    const std::string raw = dir.Path("late.s16");
    const ToolRun decode = RunTool(dir, "ffmpeg",
                                   "-v error -y -i " + Out("late.mp4") + " -f s16le -ac 2 -ar 48000 " + Quote(raw));
    ASSERT_EQ(decode.status, 0) << decode.err;
    const Bytes pcm = GetFile(raw);
    std::vector<int16_t> video(pcm.size() / 2);
    std::memcpy(video.data(), pcm.data(), video.size() * 2);
    EXPECT_GT(Loudness(video, end - 0.1, end - 0.02), 1000);
    EXPECT_LT(Loudness(video, end + 0.02, end + 0.1), 50);
}

TEST_F(VideoCaptureTest, FramesAtTheRateAndSizeAsked)
{
    struct Case {
        const char* options;
        const char* rate;
        const char* frames;
        const char* width;
        const char* height;
    };
    const Case cases[] = {
        // 100 ticks at 60000/1001: 29.97 frames, so 30, each at its own rounded-down tick.
        {"--fps 60000/1001 --to 100 --size 160x120", "60000/1001", "30", "160", "120"},
        {"--fps 24 --from 10 --to 60 --size 160x120", "24/1", "6", "160", "120"},
        // Larger than the screen of the display: the render target holds it.
        {"--to 12 --size 2000x1600", "50/1", "3", "2000", "1600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const ToolRun run = Capture(Demo("with_music") + c.options + " --video " + Out("rate.mp4"));
        ASSERT_EQ(run.status, 0) << run.err;
        auto streams = Probe(dir, dir.Path("rate.mp4"));
        EXPECT_EQ(streams["video"]["r_frame_rate"], c.rate);
        EXPECT_EQ(streams["video"]["nb_read_frames"], c.frames);
        EXPECT_EQ(streams["video"]["width"], c.width);
        EXPECT_EQ(streams["video"]["height"], c.height);
    }
}

TEST_F(VideoCaptureTest, WithoutMusicTheSoundIsSilentAndSaysSo)
{
    const ToolRun run = Capture(Demo("silent") + "--to 100 --size 160x120 --video " + Out("quiet.mp4") + " --wav " +
                                Out("quiet.wav"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("tolvex-capture: no music \".\\z_Velmar.it\" found: the sound is silent\n"),
              std::string::npos)
        << run.err;
    const std::vector<int16_t> samples = WavSamples(dir.Path("quiet.wav"));
    EXPECT_EQ(samples.size(), size_t(100 * 240 * 2));
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));
    auto streams = Probe(dir, dir.Path("quiet.mp4"));
    EXPECT_EQ(streams["audio"]["codec_name"], "aac");
    EXPECT_NEAR(std::atof(streams["audio"]["duration"].c_str()), 0.5, 0.03);
}

TEST_F(VideoCaptureTest, WithoutAWorkingFfmpegNothingIsWritten)
{
    // A stand-in that takes nothing and fails, as an ffmpeg without libx264 would.
    const std::string fakes = dir.Path("fake");
    fs::create_directories(fakes);
    PutFile(fakes + "/ffmpeg", "#!/bin/sh\necho 'no encoder here' >&2\nexit 3\n");
    fs::permissions(fakes + "/ffmpeg", fs::perms(0755));
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"/nonexistent",
         "tolvex-capture: ffmpeg is not on the PATH: --video needs it (on Debian: apt-get install ffmpeg)\n"},
        {fakes, "no encoder here\ntolvex-capture: ffmpeg failed (exit status 3)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ToolRun run = RunTool(dir, "env",
                                    "PATH=" + Quote(c.path) + " " + Quote(kCapture) + " " + Demo("with_music") +
                                        "--to 40 --size 160x120 --video " + Out("none.mp4"));
        EXPECT_EQ(run.status, 1);
        // (The GL driver may have spoken before.)
        EXPECT_TRUE(run.err.ends_with(c.message)) << run.err;
        EXPECT_EQ(Files(), (std::vector<std::string>{"fake"}));
    }
}

TEST_F(VideoCaptureTest, AStopSignalLeavesNeitherOutputNorTemporary)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        PutFile(dir.Path("old.mp4"), "the old video");
        const pid_t child = StartEncoding("old.mp4", {"--wav", dir.Path("new.wav")});
        ASSERT_GT(child, 0);
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << ": "
                                         << AsText(GetFile(dir.Path("stderr")));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_NE(AsText(GetFile(dir.Path("stderr")))
                      .find(std::string("stopped by ") + strsignal(signal) + ": nothing written"),
                  std::string::npos);
        EXPECT_EQ(Files(), (std::vector<std::string>{"old.mp4"}));
        EXPECT_EQ(AsText(GetFile(dir.Path("old.mp4"))), "the old video");
    }
}

// The processes whose command line names `text`.
std::vector<pid_t> ProcessesNaming(const std::string& text)
{
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // Read by hand: a process may end while it is read (ESRCH), which
        // the stream reader would throw for.
        std::string line;
        const int fd = open((entry.path().string() + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buffer[4096];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0) line.append(buffer, static_cast<size_t>(got));
        close(fd);
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) != std::string::npos) found.push_back(std::stoi(pid));
    }
    return found;
}

TEST_F(VideoCaptureTest, AToolKilledOutrightTakesItsFfmpegAlongAndTheNextRunClearsItsTemporary)
{
    const pid_t child = StartEncoding("killed.mp4");
    ASSERT_GT(child, 0);
    const std::string temporaries = dir.Path("killed.mp4.tmp-");
    ASSERT_FALSE(ProcessesNaming(temporaries).empty()) << "no ffmpeg writes " << temporaries;
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The kernel ends ffmpeg as its parent goes; a moment for it to be reaped.
    for (int i = 0; i < 100 && !ProcessesNaming(temporaries).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ProcessesNaming(temporaries).empty()) << "ffmpeg runs on after its tool was killed";
    // Killed with it, not left to finish the file on its own (an ffmpeg
    // that meets the end of its input writes the index, "moov").
    for (const std::string& name : Files()) {
        if (name.find("killed.mp4.tmp-") == 0) {
            EXPECT_EQ(AsText(GetFile(dir.Path(name))).find("moov"), std::string::npos) << "ffmpeg finished " << name;
        }
    }

    // What the killed run left goes with the next run writing the same file;
    // another file's temporary stays.
    PutFile(dir.Path("other.mp4.tmp-AbC123"), "another output's");
    const ToolRun next = Capture(Demo("with_music") + "--to 40 --size 160x120 --video " + Out("killed.mp4"));
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(Files(), (std::vector<std::string>{"killed.mp4", "other.mp4.tmp-AbC123"}));
}

TEST_F(VideoCaptureTest, OutputsFollowLinksAndNeverReplaceAnInput)
{
    fs::create_directories(dir.Root() / "videos");
    fs::create_symlink("videos/real.mp4", dir.Root() / "link.mp4");
    const ToolRun linked = Capture(Demo("with_music") + "--to 20 --size 160x120 --video " + Out("link.mp4"));
    ASSERT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(dir.Root() / "link.mp4"));
    EXPECT_EQ(Probe(dir, dir.Path("videos/real.mp4"))["video"]["codec_name"], "h264");

    // A device is written in place, as a stream.
    const ToolRun device = Capture(Demo("with_music") + "--to 20 --size 160x120 --video /dev/null --wav /dev/null");
    EXPECT_EQ(device.status, 1);
    EXPECT_NE(device.err.find("--video and --wav name the same file"), std::string::npos) << device.err;
    const ToolRun null = Capture(Demo("with_music") + "--to 20 --size 160x120 --video /dev/null");
    EXPECT_EQ(null.status, 0) << null.err;

    const std::string archive = content->Path("with_music/tolvex.rpk");
    const Bytes before = GetFile(archive);
    for (const char* option : {"--video", "--wav"}) {
        SCOPED_TRACE(option);
        const ToolRun over = Capture(Demo("with_music") + "--to 20 --size 160x120 " + option + " " + Quote(archive));
        EXPECT_EQ(over.status, 1);
        EXPECT_NE(over.err.find("refusing to write"), std::string::npos) << over.err;
        EXPECT_EQ(GetFile(archive), before);
    }
}

} // namespace
