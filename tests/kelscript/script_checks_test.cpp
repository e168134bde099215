// Broken scripts: each ends the program with status 1 and a message that
// names the script and, for an instruction, its code offset and opcode.
#include "script_fixture.h"

#include <functional>

namespace {

using Bytes = ScriptBuilder::Bytes;

// Feeds the interpreter scripts with one fault apiece and checks the message it ends with. Each
// row of kBroken has a function that builds the file and the expected text as a Broken; the
// parameterised test writes the file, runs it in a death test and matches the text. Offsets in the
// messages follow from the builder's sizes: a header of 36 bytes, 3 bytes for an instruction's
// head and 4 for each word. A last test runs a script whose references just fit, which fixes the
// other side of the limits.
struct Broken {
    Bytes file;
    std::string message; // after `Bad script ".\test.TSB": `
};

// The file is built by a function, so the work is done inside the running test and not while the
// table is initialised.
struct BrokenCase {
    const char* name;
    std::function<Broken()> make;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
    // otherwise dump the object's bytes.
    friend void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }
};

std::string S(uint64_t n)
{
    return std::to_string(n);
}

// A scene with one object, so message instructions have a receiver; the
// code is 7 + 11 = 18 bytes long.
ScriptBuilder WithObject()
{
    ScriptBuilder script;
    // The data block now holds 4 bytes, "s" at 0 and "o" at 2, so whatever a case adds starts at
    // offset 4.
    script.CreateScene("s").AddObject(0, "o");
    return script;
}

const BrokenCase kBroken[] = {
    {"HeaderLongerThanFile",
     [] {
         return Broken{Bytes(20, 0), "file of 20 bytes is shorter than its 36-byte header"};
     }},
    {"CodeRangeOutsideFile",
     [] {
         ScriptBuilder script;
         script.CreateScene("s").End();
         // Code of 10 bytes and data of 2 follow the header; claiming 13 goes one byte past the
         // end of the file of 48.
         script.codeSize = script.CodeSize() + script.DataSize() + 1;
         const size_t file = script.Build().size();
         return Broken{script.Build(),
                       "code of 13 bytes at offset 0 after the header lies outside the file of " + S(file) + " bytes"};
     }},
    {"CodeOffsetWraps",
     [] {
         ScriptBuilder script;
         script.End();
         script.codeOffset = 0xFFFFFFF0u;
         // Offset and size add up to 16 in 32 bits; the message must still give the offset
         // unwrapped.
         script.codeSize = 0x20;
         return Broken{script.Build(), "code of 32 bytes at offset 4294967280 after the header lies outside"};
     }},
    {"DataRangeOutsideFile",
     [] {
         ScriptBuilder script;
         script.CreateScene("s").End();
         // The data starts right after the 10 bytes of code and has 2 bytes, so a size of 3 is one
         // too many while the code range stays valid.
         script.dataSize = 3;
         return Broken{script.Build(),
                       "data of 3 bytes at offset 10 after the header lies outside the file of 48 bytes"};
     }},
    {"DataBlockPastThirtyTwoBits",
     [] {
         ScriptBuilder script;
         script.CreateScene("s").End();
         // In 32 bits the sum 2 + 4294967295 would come out as 1.
         script.dataExtra = 0xFFFFFFFFu;
         return Broken{script.Build(), "data block of 2 + 4294967295 bytes does not fit 32-bit data offsets"};
     }},
    {"HeadPastEndOfCode",
     [] {
         ScriptBuilder script;
         // An end opcode without its argCount byte: 2 of the 3 head bytes are there.
         script.CreateScene("s").RawCode({0x1B, 0x00});
         return Broken{script.Build(), "instruction at offset 7 runs past the end of the code of 9 bytes"};
     }},
    {"ArgCountPastEndOfCode",
     [] {
         ScriptBuilder script;
         // Two words need 3 + 8 = 11 bytes, but the code stops after one word, at 7.
         script.OpWithCount(8, 2, {0});
         return Broken{
             script.Build(),
             "instruction at offset 0 (opcode 8) with 2 argument words runs past the end of the code of 7 bytes"};
     }},
    {"HandlerWordsPastEndOfCode",
     [] {
         ScriptBuilder script;
         // The argCount of 1 matches the code, which ends at 18 + 7 = 25. The fault is that the
         // handler of opcode 24 reads four words whatever argCount says, and those would end at
         // 37.
         script.CreateScene("s").AddObject(0, "o").OpWithCount(24, 1, {0});
         return Broken{script.Build(), "instruction at offset 18 (opcode 24) with 4 argument words runs past the end "
                                       "of the code of 25 bytes"};
     }},
    {"NameOutsideDataBlock",
     [] {
         ScriptBuilder script;
         script.CreateScene("s");
         // Fills the block to 2 + 298 = 300 bytes, the size the message quotes.
         script.Raw(Bytes(298, 'x'));
         script.Op(9, {0, 5000}).End();
         return Broken{script.Build(),
                       "instruction at offset 7 (opcode 9) names data offset 5000 outside the data block of 300 bytes"};
     }},
    {"NameAtEndOfDataBlock",
     [] {
         ScriptBuilder script;
         // The block is "s" and its NUL, so offset 2 is the first one past it. A string needs at
         // least its NUL there, unlike a record, which may start at the end.
         script.CreateScene("s").Op(7, {2}).End();
         return Broken{script.Build(),
                       "instruction at offset 7 (opcode 7) names data offset 2 outside the data block of 2 bytes"};
     }},
    {"StringWithoutNul",
     [] {
         ScriptBuilder script;
         script.Raw(TextBytes("abc"));
         script.Op(4, {0}).End();
         return Broken{script.Build(), "instruction at offset 0 (opcode 4) names a string at data offset 0 that does "
                                       "not end inside the data block of 3 bytes"};
     }},
    {"SearchPathWithoutNul",
     [] {
         ScriptBuilder script;
         // Takes offsets 0 to 2, so the path starts at 3. The NUL before it must not count as its
         // end.
         script.String("ok");
         script.Raw(TextBytes("sub/"));
         script.Op(39, {3}).End();
         return Broken{script.Build(), "(opcode 39) names a string at data offset 3 that does not end inside"};
     }},
    {"RecordOutsideDataBlock",
     [] {
         ScriptBuilder script = WithObject();
         const uint32_t size = script.DataSize();
         // One past the size, because a record offset equal to the size is still accepted.
         script.Op(12, {kMsgHide, size + 1}).End();
         return Broken{script.Build(), "instruction at offset 18 (opcode 12) names data offset " + S(size + 1) +
                                           " outside the data block of " + S(size) + " bytes"};
     }},
    {"RecordArrayRunsOut",
     [] {
         ScriptBuilder script = WithObject();
         script.Raw(Bytes(30 - script.DataSize(), 0));
         // The words are count, first offset, stride and message. Records start at 16, 24 and 32;
         // the third is beyond the 30 bytes.
         script.Op(0, {3, 16, 8, kMsgHide}).End();
         return Broken{script.Build(), "instruction at offset 18 (opcode 0) names record 2 of 3 at data offset 32 "
                                       "outside the data block of 30 bytes"};
     }},
    {"RecordArrayCountTimesStrideWraps",
     [] {
         // 0x40000000 * 16 is 0 in 32 bits: every record would seem to start at 0.
         ScriptBuilder script = WithObject();
         script.Raw(Bytes(64 - script.DataSize(), 0));
         // Records start at 0, 16, 32, 48, 64 and so on. Record 4 starts exactly at the end of the
         // 64 bytes, which is allowed, so record 5 at 80 is the first one refused.
         script.Op(0, {0x40000000u, 0, 16, kMsgHide}).End();
         return Broken{script.Build(),
                       "names record 5 of 1073741824 at data offset 80 outside the data block of 64 bytes"};
     }},
    {"RecordArrayStrideBackwards",
     [] {
         ScriptBuilder script = WithObject();
         script.Raw(Bytes(12, 0));
         // The stride is signed: records start at 8, 0 and -8, and the third lies before the
         // block.
         script.Op(0, {3, 8, static_cast<uint32_t>(-8), kMsgHide}).End();
         return Broken{script.Build(), "names record 2 of 3 at data offset -8 outside"};
     }},
    {"RecordArrayNegativeOffset",
     [] {
         ScriptBuilder script = WithObject();
         // Shown as -4 and not as 4294967292, so the first offset is taken as signed too.
         script.Op(0, {1, static_cast<uint32_t>(-4), 8, kMsgHide}).End();
         return Broken{script.Build(), "names record 0 of 1 at data offset -4 outside"};
     }},
    {"MessageArgumentsCutShort",
     [] {
         // Message 2000 needs a slot and a controller type: one word is left.
         ScriptBuilder script = WithObject();
         const uint32_t slot = script.Words({kSlotPosition});
         script.Op(12, {static_cast<uint32_t>(kMsgCreateController), slot}).End();
         return Broken{script.Build(), "instruction at offset 18 (opcode 12) sends message 2000 with arguments at data "
                                       "offset " +
                                           S(slot) +
                                           " (4 bytes to the end of the data block) that the "
                                           "object refuses"};
     }},
    {"KeyBlockLongerThanData",
     [] {
         // A linear vector controller, then a key block that claims 5 keys of
         // 16 bytes and holds one.
         ScriptBuilder script = WithObject();
         // This message is complete and must succeed, so that the run reaches the load at offset
         // 18 + 11 = 29.
         const uint32_t create = script.Words({kSlotPosition, 4});
         // Six words are 24 bytes: slot, key count and one key of 16. Five keys would need 8 + 80
         // = 88.
         const uint32_t load = script.Words({kSlotPosition, 5, 0, 0, 0, 0});
         script.Op(12, {static_cast<uint32_t>(kMsgCreateController), create});
         script.Op(12, {static_cast<uint32_t>(kMsgLoadController), load}).End();
         return Broken{script.Build(), "instruction at offset 29 (opcode 12) sends message 2001 with arguments at data "
                                       "offset " +
                                           S(load) +
                                           " (24 bytes to the end of the data block) that the "
                                           "object refuses"};
     }},
    {"BroadcastArgumentsCutShort",
     [] {
         ScriptBuilder script = WithObject();
         const uint32_t slot = script.Words({kSlotPosition});
         // A broadcast has no single receiver, so the message says "an object" where opcode 12
         // says "the object".
         script.Op(14, {static_cast<uint32_t>(kMsgCreateController), slot}).End();
         return Broken{script.Build(), "(opcode 14) sends message 2000 with arguments at data offset " + S(slot) +
                                           " (4 bytes to the end of the data block) that an object refuses"};
     }},
    {"TypeMessageArgumentsCutShort",
     [] {
         ScriptBuilder script = WithObject();
         const uint32_t slot = script.Words({kSlotPosition});
         script.Op(13, {kObjectTypeGroup, static_cast<uint32_t>(kMsgCreateController), slot}).End();
         return Broken{script.Build(), "(opcode 13) sends message 2000 with arguments at data offset " + S(slot) +
                                           " (4 bytes to the end of the data block) that an object refuses"};
     }},
    {"RecordOfArrayRefused",
     [] {
         // Two records of 8 bytes; the second starts 4 bytes before the end.
         ScriptBuilder script = WithObject();
         // The three words lie at 4 to 16. Record 0 at 4 is whole; record 1 at 12 has its slot but
         // no controller type, and the message gives that record's own offset, not the array's.
         const uint32_t first = script.Words({kSlotPosition, 4, kSlotScale});
         script.Op(0, {2, first, 8, static_cast<uint32_t>(kMsgCreateController)}).End();
         return Broken{script.Build(), "(opcode 0) sends message 2000 with arguments at data offset " + S(first + 8) +
                                           " (4 bytes to the end of the data block) that the object refuses"};
     }},
};

// Joins the script fixture, with its folder and shell, to GoogleTest's parameter interface, so
// that a row of the table is a test of its own.
class BrokenScriptTest : public ScriptTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenScriptTest, EndsTheProgramNamingTheFault)
{
    const Broken broken = GetParam().make();
    PutFile(dir.Path("test.TSB"), broken.file);
    // The script ends the process, so it runs in a child that the death test starts. The gap
    // between the two literals lets a case leave out the start of the message, as those beginning
    // with "(opcode" do.
    EXPECT_EXIT(RunScript(".\\test.TSB"), ::testing::ExitedWithCode(1),
                Literal("Bad script \".\\test.TSB\": ") + ".*" + Literal(broken.message));
}

INSTANTIATE_TEST_SUITE_P(Scripts, BrokenScriptTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenCase>& param) {
                             // The name becomes part of the test's name, so a new row needs a
                             // unique one made of letters, digits or underscores.
                             return std::string(param.param.name);
                         });

// The edges themselves are inside: records that end exactly at the end of
// the block, and a record that starts there (a message that needs no words).
TEST_F(ScriptTest, ReferencesAtTheEdgesOfTheDataBlock)
{
    ScriptBuilder script = WithObject();
    const uint32_t name = script.String("last");
    // The records start at 4 + 5 = 9, unaligned, and the second one runs from 17 to 25, the exact
    // end of the block.
    const uint32_t records = script.Words({kSlotPosition, 4, kSlotScale, 4});
    script.Op(0, {2, records, 8, static_cast<uint32_t>(kMsgCreateController)});
    // The size is read after the last data has been added; a string or record added later would
    // move the end, and this offset would no longer be at the edge.
    script.Op(12, {kMsgHide, script.DataSize()});
    script.Op(4, {name}).End();
    EXPECT_EQ(0, Run(script));
    // Looked up by name, because the script has since created a second scene.
    const Scene* first = FindScene("s");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, first->root);
    EXPECT_EQ(0, first->root->visible);
    EXPECT_NE(nullptr, first->root->positionController);
    EXPECT_NE(nullptr, first->root->scaleController);
    EXPECT_NE(nullptr, FindScene("last"));
}

} // namespace
