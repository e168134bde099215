// The text form compiled: each command's instruction and data, names against
// numbers, key tables, literals, and the errors a scene maker sees.
#include "script_bytes.h"
#include "tsbc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>

using namespace tsbc_test;
using ::testing::HasSubstr;

namespace {

// Script words are plain 32-bit integers, so the tables below give a float as its bit pattern:
// F(1.5f) is 0x3FC00000. Comparing bits keeps 0 and -0 apart and lets NaNs be compared. Positive
// zero has the bits 0, which is why rows write a bare 0 for a float argument of zero.
constexpr uint32_t F(float v)
{
    return std::bit_cast<uint32_t>(v);
}

// Compiles under the fixed name t.tss and parses the bytes into header words, instructions and
// data. A failed compile is recorded with the source and its first error, and an empty Script
// comes back. EXPECT is used because gtest's ASSERT macros return without a value and so only work
// in void functions.
Script CompileOk(const std::string& text)
{
    tsbc::CompileResult result = tsbc::Compile(text, "t.tss");
    EXPECT_TRUE(result.Ok()) << text << "\n" << (result.errors.empty() ? "" : result.errors.front());
    if (!result.Ok()) return {};
    return Parse(result.bytes);
}

// The line is compiled as a whole script, so data is the complete data block and the first string
// or record lies at offset 0. That is why the offset word in expected is mostly 0.
struct CommandCase {
    std::string line;
    Instruction expected;
    Bytes data;
};

TEST(TsbcCompile, EveryCommandGivesItsInstructionAndData)
{
    // Opcode 27 without words is End. None of the lines below writes it, so the compiler has to
    // add it after each one.
    const Instruction kEnd{27, {}};
    // Colours are packed with red in the lowest byte: #0080FF becomes 0x00FF8000. Six digits leave
    // the top byte 0 for the scene's ambient colour, but object and mesh colours get FF there, so
    // #FF8000 becomes 0xFF0080FF. Controller and DeleteController are shorthands for object
    // messages 2000 and 2002: "Controller opacity linear-float" gives opcode 12 with message 2000
    // and the record 3 3, slot then type. A suffix such as :33 picks another opcode for the same
    // command, and raw takes an opcode with whatever words follow, unchecked by count.
    const std::vector<CommandCase> cases = {
        {"CreateScene \"intro\"", {4, {0}}, Text("intro")},
        {"SelectScene \"a\"", {7, {0}}, Text("a")},
        {"SetSceneStart 1200", {5, {1200}}, {}},
        {"SetSceneEnd -5", {6, {0xFFFFFFFB}}, {}},
        {"SetSceneLength 400", {37, {400}}, {}},
        {"SetSceneAmbient #0080FF", {38, {0x00FF8000}}, {}},
        {"SetSceneAmbient 0,128,255", {38, {0x00FF8000}}, {}},
        {"AddObject camera \"cam\"", {9, {2, 0}}, Text("cam")},
        {"Descend", {10, {}}, {}},
        {"DescendObject", {10, {}}, {}},
        {"Ascend", {11, {}}, {}},
        {"SendObjectMessage hide", {12, {1, 0}}, {}},
        {"SendObjectMessage 1000 1 -2 1.5", {12, {1000, 0}}, Words({1, 0xFFFFFFFE, F(1.5f)})},
        {"SendTypeMessage light register-light", {13, {1, 5, 0}}, {}},
        {"BroadcastMessage mark-dirty", {14, {3, 0}}, {}},
        {"SetObjectInt object.color #FF000080", {15, {0, 0x800000FF}}, {}},
        {"SetObjectInt light.kind spot", {15, {2000, 2}}, {}},
        {"SetObjectInt emitter.interval 5", {15, {1002, 5}}, {}},
        {"SetObjectFloat camera.fov 0.9", {16, {3000, F(0.9f)}}, {}},
        {"SetObjectFloat:33 camera.fov 0.9", {33, {3000, F(0.9f)}}, {}},
        {"SetObjectString mesh.name \"ship\"", {17, {4000, 0}}, Text("ship")},
        {"SetObjectX 1.5", {21, {F(1.5f)}}, {}},
        {"SetObjectY -2", {22, {F(-2.0f)}}, {}},
        {"SetObjectZ 0x3F800001", {23, {0x3F800001}}, {}},
        {"SetObjectRotation 1 0 0 0", {24, {F(1), 0, 0, 0}}, {}},
        {"MoveObject 16 0 1e-3", {25, {F(16), 0, F(1e-3f)}}, {}},
        {"SetObjectScale 1 2 3", {26, {F(1), F(2), F(3)}}, {}},
        {"FindMaterial \"m\"", {28, {0}}, Text("m")},
        {"LoadMaterial \"m\"", {29, {0}}, Text("m")},
        {"CreateMesh indexed \"box\"", {30, {1, 0}}, Text("box")},
        {"SelectMesh \"box\"", {31, {0}}, Text("box")},
        {"SetMeshData 7 1 2", {32, {7, 0}}, Words({1, 2})},
        {"SetMeshValue material 3", {34, {4, 3}}, {}},
        {"SetMeshValue color #FFFFFF", {34, {0, 0xFFFFFFFF}}, {}},
        {"SetObjectInt object.color #FF8000", {15, {0, 0xFF0080FF}}, {}},
        {"SetObjectInt object.color #FF800040", {15, {0, 0x400080FF}}, {}},
        {"SendMeshMessage compile", {35, {1, 0}}, {}},
        {"RotateObject 1.5 0 0 1", {36, {F(1.5f), 0, 0, F(1)}}, {}},
        {"AddSearchPath '.\\data'", {39, {0}}, Text(".\\data")},
        {"FreeSearchPath \".\\\\data\"", {40, {0}}, Text(".\\data")},
        {"Controller opacity linear-float", {12, {2000, 0}}, Words({3, 3})},
        {"DeleteController scale", {12, {2002, 0}}, Words({2})},
        {"raw 8 0x1 2", {8, {1, 2}}, {}},
        {"raw 300", {300, {}}, {}},
        {"raw 16 3000 0.5 7", {16, {3000, F(0.5f), 7}}, {}},
        {"SendObjectMessages 2 @0 8 hide", {0, {2, 0, 8, 1}}, {}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.line);
        Script script = CompileOk(c.line);
        // Whole lists are compared, so a surplus instruction fails as surely as a wrong one; the
        // data check below likewise catches padding or stray bytes.
        std::vector<Instruction> expected = {c.expected, kEnd};
        EXPECT_EQ(script.code, expected);
        EXPECT_EQ(script.data, c.data);
    }
}

TEST(TsbcCompile, EndIsAppendedOnceAndHeaderHasTheUsualLayout)
{
    // The source already ends with End, so two instructions prove that no second one was appended.
    Script script = CompileOk("CreateScene \"a\"\nEnd\n");
    ASSERT_EQ(script.code.size(), 2u);
    EXPECT_EQ(script.words[0], tsbc::kSignature);
    EXPECT_EQ(script.words[1], tsbc::kFormatVersion);
    // An instruction takes two bytes for the opcode, one for the word count and four for each
    // word. CreateScene has one word, 2 + 1 + 4 = 7 bytes, and End has none, 3 bytes.
    EXPECT_EQ(script.words[2], 7u + 3u); // codeSize
    EXPECT_EQ(script.words[4], 0u);      // dataExtra
    EXPECT_EQ(script.words[5], 0u);      // workSize
    EXPECT_EQ(script.words[6], 0u);      // code at the start of the body
    EXPECT_EQ(script.words[7], 10u);     // data right after the code
    // Offsets count from the start of the body, after the 36-byte header, so the data begins at 10
    // and not at 46.
    EXPECT_EQ(script.words[8], 0u);

    // A source without commands is still a valid script: it compiles to a lone End.
    Script empty = CompileOk("# nothing but a comment\n\n");
    EXPECT_EQ(empty.code, (std::vector<Instruction>{{27, {}}}));

    // Header fields go by name, in free order, and take decimal or hex: dataExtra=0x10 is read
    // back as 16.
    Script custom = CompileOk("Header workSize=64 dataExtra=0x10 version=7\n");
    EXPECT_EQ(custom.words[1], 7u);
    EXPECT_EQ(custom.words[4], 16u);
    EXPECT_EQ(custom.words[5], 64u);
}

// Equal content is stored once and later uses get the first offset. "a" and its NUL take bytes 0
// and 1, "b" takes 2 and 3, and the word 5 takes 4 to 7, eight bytes in all. Both messages with
// the argument 5 therefore point at 4.
TEST(TsbcCompile, StringsAndRecordsAreSharedAndEmptyRecordsPointAtTheEnd)
{
    Script script = CompileOk("CreateScene \"a\"\nAddObject group \"b\"\nSelectScene \"a\"\n"
                              "SendObjectMessage 1000 5\nSendObjectMessage 1001 5\nSendObjectMessage show\n");
    EXPECT_EQ(script.data, Concat({Text("a"), Text("b"), Words({5})}));
    EXPECT_EQ(script.code[0].words[0], 0u);
    // The offset is the second word here, because AddObject puts the object type first; object
    // messages likewise put the message number first.
    EXPECT_EQ(script.code[1].words[1], 2u);
    EXPECT_EQ(script.code[2].words[0], 0u);
    EXPECT_EQ(script.code[3].words[1], 4u);
    EXPECT_EQ(script.code[4].words[1], 4u);
    EXPECT_EQ(script.code[5].words[1], 8u); // no words: the end of the data block
}

TEST(TsbcCompile, NamesAndNumbersGiveTheSameCode)
{
    // A number stands for the stored word itself, while a # colour is reordered first: #102030 and
    // 0x00302010 give the same ambient word. Likewise "Controller position linear-vector" must
    // equal a create-controller message with the words 0 4, the slot and type numbers behind those
    // names.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"AddObject camera \"c\"", "AddObject 2 \"c\""},
        {"AddObject emitter \"c\"", "AddObject 4 \"c\""},
        {"SetObjectFloat camera.fov 1", "SetObjectFloat 3000 1"},
        {"SetObjectFloat light.quadratic-attenuation 1", "SetObjectFloat 2008 1"},
        {"SetObjectFloat emitter.speed 2", "SetObjectFloat 1005 2"},
        {"SetObjectFloat emitter.fade-extra 2", "SetObjectFloat 1013 2"},
        {"SetObjectInt emitter.mesh-hidden 0", "SetObjectInt 1014 0"},
        {"SetObjectInt light.kind point", "SetObjectInt 2000 1"},
        {"SetObjectInt camera.viewport-height 480", "SetObjectInt 3007 480"},
        {"SetObjectInt object.color #102030FF", "SetObjectInt 0 0xFF302010"},
        {"SetObjectInt object.color 16,32,48,255", "SetObjectInt object.color 0xFF302010"},
        {"SetObjectString camera.target \"x\"", "SetObjectString 3005 \"x\""},
        {"SetObjectString emitter.particle-mesh \"x\"", "SetObjectString 1000 \"x\""},
        {"SetSceneAmbient 0x00302010", "SetSceneAmbient #102030"},
        {"SendObjectMessage hide", "SendObjectMessage 1"},
        {"SendObjectMessage aspect-from-viewport", "SendObjectMessage 1002"},
        {"SendTypeMessage camera apply-view", "SendTypeMessage 2 1000"},
        {"Controller position linear-vector", "SendObjectMessage create-controller 0 4"},
        {"Controller rotation tcb-rotation", "SendObjectMessage 2000 1 2"},
        {"Controller emitter.speed step-float", "Controller 1003 9"},
        {"Controller emitter.fade linear-float", "Controller 1010 3"},
        {"DeleteController opacity", "SendObjectMessage delete-controller 3"},
        {"CreateMesh flat-mirror \"m\"", "CreateMesh 2 \"m\""},
        {"SendMeshMessage attach-mirror", "SendMeshMessage 3"},
        {"SendObjectMessages hide\n1\nEnd", "SendObjectMessages 1\n1\nEnd"},
    };
    for (const auto& [named, numbered] : pairs) {
        SCOPED_TRACE(named);
        tsbc::CompileResult a = tsbc::Compile(named, "a.tss");
        tsbc::CompileResult b = tsbc::Compile(numbered, "b.tss");
        // A failed compile returns no bytes, so two failures would compare equal below. Both must
        // succeed before the comparison means anything.
        ASSERT_TRUE(a.Ok() && b.Ok());
        // The whole output is compared, header included. The two sources were compiled under
        // different file names, so the name must not leak into the bytes.
        EXPECT_EQ(a.bytes, b.bytes);
    }
}

// One row of a Keys table as text, and the words it must become. The record starts with the time
// as an integer; the columns after it are float bits or integers, depending on the type.
struct KeyCase {
    std::string type;
    uint32_t typeCode;
    std::string row;
    std::vector<uint32_t> record;
};

TEST(TsbcCompile, KeyTablesFollowTheRecordLayoutOfEachControllerType)
{
    // The tcb types put five floats between the time and the value, so a tcb-vector row has 1 + 5
    // + 3 = 9 columns and a linear-vector row only 1 + 3 = 4. In the int types just the value is
    // an integer: -3 is stored as 0xFFFFFFFD, and 0x10 as 16.
    const std::vector<KeyCase> cases = {
        {"tcb-float", 0, "5 0.5 0 -1 0.25 1 2.5", {5, F(.5f), 0, F(-1), F(.25f), F(1), F(2.5f)}},
        {"tcb-vector", 1, "5 0 0 0 0 0 1 2 3", {5, 0, 0, 0, 0, 0, F(1), F(2), F(3)}},
        {"tcb-rotation", 2, "5 0 0 0 0 0 1 0 0 0", {5, 0, 0, 0, 0, 0, F(1), 0, 0, 0}},
        {"linear-float", 3, "5 1.5", {5, F(1.5f)}},
        {"linear-vector", 4, "5 1 2 3", {5, F(1), F(2), F(3)}},
        {"linear-rotation", 5, "5 0.5 0.5 0.5 0.5", {5, F(.5f), F(.5f), F(.5f), F(.5f)}},
        {"linear-int", 6, "5 -3", {5, 0xFFFFFFFD}},
        {"tcb-int", 7, "5 0.5 0 0 0 0 7", {5, F(.5f), 0, 0, 0, 0, 7}},
        {"step-int", 8, "5 0x10", {5, 16}},
        {"step-float", 9, "5 1", {5, F(1)}},
        {"step-vector", 10, "5 1 2 3", {5, F(1), F(2), F(3)}},
        {"step-rotation", 11, "5 1 0 0 0", {5, F(1), 0, 0, 0}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.type);
        // Two rows, kept in the order written; the second at time 0.
        std::vector<uint32_t> second = c.record;
        second[0] = 0;
        // The record of message 2001 opens with the slot number and the row count: rotation is
        // slot 1, and two rows follow. The count is worked out from the rows, since the text never
        // states it.
        Bytes expected = Words({1, 2});
        for (uint32_t w : c.record) Put32(expected, w);
        for (uint32_t w : second) Put32(expected, w);
        // Dropping one character replaces the time, so each row in the table above must start with
        // a one-digit time.
        std::string secondRow = "0" + c.row.substr(1);
        Script script = CompileOk("Keys rotation " + c.type + "\n  " + c.row + "\n  " + secondRow + "\nEnd\n");
        // The End in the text closes the Keys block, not the script. The second instruction is the
        // End the compiler adds.
        ASSERT_EQ(script.code.size(), 2u);
        EXPECT_EQ(script.code[0], (Instruction{12, {2001, 0}}));
        EXPECT_EQ(script.data, expected);

        // The type may come from the slot's Controller line; numbers name types too.
        Script again = CompileOk("Controller rotation " + std::to_string(c.typeCode) + "\nKeys rotation\n " + c.row +
                                 "\n " + secondRow + "\nEnd");
        // The Controller line stores its own record first, slot and type, two words or 8 bytes.
        // What follows must match the block that named its type itself.
        EXPECT_EQ(Bytes(again.data.begin() + 8, again.data.end()), expected);
    }
    // A table without rows is allowed and still writes its slot and a count of 0.
    Script empty = CompileOk("Keys position linear-vector\nEnd");
    EXPECT_EQ(empty.data, Words({0, 0}));
}

// A Controller line is refused when its type writes more than the slot's
// field holds; a smaller value fits (a float on position writes x). Raw
// messages and slots that no object offers are not judged.
TEST(TsbcCompile, ControllerLinesMustFitTheirSlot)
{
    // The error is compared in full, because the slot and both sizes in the message are what this
    // test is about.
    struct FitCase {
        std::string line;
        std::string error; // empty: compiles
    };
    const FitCase cases[] = {
        {"Controller opacity linear-rotation",
         "t.tss:2: controller type linear-rotation writes 16 bytes, but slot opacity holds 4"},
        {"Controller opacity tcb-vector",
         "t.tss:2: controller type tcb-vector writes 12 bytes, but slot opacity holds 4"},
        {"Controller position step-rotation",
         "t.tss:2: controller type step-rotation writes 16 bytes, but slot position holds 12"},
        {"Controller scale 2", "t.tss:2: controller type tcb-rotation writes 16 bytes, but slot scale holds 12"},
        {"Controller emitter.count linear-vector",
         "t.tss:2: controller type linear-vector writes 12 bytes, but slot emitter.count holds 4"},
        {"Controller 1013 step-vector", "t.tss:2: controller type step-vector writes 12 bytes, but slot 1013 holds 4"},
        {"Controller rotation tcb-rotation", ""},
        {"Controller rotation linear-vector", ""},
        {"Controller position linear-float", ""},
        {"Controller opacity step-int", ""},
        {"Controller emitter.emitting step-int", ""},
        {"Controller 77 linear-rotation", ""},
        {"SendObjectMessage create-controller opacity linear-rotation", ""},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.line);
        tsbc::CompileResult result = tsbc::Compile("AddObject group \"g\"\n" + c.line + "\n", "t.tss");
        if (c.error.empty()) {
            EXPECT_TRUE(result.Ok()) << (result.errors.empty() ? "" : result.errors.front());
        } else {
            // ASSERT leaves the test here if nothing was refused, since front() needs at least one
            // error.
            ASSERT_FALSE(result.Ok());
            EXPECT_EQ(result.errors.front(), c.error);
        }
    }
}

TEST(TsbcCompile, OneMessagePerRecordBlockSetsCountAndStride)
{
    // Each line of the block is one record, and names are resolved as the message expects:
    // position linear-vector becomes 0 4. Two records of two words give count 2, offset 0 and
    // stride 8.
    Script script = CompileOk("SendObjectMessages create-controller\n  position linear-vector\n  3 3\nEnd\n");
    EXPECT_EQ(script.code[0], (Instruction{0, {2, 0, 8, 2000}}));
    EXPECT_EQ(script.data, Words({0, 4, 3, 3}));
}

TEST(TsbcCompile, FloatsColoursStringsAndEscapes)
{
    struct FloatCase {
        std::string text;
        uint32_t bits;
    };
    // 3.4028235e38 is the largest finite float and 1e-45 rounds to the smallest subnormal, bits 1,
    // so neither end of the range may be refused. A hex literal is taken as the bits themselves,
    // which lets a script carry a particular NaN.
    for (const FloatCase& c : std::vector<FloatCase>{{"0.1", F(0.1f)},
                                                     {"-0", 0x80000000},
                                                     {".5", F(0.5f)},
                                                     {"+2", F(2)},
                                                     {"1e-3", F(1e-3f)},
                                                     {"3.4028235e38", 0x7F7FFFFF},
                                                     {"1e-45", 1},
                                                     {"0x7FC00001", 0x7FC00001}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CompileOk("SetObjectX " + c.text).code[0].words[0], c.bits);
    }
    struct BytesCase {
        std::string literal;
        std::string bytes;
    };
    // Double quotes interpret escapes, so \x41 becomes A. Single quotes keep backslashes, so the
    // \n in C:\new stays two characters, as suits Windows paths. Comment marks inside quotes are
    // text, and an empty string still stores its NUL.
    for (const BytesCase& c :
         std::vector<BytesCase>{{R"("a\"b\\c\n\r\tZ\x41\xff")", "a\"b\\c\n\r\tZA\xff"},
                                {R"('C:\new\x' )", "C:\\new\\x"},
                                {R"("# not a comment // nor this")", "# not a comment // nor this"},
                                {R"("")", ""}}) {
        SCOPED_TRACE(c.literal);
        // The trailing comment shows that the literal ends at its closing quote and that the rest
        // of the line adds nothing to the data.
        EXPECT_EQ(CompileOk("CreateScene " + c.literal + " # comment").data, Text(c.bytes));
    }
    EXPECT_EQ(CompileOk("SetSceneAmbient #aBcDeF // comment").code[0].words[0], 0x00EFCDABu);
    // A fourth component fills the top byte, which three components leave 0 for this command.
    EXPECT_EQ(CompileOk("SetSceneAmbient 1,2,3,4").code[0].words[0], 0x04030201u);
    EXPECT_EQ(CompileOk("SetObjectInt light.specular #01020304").code[0].words[1], 0x04030201u);
}

struct ErrorCase {
    std::string text;
    std::string error; // the whole first error, or a part of it
};

TEST(TsbcCompile, ErrorsNameFileLineAndTheFault)
{
    // A block without End is reported on the line that opened it, a bad row on its own line. Label
    // sums must not wrap at 32 bits: "xyz" and its NUL put @b at 4, and 4 + 4294967295 is reported
    // as 4294967299. Sources holding a NUL byte pass their length to std::string, because
    // construction from a plain literal would stop at the NUL.
    const std::vector<ErrorCase> cases = {
        {"Bogus 1", "t.tss:1: unknown command 'Bogus'"},
        {"\nCreateScen \"x\"", "t.tss:2: unknown command 'CreateScen' (did you mean 'CreateScene'?)"},
        {"MoveObject 1 2", "t.tss:1: MoveObject takes 3 arguments, got 2"},
        {"Descend 1", "t.tss:1: Descend takes 0 arguments: unexpected '1'"},
        {"SetSceneStart 12abc", "t.tss:1: bad number '12abc'"},
        {"SetSceneStart 1.5", "t.tss:1: bad number '1.5' for argument 1 of SetSceneStart (an integer is expected)"},
        {"SetSceneStart 4294967296", "bad number '4294967296'"},
        {"SetObjectX 1e60", "t.tss:1: bad number '1e60'"},
        {"SetObjectX 0x123456789", "bad number"},
        {"SetObjectFloat camera.fvo 1", "unknown parameter 'camera.fvo' (did you mean 'camera.fov'?)"},
        {"SetObjectInt camera.fov 1", "'camera.fov' is set with SetObjectFloat, not SetObjectInt"},
        {"SetObjectInt light.kind spott", "unknown value 'spott' for light.kind (did you mean 'spot'?)"},
        {"AddObject camra \"c\"", "unknown object type 'camra' (did you mean 'camera'?)"},
        {"Controller positoin linear-vector", "unknown controller slot 'positoin' (did you mean 'position'?)"},
        {"Controller position linear-vectr", "unknown controller type 'linear-vectr' (did you mean 'linear-vector'?)"},
        {"CreateScene \"abc", "t.tss:1: unterminated string"},
        {"CreateScene \"a\\qb\"", "t.tss:1: unknown escape \\q"},
        {"CreateScene \"a\\x00\"", "t.tss:1: a string cannot hold a NUL byte"},
        {std::string("CreateScene \"a\0b\"", 17), "t.tss:1: a string cannot hold a NUL byte"},
        {std::string("\nCreateScene 'a\0b'", 18), "t.tss:2: a string cannot hold a NUL byte"},
        {"Data @a \"xyz\"\nSendObjectMessage hide @a-1", "t.tss:2: data offset @a-1 is -1, outside 0 .. 4294967295"},
        {"Data @a \"xyz\"\nData @b \"y\"\nSendObjectMessage hide @b+4294967295",
         "t.tss:3: data offset @b+4294967295 is 4294967299, outside 0 .. 4294967295"},
        {"SendObjectMessage hide @4294967295+1", "t.tss:1: data offset @4294967295+1 is 4294967296, outside"},
        {"CreateScene intro", "t.tss:1: expected a string in quotes, found 'intro'"},
        {"SetSceneAmbient #12345", "t.tss:1: bad colour '#12345'"},
        {"SetSceneAmbient 1,2,300", "colour component '300' is not a byte"},
        {"Keys position linear-vector\n  0 1 2\nEnd",
         "t.tss:2: key row has 3 values, linear-vector keys need 4 (time x y z)"},
        {"Keys opacity linear-int\n  0 1.5\nEnd", "t.tss:2: bad number '1.5' in key row (column 2 takes an integer)"},
        {"Keys position linear-vector\n  0 1 2 3\n", "t.tss:1: Keys block has no End"},
        {"Keys position linear-vector\n  0 1 2 3\nCreateScene \"x\"\n", "t.tss:1: Keys block has no End"},
        {"Keys position\n  0 1\nEnd", "t.tss:1: Keys needs the controller type"},
        {"Keys position 12\nEnd", "t.tss:1: controller type 12 has no key layout"},
        {"SendObjectMessages hide\n 1\n 1 2\nEnd", "t.tss:3: record has 2 words, the block's first record has 1"},
        {"SendObjectMessages hide\n 1\n", "t.tss:1: SendObjectMessages block has no End"},
        {"SendObjectMessage hide @nowhere", "t.tss:1: unknown label @nowhere"},
        {"Data @a \"x\"\nData @a \"y\"", "t.tss:2: label @a is already defined on line 1"},
        {"Layout size=4\nCreateScene \"long name\"", "t.tss:1: Layout size 4 is too small"},
        {"Layout size=4000000000", "t.tss:1: the script would take 4000000000 bytes, more than the 1 GiB"},
        {"Layout codeOffset=0\nFill 4000000000 ff", "the script would take 4000000001 bytes"},
        {"Header sigature=1", "t.tss:1: unknown Header field 'sigature'"},
        {"raw 70000", "t.tss:1: opcode 70000 does not fit 16 bits"},
        {"SetObjectFloat:16 camera.fov 1\nSetObjectFloat:17 camera.fov 1",
         "t.tss:2: 'SetObjectFloat:17': opcode after ':' must be one that calls SetObjectFloat"},
        {"1 2 3", "t.tss:1: a line starts with a command, not '1'"},
        {"Fill 0 abc", "t.tss:1: bad hex bytes 'abc'"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        tsbc::CompileResult result = tsbc::Compile(c.text, "t.tss");
        ASSERT_FALSE(result.Ok());
        // One error is enough to withhold the output, so a caller never gets a partly compiled
        // script.
        EXPECT_TRUE(result.bytes.empty());
        EXPECT_THAT(result.errors.front(), HasSubstr(c.error));
    }
}

TEST(TsbcCompile, MessagesQuoteLongWordsShortAndEscapeWhatIsNotText)
{
    // One byte over the 60 that a message quotes, so this is the shortest word that gets cut.
    const std::string word61 = "W" + std::string(60, 'x');
    const std::string huge(10'000'000, 'z'); // compared with no name: its length rules every one out
    // The count in brackets is the full length, and the cut applies to the whole word: "Create"
    // and 54 more letters make up the 60 bytes shown, out of 10000006. Control and non-ASCII bytes
    // appear as \x and two hex digits, so they never reach the output raw.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {word61 + " 1", "t.tss:1: unknown command '" + word61.substr(0, 60) + "... (61 bytes)'"},
        {"Create" + huge, "t.tss:1: unknown command 'Create" + huge.substr(0, 54) + "... (10000006 bytes)'"},
        {"AddObject " + huge + " \"x\"",
         "t.tss:1: unknown object type '" + huge.substr(0, 60) + "... (10000000 bytes)'"},
        {"SetSceneStart 1" + huge, "t.tss:1: bad number '1" + huge.substr(0, 59) + "... (10000001 bytes)'"},
        {"CreateScene \x01", "t.tss:1: unexpected character '\\x01'"},
        {"CreateScene \xFF", "t.tss:1: unexpected character '\\xFF'"},
        {"CreateScene \"a\\\x1B\"", "t.tss:1: unknown escape \\\\x1B"},
    };
    for (const auto& [text, error] : cases) {
        // Traces the start of the expected error instead of the source, which can be ten million
        // bytes long.
        SCOPED_TRACE(error.substr(0, 80));
        tsbc::CompileResult result = tsbc::Compile(text, "t.tss");
        ASSERT_FALSE(result.Ok());
        // Only the start is compared, since a message may go on after the quoted word. The length
        // limit below bounds whatever follows it.
        EXPECT_EQ(result.errors.front().substr(0, error.size()), error);
        EXPECT_LT(result.errors.front().size(), 200u);
    }
    // The file name is escaped like quoted source text: the ESC byte comes out as the four
    // characters \x1B, so a terminal does not act on it.
    const tsbc::CompileResult named = tsbc::Compile("Bogus", "t\x1B[2J.tss");
    ASSERT_FALSE(named.Ok());
    EXPECT_EQ(named.errors.front(), "t\\x1B[2J.tss:1: unknown command 'Bogus'");
}

TEST(TsbcCompile, EveryFaultyLineOfAFileIsReportedInLineOrder)
{
    tsbc::CompileResult result = tsbc::Compile("CreateScene \"ok\"\n"
                                               "SendObjectMessage hide @missing\n"
                                               "MoveObject 1\n"
                                               "Bogus\n"
                                               "SetSceneStart 10\n"
                                               "CreateScene \"x\n",
                                               "scene.tss");
    // ElementsAre requires exactly these four errors in this order, so a repeated or follow-on
    // message would fail the test too.
    EXPECT_THAT(result.errors, ::testing::ElementsAre(HasSubstr("scene.tss:2: unknown label @missing"),
                                                      HasSubstr("scene.tss:3: MoveObject takes 3 arguments"),
                                                      HasSubstr("scene.tss:4: unknown command 'Bogus'"),
                                                      HasSubstr("scene.tss:6: unterminated string")));
}

} // namespace
