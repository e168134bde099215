// The interpreter: decodes each instruction's words by the kinds that
// opcode_table.h gives, checks them against the script's blocks and calls
// the command of its opcode (script_commands.h).
#include "kelscript/kelscript.h"

#include "kelscript/opcode_table.h"
#include "kelscript/script.h"
#include "kelscript/script_commands.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <string>

namespace {

std::atomic<ScriptPoll> scriptPoll{nullptr};
std::atomic<bool> stopRequested{false};

// One instruction's argument words, decoded by their kinds. Only the words
// the opcode's entry lists are filled, and a handler reads only those: left
// uninitialised, the record costs nothing per instruction.
struct Args {
    uint32_t word[4];
    const uint8_t* at[4]; // strings and records: where they start in the data
    uint32_t left[4];     // records: bytes from there to the end of the data

    int32_t Int(int i) const { return static_cast<int32_t>(word[i]); }
    uint16_t Short(int i) const { return static_cast<uint16_t>(word[i] & 0xFFFF); }
    int16_t Code(int i) const { return static_cast<int16_t>(Short(i)); }
    float Float(int i) const { return std::bit_cast<float>(word[i]); }
    const char* Text(int i) const { return reinterpret_cast<const char*>(at[i]); }
    MessageArgs Record(int i) const { return MessageArgs{at[i], left[i]}; }
};

using Handler = void (*)(const Args& args, const kelscript::Script& script);

// A message whose arguments an object turned down: the script is broken.
[[noreturn]] void Refused(const kelscript::Script& script, int16_t code, const MessageArgs& args, const char* who)
{
    const uint32_t offset = static_cast<uint32_t>(args.data - script.Data());
    script.Fail("sends message " + std::to_string(code) + " with arguments at data offset " + std::to_string(offset) +
                " (" + std::to_string(args.size) + " bytes to the end of the data block) that " + who + " refuses");
}

struct HandlerEntry {
    uint16_t opcode;
    std::string_view command;
    Handler handler;
};

using namespace kelscript;

// The opcodes that have a command here.
constexpr HandlerEntry kHandlers[] = {
    {kOpSendObjectMessages, "SendObjectMessages",
     [](const Args& a, const Script& s) {
         const int32_t count = a.Int(0);
         for (int32_t i = 0; i < count; ++i) {
             const MessageArgs record = s.RecordAt(a.Int(1), a.Int(2), i);
             if (!SendObjectMessage(a.Code(3), record)) Refused(s, a.Code(3), record, "the object");
         }
     }},
    {kOpCreateScene, "CreateScene", [](const Args& a, const Script&) { CreateScene(a.Text(0)); }},
    {kOpSetSceneStart, "SetSceneStart", [](const Args& a, const Script&) { SetSceneStart(a.Int(0)); }},
    {kOpSetSceneEnd, "SetSceneEnd", [](const Args& a, const Script&) { SetSceneEnd(a.Int(0)); }},
    {kOpSelectScene, "SelectScene", [](const Args& a, const Script&) { SelectScene(a.Text(0)); }},
    {kOpAddObject, "AddObject", [](const Args& a, const Script&) { AddObject(a.Int(0), a.Text(1)); }},
    {kOpDescendObject, "DescendObject", [](const Args&, const Script&) { DescendObject(); }},
    {kOpAscendObject, "AscendObject", [](const Args&, const Script&) { AscendObject(); }},
    {kOpSendObjectMessage, "SendObjectMessage",
     [](const Args& a, const Script& s) {
         if (!SendObjectMessage(a.Code(0), a.Record(1))) Refused(s, a.Code(0), a.Record(1), "the object");
     }},
    {kOpSendTypeMessage, "SendTypeMessage",
     [](const Args& a, const Script& s) {
         if (!SendTypeMessage(a.Short(0), a.Code(1), a.Record(2))) Refused(s, a.Code(1), a.Record(2), "an object");
     }},
    {kOpBroadcastMessage, "BroadcastMessage",
     [](const Args& a, const Script& s) {
         if (!BroadcastMessage(a.Code(0), a.Record(1))) Refused(s, a.Code(0), a.Record(1), "an object");
     }},
    {kOpSetObjectInt, "SetObjectInt", [](const Args& a, const Script&) { SetObjectInt(a.Int(0), a.word[1]); }},
    {kOpSetObjectFloat, "SetObjectFloat", [](const Args& a, const Script&) { SetObjectFloat(a.Int(0), a.Float(1)); }},
    {kOpSetObjectString, "SetObjectString", [](const Args& a, const Script&) { SetObjectString(a.Int(0), a.Text(1)); }},
    {kOpSetObjectX, "SetObjectX", [](const Args& a, const Script&) { SetObjectX(a.Float(0)); }},
    {kOpSetObjectY, "SetObjectY", [](const Args& a, const Script&) { SetObjectY(a.Float(0)); }},
    {kOpSetObjectZ, "SetObjectZ", [](const Args& a, const Script&) { SetObjectZ(a.Float(0)); }},
    {kOpSetObjectRotation, "SetObjectRotation",
     [](const Args& a, const Script&) { SetObjectRotation(a.Float(0), a.Float(1), a.Float(2), a.Float(3)); }},
    {kOpMoveObject, "MoveObject", [](const Args& a, const Script&) { MoveObject(a.Float(0), a.Float(1), a.Float(2)); }},
    {kOpSetObjectScale, "SetObjectScale",
     [](const Args& a, const Script&) { SetObjectScale(a.Float(0), a.Float(1), a.Float(2)); }},
    {kOpFindMaterial, "FindMaterial", [](const Args& a, const Script&) { FindMaterial(a.Text(0)); }},
    {kOpLoadMaterial, "LoadMaterial", [](const Args& a, const Script&) { LoadMaterial(a.Text(0)); }},
    {kOpCreateMesh, "CreateMesh", [](const Args& a, const Script&) { CreateMesh(a.Int(0), a.Text(1)); }},
    {kOpSelectMesh, "SelectMesh", [](const Args& a, const Script&) { SelectMesh(a.Text(0)); }},
    {kOpSetMeshData, "SetMeshData", [](const Args& a, const Script&) { SetMeshData(a.Int(0), a.Record(1)); }},
    {kOpSetObjectFloatAlias, "SetObjectFloat",
     [](const Args& a, const Script&) { SetObjectFloat(a.Int(0), a.Float(1)); }},
    {kOpSetMeshValue, "SetMeshValue", [](const Args& a, const Script&) { SetMeshValue(a.Int(0), a.word[1]); }},
    {kOpSendMeshMessage, "SendMeshMessage",
     [](const Args& a, const Script& s) {
         if (!SendMeshMessage(a.Code(0), a.Record(1))) Refused(s, a.Code(0), a.Record(1), "the mesh");
     }},
    {kOpRotateObject, "RotateObject",
     [](const Args& a, const Script&) { RotateObject(a.Float(0), a.Float(1), a.Float(2), a.Float(3)); }},
    {kOpSetSceneLength, "SetSceneLength", [](const Args& a, const Script&) { SetSceneLength(a.Int(0)); }},
    {kOpSetSceneAmbient, "SetSceneAmbient", [](const Args& a, const Script&) { SetSceneAmbient(a.word[0]); }},
    {kOpAddSearchPath, "AddSearchPath", [](const Args& a, const Script&) { AddSearchPath(a.Text(0)); }},
    {kOpFreeSearchPath, "FreeSearchPath", [](const Args& a, const Script&) { FreeSearchPath(a.Text(0)); }},
};

// Every handler sits at an opcode of the shared table under the same command
// name, so the interpreter and the compiler agree on what an opcode does.
constexpr bool HandlersMatchTable()
{
    for (const HandlerEntry& entry : kHandlers) {
        const std::optional<OpcodeInfo> info = FindOpcode(entry.opcode);
        if (!info || info->command != entry.command) return false;
    }
    return true;
}
static_assert(HandlersMatchTable(), "a handler's opcode or command disagrees with kOpcodeTable");

constexpr uint16_t kHighestOpcode = kOpFreeSearchPath;

struct Dispatch {
    OpcodeInfo info{};
    Handler handler = nullptr;
};

constexpr std::array<Dispatch, kHighestOpcode + 1> BuildDispatch()
{
    std::array<Dispatch, kHighestOpcode + 1> table{};
    for (const HandlerEntry& entry : kHandlers) {
        table[entry.opcode] = Dispatch{*FindOpcode(entry.opcode), entry.handler};
    }
    return table;
}
constexpr std::array<Dispatch, kHighestOpcode + 1> kDispatch = BuildDispatch();

// Reads and checks the words that `info` says the handler uses.
Args Decode(const Script& script, const OpcodeInfo& info, uint32_t wordsAt)
{
    Args args;
    int count = -1, array = -1, stride = -1;
    for (int i = 0; i < info.wordCount; ++i) {
        args.word[i] = script.CodeWord(wordsAt + 4 * static_cast<uint32_t>(i));
        switch (info.args[i]) {
        case ArgKind::kString:
            args.at[i] = reinterpret_cast<const uint8_t*>(script.String(args.word[i]));
            break;
        case ArgKind::kRecord: {
            const MessageArgs record = script.Record(args.word[i]);
            args.at[i] = record.data;
            args.left[i] = record.size;
            break;
        }
        case ArgKind::kCount:
            count = i;
            break;
        case ArgKind::kArray:
            array = i;
            break;
        case ArgKind::kStride:
            stride = i;
            break;
        default:
            break;
        }
    }
    if (count >= 0 && array >= 0 && stride >= 0) {
        script.CheckRecords(args.Int(count), args.Int(array), args.Int(stride));
    }
    return args;
}

// After an instruction: the poll callback, then the stop flag, which may
// have been raised while the instruction or the poll ran.
bool StopNow()
{
    const ScriptPoll poll = scriptPoll.load(std::memory_order_acquire);
    if (poll != nullptr && poll() != 0) return true;
    return stopRequested.load(std::memory_order_acquire);
}

int32_t Run(Script& script)
{
    const uint8_t* code = script.Code();
    const uint32_t end = script.CodeSize();
    // A script started after a stop request runs nothing.
    if (stopRequested.load(std::memory_order_acquire)) return 1;
    uint32_t pc = 0;
    while (pc != end) {
        if (end - pc < 3) {
            script.FailFile("instruction at offset " + std::to_string(pc) + " runs past the end of the code of " +
                            std::to_string(end) + " bytes");
        }
        const auto opcode = static_cast<uint16_t>(code[pc] | code[pc + 1] << 8);
        const uint8_t argCount = code[pc + 2];
        script.BeginInstruction(pc, opcode);
        if (opcode == kOpEnd) return 0;

        const Dispatch* dispatch = opcode <= kHighestOpcode && kDispatch[opcode].handler ? &kDispatch[opcode] : nullptr;
        const uint32_t words = dispatch ? std::max<uint32_t>(argCount, dispatch->info.wordCount) : argCount;
        if (end - pc - 3 < 4 * words) {
            script.Fail("with " + std::to_string(words) + " argument words runs past the end of the code of " +
                        std::to_string(end) + " bytes");
        }
        if (dispatch) dispatch->handler(Decode(script, dispatch->info, pc + 3), script);
        pc += 3 + 4 * static_cast<uint32_t>(argCount);

        if (StopNow()) return 1;
    }
    // The end of the code counts as the end instruction.
    return 0;
}

} // namespace

namespace {

int32_t RunLoaded(Script& script)
{
    // Content errors met while it runs name the script and the instruction.
    // The place goes back however Run is left: a shell whose FatalError
    // throws must not leave it naming the script destroyed on the way out.
    struct PlaceScope {
        const ScriptPlace* outer;
        ~PlaceScope() { SetScriptPlace(outer); }
    } scope{SetScriptPlace(script.Place())};
    return Run(script);
}

} // namespace

int32_t RunScript(const char* path)
{
    const std::unique_ptr<Script> script = Script::Load(path);
    return RunLoaded(*script);
}

int32_t RunScriptBytes(const char* name, const uint8_t* bytes, uint32_t size)
{
    const std::unique_ptr<Script> script = Script::LoadBytes(name, bytes, size);
    return RunLoaded(*script);
}

void SetScriptPoll(ScriptPoll poll)
{
    scriptPoll.store(poll, std::memory_order_release);
}

void RequestScriptStop(bool stop)
{
    stopRequested.store(stop, std::memory_order_release);
}
