// Decompiling: the text of any script compiles back to the same bytes, tsbc's
// own scripts come back as plain commands, and files that are not scripts
// are refused with the reason.
#include "script_bytes.h"
#include "tsbc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

using namespace tsbc_test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A scene that uses every kind of command and argument.
const char* const kVariedScene = R"(# The intro scene.
Header workSize=16
CreateScene "intro"
SetSceneStart 0
SetSceneLength 2000
SetSceneAmbient #203040
AddSearchPath '.\intro'
AddObject camera "cam"
SetObjectFloat camera.fov 0.9
SetObjectInt camera.use-target 1
SetObjectString camera.target "ship"
Controller position tcb-vector
Keys position
    0   0 0 0 0 0   0 -10 2
    400 0.5 0 0 0 0 10 -10 2.5
End
AddObject light "sun"
SetObjectInt light.kind spot
SetObjectInt light.diffuse #FFEEDDFF
SetObjectFloat light.spot-cutoff 45
SendObjectMessage register-light
AddObject mesh "ship"
SetObjectString mesh.name "ship"
MoveObject 0 1.5 -2
RotateObject 0.001 0 0 1
SetObjectRotation 1 0 0 0
SetObjectScale 2 2 2
Controller opacity step-float
Keys opacity
    0 1
    100 0.25
End
SendObjectMessage create-controller scale linear-rotation
Descend
AddObject emitter "sparks"
SetObjectString emitter.particle-mesh "spark"
SetObjectInt emitter.interval 5
SetObjectFloat emitter.count 2
Controller emitter.speed linear-float
Keys emitter.speed
    0 0.5
    1000 2
End
DeleteController emitter.speed
Ascend
SendTypeMessage light register-light
BroadcastMessage mark-dirty
SendObjectMessages create-controller
    rotation linear-rotation
    scale step-vector
End
CreateMesh indexed "box"
SelectMesh "box"
SetMeshValue color #FF8000FF
SetMeshData 1 2 3
SendMeshMessage compile
FindMaterial "steel"
LoadMaterial "steel"
SelectScene "intro"
SetSceneEnd 2400
SetObjectX -0
SetObjectY 1e-40
SetObjectZ 0x7FC00001
SetObjectFloat:33 camera.far 100
SendObjectMessage 1000 1 2.5 -7 0xDEADBEEF
raw 8 1 2
raw 15 1
FreeSearchPath '.\intro'
End
)";

Bytes CompileOk(const std::string& text)
{
    tsbc::CompileResult result = tsbc::Compile(text, "t.tss");
    EXPECT_TRUE(result.Ok()) << (result.errors.empty() ? "" : result.errors.front()) << "\n" << text;
    return result.bytes;
}

std::string DecompileOk(const Bytes& bytes)
{
    tsbc::DecompileResult result = tsbc::Decompile(bytes);
    EXPECT_TRUE(result.Ok()) << result.error;
    return result.text;
}

TEST(TsbcRoundTrip, TsbcScriptsComeBackAsPlainCommandsAndTheSameBytes)
{
    const Bytes compiled = CompileOk(kVariedScene);
    const std::string text = DecompileOk(compiled);
    EXPECT_EQ(CompileOk(text), compiled) << text;
    EXPECT_EQ(DecompileOk(CompileOk(text)), text); // stable
    EXPECT_THAT(text, Not(HasSubstr("Layout")));
    EXPECT_THAT(text, HasSubstr("Header workSize=0x00000010\n"));
    EXPECT_THAT(text, HasSubstr("AddSearchPath \".\\\\intro\"\n"));
    EXPECT_THAT(text, HasSubstr("SetObjectString camera.target \"ship\"\n"));
    EXPECT_THAT(text, HasSubstr("SetObjectInt light.kind spot\n"));
    // Opaque colours come back in their short form.
    EXPECT_THAT(text, HasSubstr("SetObjectInt light.diffuse #FFEEDD\n"));
    EXPECT_THAT(text, HasSubstr("Controller position tcb-vector\nKeys position tcb-vector\n"));
    EXPECT_THAT(text, HasSubstr("    400 0.5 0 0 0 0 10 -10 2.5\nEnd\n"));
    EXPECT_THAT(text, HasSubstr("Keys opacity step-float\n    # time value\n    0 1\n    100 0.25\nEnd\n"));
    EXPECT_THAT(text, HasSubstr("DeleteController emitter.speed\n"));
    // A controller larger than its slot stays a raw message, which compiles.
    EXPECT_THAT(text, HasSubstr("SendObjectMessage create-controller scale linear-rotation\n"));
    EXPECT_THAT(text, HasSubstr("SendObjectMessages create-controller\n    rotation linear-rotation\n"));
    EXPECT_THAT(text, HasSubstr("SetObjectFloat:33 camera.far 100\n"));
    EXPECT_THAT(text, HasSubstr("SetObjectZ 0x7FC00001\n"));
    EXPECT_THAT(text, HasSubstr("raw 15 1\n"));
}

struct OddFile {
    std::string name;
    Bytes bytes;
    std::vector<std::string> shows; // parts the text must contain
};

std::vector<OddFile> OddFiles()
{
    const Bytes end = Encode({27, {}});
    std::vector<OddFile> files;

    // Header words nobody reads, work and extra data, code after the data
    // with a gap filled with a pattern, and bytes after both.
    {
        Bytes data = Text("scene");
        Bytes code = Concat({Encode({4, {0}}), end});
        Layout layout{0x12345678, 0xFFFFFFFF, 99, 1000, 0xCAFEBABE, 40, 3, 80, 0xAA};
        files.push_back({"header words and gaps",
                         Assemble(layout, code, data),
                         {"signature=0x12345678", "dataExtra=0x00000063", "Layout codeOffset=40 dataOffset=3",
                          "Fill 0 aaaaaa", "CreateScene @d0"}});
    }
    // Unknown opcodes, known opcodes with the wrong word count, code that
    // goes on after End and ends in the middle of an instruction.
    {
        Bytes data = Text("x");
        Bytes code = Concat({Encode({8, {1, 2}}), Encode({300, {}}), Encode({0xFFFF, {7}}), Encode({4, {}}),
                             Encode({4, {0, 5, 6}}), Encode({21, {0x3F800000, 0}}), end, Encode({9, {2, 0}}),
                             Bytes{0x10, 0x00, 0x02, 0x01}});
        Layout layout;
        layout.dataOffset = static_cast<uint32_t>(code.size());
        layout.bodySize = static_cast<uint32_t>(code.size() + data.size());
        files.push_back({"unknown opcodes and argument counts",
                         Assemble(layout, code, data),
                         {"raw 8 1 2", "raw 300\n", "raw 65535 7", "raw 4\n", "raw 4 @d0 5 6", "rawcode 10000201"}});
    }
    // Overlapping strings: a reference into the middle of another string, a
    // string shared by two commands, and one that runs to the end of data
    // without a NUL.
    {
        Bytes data = Concat({Text("hello world"), Text("cam"), Text("tail", false)});
        Bytes code = Concat(
            {Encode({4, {0}}), Encode({7, {6}}), Encode({9, {2, 12}}), Encode({28, {12}}), Encode({29, {16}}), end});
        Layout layout;
        layout.dataOffset = static_cast<uint32_t>(code.size());
        layout.bodySize = static_cast<uint32_t>(code.size() + data.size());
        files.push_back({"overlapping strings",
                         Assemble(layout, code, data),
                         {"SelectScene @d0+6", "Data @d0 \"hello world\"", "Data @d16 bytes 7461696c"}});
    }
    // References outside the data block and to its very end; unreferenced
    // and unprintable bytes; records of lengths that are not whole words.
    {
        Bytes data = Concat({Words({1, 2, 3}), Words({9}), Text("free"), Bytes{0xFF, 0x01, 0x02, 0, 8, 7}});
        Bytes code = Concat({Encode({12, {1000, 0}}), Encode({12, {2002, 12}}), Encode({4, {1000}}),
                             Encode({12, {1, static_cast<uint32_t>(data.size())}}), Encode({32, {1, 4}}),
                             Encode({32, {2, 21}}), end});
        Layout layout;
        layout.dataOffset = static_cast<uint32_t>(code.size());
        layout.bodySize = static_cast<uint32_t>(code.size() + data.size() + 3);
        layout.filler = 0x5C;
        files.push_back({"records and stray bytes",
                         Assemble(layout, code, data),
                         {"CreateScene @1000", "SendObjectMessage hide @27", "Data @d0 words 1\nData @d4 words 2 3\n",
                          "Data @d12 words 9\nData \"free\"\n", "Data @d21 words 0x000201FF\nData bytes 0807\n"}});
    }
    // One message per record: a proper array, a stride of 0, an array that
    // runs past the data, and the records the interpreter's example uses.
    {
        Bytes data = Concat({Text("pad", false), Words({0, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5})});
        Bytes code = Concat({Encode({0, {3, 3, 8, 2000}}), Encode({0, {2, 3, 0, 1}}), Encode({0, {100, 3, 8, 1}}),
                             Encode({0, {3, 16, 8, 1000}}), end});
        Layout layout;
        layout.dataOffset = static_cast<uint32_t>(code.size());
        layout.bodySize = static_cast<uint32_t>(code.size() + data.size());
        files.push_back(
            {"message arrays", Assemble(layout, code, data), {"SendObjectMessages 3 @d3 8 create-controller"}});
    }
    // Key blocks: one after its controller's creation (a table), one whose
    // count does not fit its data, one for a slot never created.
    {
        Bytes data = Concat(
            {Words({0, 4}), Words({0, 2, 0, 0, 0, 0, 10, 0x3F800000, 0, 0}), Words({0, 50, 1}), Words({7, 1, 0, 0})});
        Bytes code = Concat({Encode({12, {2000, 0}}), Encode({12, {2001, 8}}), Encode({12, {2001, 48}}),
                             Encode({12, {2001, 60}}), end});
        Layout layout;
        layout.codeOffset = static_cast<uint32_t>(data.size());
        layout.bodySize = static_cast<uint32_t>(code.size() + data.size());
        files.push_back({"key blocks",
                         Assemble(layout, code, data),
                         {"Data @d8 words 0", "Data keys linear-vector\n", "    10 1 0 0\nEnd\n",
                          "Data @d48 words 0 50 1", "Data @d60 words 7 1 0 0"}});
    }
    // Code and data sharing bytes, and a file with nothing after its header.
    {
        Bytes code = Concat({Encode({5, {7}}), end});
        Layout layout;
        layout.bodySize = static_cast<uint32_t>(code.size());
        Bytes file = Assemble(layout, code, {});
        file[12] = static_cast<uint8_t>(code.size()); // dataSize: the code's bytes are the data
        files.push_back({"code and data overlap", file, {"Layout codeOffset=0 dataOffset=0"}});
        files.push_back({"header only", Assemble({}, {}, {}), {}});
    }
    // Strings with bytes that need escapes.
    {
        Bytes data = Text("q\"u\\o\tt\x01\xE9");
        Bytes code = Concat({Encode({4, {0}}), end});
        Layout layout;
        layout.dataOffset = static_cast<uint32_t>(code.size());
        layout.bodySize = static_cast<uint32_t>(code.size() + data.size());
        files.push_back({"escapes", Assemble(layout, code, data), {R"(CreateScene "q\"u\\o\tt\x01\xE9")"}});
    }
    return files;
}

TEST(TsbcRoundTrip, HandMadeFilesWithOddLayoutsCompileBackToTheSameBytes)
{
    for (const OddFile& file : OddFiles()) {
        SCOPED_TRACE(file.name);
        const std::string text = DecompileOk(file.bytes);
        EXPECT_EQ(CompileOk(text), file.bytes) << text;
        for (const std::string& part : file.shows) EXPECT_THAT(text, HasSubstr(part));
    }
}

TEST(TsbcRoundTrip, DataNamedOftenIsWrittenOnceWhateverItHolds)
{
    const Bytes end = Encode({27, {}});
    Layout layout;
    {
        // Three scenes named by offsets into 64 bytes without a NUL: no
        // string ends, so they come back as references into raw bytes.
        const Bytes data(64, 'A');
        const Bytes code = Concat({Encode({4, {0}}), Encode({4, {10}}), Encode({4, {63}}), end});
        layout.dataOffset = static_cast<uint32_t>(code.size());
        layout.bodySize = static_cast<uint32_t>(code.size() + data.size());
        const Bytes file = Assemble(layout, code, data);
        const std::string text = DecompileOk(file);
        EXPECT_EQ(CompileOk(text), file) << text;
        EXPECT_THAT(text, HasSubstr("CreateScene @d10\nCreateScene @d63\n"));
    }
    {
        // A record of 300 words named by two messages is written once, under
        // its label, not once inline for each of them.
        Bytes data;
        for (uint32_t i = 0; i < 300; ++i) Put32(data, 1000 + i);
        const Bytes code = Concat({Encode({12, {77, 0}}), Encode({12, {77, 0}}), end});
        layout.dataOffset = static_cast<uint32_t>(code.size());
        layout.bodySize = static_cast<uint32_t>(code.size() + data.size());
        const Bytes file = Assemble(layout, code, data);
        const std::string text = DecompileOk(file);
        EXPECT_EQ(CompileOk(text), file) << text;
        size_t count = 0;
        for (size_t at = text.find("1299"); at != std::string::npos; at = text.find("1299", at + 1)) ++count;
        EXPECT_EQ(count, 1u) << text;
        EXPECT_THAT(text, HasSubstr("SendObjectMessage 77 @d0\n"));
    }
}

TEST(TsbcRoundTrip, RandomFilesWithValidHeadersCompileBackToTheSameBytes)
{
    std::mt19937 random(20240611);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Instructions mostly from the table, with data references into a
        // data block of strings and words.
        Bytes data;
        const uint32_t dataWords = pick(12);
        for (uint32_t i = 0; i < dataWords; ++i) {
            if (pick(3) == 0) {
                Bytes s = Text(std::string(pick(6), static_cast<char>('a' + pick(26))), pick(4) != 0);
                data.insert(data.end(), s.begin(), s.end());
            } else {
                Put32(data, pick(5) == 0 ? static_cast<uint32_t>(random()) : pick(3000));
            }
        }
        Bytes code;
        const uint32_t count = pick(10);
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t opcode = static_cast<uint16_t>(pick(4) == 0 ? pick(70) : pick(41));
            uint32_t words = pick(6);
            Instruction instr{opcode, {}};
            for (uint32_t w = 0; w < words; ++w) {
                instr.words.push_back(pick(2) ? pick(static_cast<uint32_t>(data.size()) + 2)
                                              : static_cast<uint32_t>(random()));
            }
            if (opcode == 12 && words == 2) instr.words[0] = 2000 + pick(3);
            Bytes b = Encode(instr);
            code.insert(code.end(), b.begin(), b.end());
        }
        if (pick(4) == 0 && !code.empty()) code.pop_back();
        Layout layout{static_cast<uint32_t>(random()), pick(3), pick(100), pick(100), pick(2) ? 0u : 5u};
        const uint32_t gap = pick(8);
        if (pick(2)) {
            layout.codeOffset = gap;
            layout.dataOffset = gap + static_cast<uint32_t>(code.size()) + pick(5);
        } else {
            layout.dataOffset = gap;
            layout.codeOffset = gap + static_cast<uint32_t>(data.size()) + pick(5);
        }
        layout.bodySize = std::max<uint32_t>(layout.codeOffset + static_cast<uint32_t>(code.size()),
                                             layout.dataOffset + static_cast<uint32_t>(data.size())) +
                          pick(6);
        layout.filler = static_cast<uint8_t>(pick(2) ? 0 : random());
        const Bytes file = Assemble(layout, code, data);
        const std::string text = DecompileOk(file);
        ASSERT_EQ(CompileOk(text), file) << text;
    }
}

TEST(TsbcRoundTrip, FilesThatAreNotScriptsAreRefusedWithTheReason)
{
    const Bytes good = CompileOk("CreateScene \"a\"");
    struct Bad {
        std::string name;
        Bytes bytes;
        std::string error;
    };
    auto withWord = [&](size_t at, uint32_t value) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    const std::vector<Bad> cases = {
        {"empty", {}, "not a compiled script: 0 bytes, shorter than the 36-byte header"},
        {"short", Bytes(good.begin(), good.begin() + 35), "35 bytes, shorter than the 36-byte header"},
        {"truncated", Bytes(good.begin(), good.end() - 1), "its data (2 bytes at 10) lies outside the file's 11 bytes"},
        {"code too long", withWord(8, 13), "its code (13 bytes at 0) lies outside"},
        {"code offset wraps", withWord(24, 0xFFFFFFFF), "its code (10 bytes at 4294967295) lies outside"},
        {"data offset wraps", withWord(28, 0xFFFFFFFE), "its data (2 bytes at 4294967294) lies outside"},
        {"text", Bytes(40, 'x'), "not a compiled script: its code"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        tsbc::DecompileResult result = tsbc::Decompile(c.bytes);
        EXPECT_FALSE(result.Ok());
        EXPECT_TRUE(result.text.empty());
        EXPECT_THAT(result.error, HasSubstr(c.error));
    }
}

} // namespace
