// Decompile: compiled script bytes back to text.
//
// Two renderings are tried in turn, and the first whose text compiles back
// to the very same bytes is returned:
//  1. plain commands with their strings and records written inline, as a
//     scene maker writes them (this is how tsbc's own output comes back);
//  2. an explicit layout: the header words, where code and data lie in the
//     file, any other bytes of the file, and the data block as an ordered
//     list of labelled items that the instructions refer to.
// The data block is split into items at every offset an instruction refers
// to: a string runs to its NUL, a record whose length the message tells
// (controller messages) has that length, any other record runs to the next
// referenced offset.
#include "lexer.h"
#include "literals.h"
#include "names.h"
#include "tsbc.h"

#include "kel/kel_vocabulary.h"
#include "kelscript/opcode_table.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace tsbc {

namespace {

// Bytes of a string or record that may be written inline more than once.
constexpr uint32_t kLongestRepeatedInline = 1024;

// Reads a little-endian word. It checks no bounds, so callers must know that four bytes are there.
// The bytes promote to int, and the cast on the top one keeps a value of 0x80 or more from being
// shifted into the sign bit. Bytes 01 02 00 00 give 0x201.
uint32_t ReadU32(std::span<const uint8_t> bytes, uint64_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::string Hex(std::span<const uint8_t> bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// kOpSendMeshMessage is left out on purpose: mesh message codes have their own name table, so
// FindReferences must not read controller records out of them.
bool IsMessageOpcode(uint16_t opcode)
{
    return opcode == kOpSendObjectMessage || opcode == kOpSendTypeMessage || opcode == kOpBroadcastMessage;
}

// True for operands whose word is an offset into the data block. The word comes straight from the
// file and may be dataSize or more, so users of the offset check it first.
bool IsDataRef(ArgKind kind)
{
    return kind == ArgKind::kString || kind == ArgKind::kRecord || kind == ArgKind::kArray;
}

// One instruction as read from the code. The words are kept even when their count differs from the
// table's, so that it can still be written back as a raw statement.
struct Instr {
    uint16_t opcode;
    std::vector<uint32_t> words;
    std::optional<OpcodeInfo> info; // set when the word count is the table's
};

enum class ItemKind { kString, kWords, kBytes, kKeys };

// A half-open range [start, end) of the data block with the form it is written in. A kString range
// includes its NUL. A kKeys range starts at the key count, not at the first key, and is the kind
// that uses controllerType. The comment is printed for kWords items.
struct Item {
    Item(uint32_t from, uint32_t to, ItemKind what, uint32_t type = 0, std::string note = {})
        : start(from)
        , end(to)
        , kind(what)
        , controllerType(type)
        , comment(std::move(note))
    {
    }
    uint32_t start, end;
    ItemKind kind;
    uint32_t controllerType;
    std::string comment;
};

class Decompiler {
public:
    explicit Decompiler(std::span<const uint8_t> file)
        : bytes(file)
    {
    }

    DecompileResult Run();

private:
    std::string ReadHeader();
    void DecodeCode();
    void FindReferences();
    void Partition();
    std::optional<std::string> Render(bool inlineData);
    std::optional<std::string> RenderInstruction(const Instr& instr, bool inlineData, size_t index);
    std::string RefText(uint32_t offset) const;
    // Whether the item at [offset, end) is long and named by more than one
    // instruction: written inline it would be repeated for each, so the text
    // could grow with the square of the file (the layout form labels it once).
    bool RepeatsLongItem(uint32_t offset, uint32_t end) const;
    std::optional<std::string> InlineString(uint32_t offset) const;
    std::optional<std::vector<uint32_t>> InlineRecord(uint32_t offset) const;
    std::string KeyRows(uint32_t at, uint32_t count, uint32_t type) const;
    void RenderData(std::string& out) const;

    uint32_t DataWord(uint64_t offset) const { return ReadU32(data, offset); }
    // The offset of the first NUL at or after `from` in the data, or dataSize.
    uint32_t NextNul(uint32_t from) const;

    std::span<const uint8_t> bytes;
    std::span<const uint8_t> code, data;
    uint32_t h0 = 0, h4 = 0, h32 = 0, codeSize = 0, dataSize = 0, dataExtra = 0, workSize = 0, codeOffset = 0,
             dataOffset = 0;
    std::vector<Instr> instrs;
    std::vector<uint8_t> trailingCode;
    std::vector<uint32_t> nuls; // offsets of the data's NUL bytes, found once

    // stringRefs and recordRefs hold the offsets as found, even those beyond the data. points
    // holds just those below dataSize, which is why Partition and RefText can look them up in
    // items without a further check.
    std::set<uint32_t> stringRefs, recordRefs, points;
    std::map<uint32_t, uint32_t> refUses;              // data offset -> instructions naming it
    std::map<uint32_t, uint32_t> knownLength;          // record offset -> bytes
    std::map<uint32_t, uint32_t> keyBlockType;         // 2001 record offset -> controller type
    std::vector<std::optional<uint32_t>> instrKeyType; // per instruction: type of its 2001 block
    std::vector<Item> items;
    std::set<uint32_t> labelled; // item starts that get a label
};

// Returns an empty string on success and the error message otherwise. Nothing else may run after
// an error, since code and data are not set then.
std::string Decompiler::ReadHeader()
{
    if (bytes.size() < kScriptHeaderSize) {
        return "not a compiled script: " + std::to_string(bytes.size()) + " bytes, shorter than the " +
               std::to_string(kScriptHeaderSize) + "-byte header";
    }
    h0 = ReadU32(bytes, 0);
    h4 = ReadU32(bytes, 4);
    codeSize = ReadU32(bytes, kHeaderCodeSize);
    dataSize = ReadU32(bytes, kHeaderDataSize);
    dataExtra = ReadU32(bytes, kHeaderDataExtra);
    workSize = ReadU32(bytes, kHeaderWorkSize);
    codeOffset = ReadU32(bytes, kHeaderCodeOffset);
    dataOffset = ReadU32(bytes, kHeaderDataOffset);
    h32 = ReadU32(bytes, 32);
    const uint64_t body = bytes.size() - kScriptHeaderSize;
    // The sum is made in 64 bits because both words come from the file: an offset of 0xFFFFFFF0
    // with a size of 0x20 would wrap to 0x10 in 32 bits and pass the check.
    if (uint64_t{codeOffset} + codeSize > body) {
        return "not a compiled script: its code (" + std::to_string(codeSize) + " bytes at " +
               std::to_string(codeOffset) + ") lies outside the file's " + std::to_string(body) +
               " bytes after the header";
    }
    if (uint64_t{dataOffset} + dataSize > body) {
        return "not a compiled script: its data (" + std::to_string(dataSize) + " bytes at " +
               std::to_string(dataOffset) + ") lies outside the file's " + std::to_string(body) +
               " bytes after the header";
    }
    code = bytes.subspan(kScriptHeaderSize + codeOffset, codeSize);
    data = bytes.subspan(kScriptHeaderSize + dataOffset, dataSize);
    // Every string reference looks for its end: one pass finds them all, so
    // references into data without a NUL do not scan it again each time.
    for (uint32_t at = 0; at < dataSize; ++at) {
        if (data[at] == 0) nuls.push_back(at);
    }
    return {};
}

// Binary search in nuls, which ReadHeader filled in ascending order. A result of dataSize means
// that no NUL follows, so callers compare against it before treating the result as a string's end.
uint32_t Decompiler::NextNul(uint32_t from) const
{
    auto it = std::lower_bound(nuls.begin(), nuls.end(), from);
    return it == nuls.end() ? dataSize : *it;
}

// An instruction is a two-byte opcode, a one-byte word count and that many four-byte words, so one
// with two words takes 3 + 8 = 11 bytes. Decoding stops at the first instruction that the code
// cuts short.
void Decompiler::DecodeCode()
{
    size_t pc = 0;
    while (pc < code.size()) {
        if (pc + 3 > code.size()) break;
        uint16_t opcode = static_cast<uint16_t>(code[pc] | code[pc + 1] << 8);
        uint8_t argc = code[pc + 2];
        if (pc + 3 + 4 * size_t{argc} > code.size()) break;
        Instr instr{opcode, {}, std::nullopt};
        for (size_t i = 0; i < argc; ++i) instr.words.push_back(ReadU32(code, pc + 3 + 4 * i));
        // An unknown opcode or an unusual word count leaves info unset. RenderInstruction relies
        // on this: where info is set, it may index the words by the table's operands without
        // checking the count.
        auto info = FindOpcode(opcode);
        if (info && info->wordCount == argc) instr.info = info;
        instrs.push_back(std::move(instr));
        pc += 3 + 4 * size_t{argc};
    }
    // Whatever is left, from the start of the cut-off instruction on, is kept byte for byte. It is
    // empty when the code ends on an instruction boundary.
    trailingCode.assign(code.begin() + static_cast<std::ptrdiff_t>(pc), code.end());
}

// Collects the data offsets that instructions name and, where the message tells it, the length of
// the record there. The walk must follow code order: a key block's row size depends on the
// controller type that an earlier message created in the same slot.
void Decompiler::FindReferences()
{
    std::map<uint32_t, uint32_t> slotTypes;
    instrKeyType.assign(instrs.size(), std::nullopt);
    for (size_t n = 0; n < instrs.size(); ++n) {
        const Instr& instr = instrs[n];
        // Looked up again by opcode alone, because instr.info is unset when the word count
        // differs, and such an instruction may still name data that needs a label.
        auto info = FindOpcode(instr.opcode);
        if (!info) continue;
        // The handler reads its words whatever the count says; those present point into the data.
        for (size_t i = 0; i < info->wordCount && i < instr.words.size(); ++i) {
            ArgKind kind = info->args[i];
            if (!IsDataRef(kind)) continue;
            uint32_t offset = instr.words[i];
            (kind == ArgKind::kString ? stringRefs : recordRefs).insert(offset);
            ++refUses[offset];
            if (offset < dataSize) points.insert(offset);
        }
        // From here on words are read by fixed position, which needs the full word count.
        if (!instr.info) continue;
        if (IsMessageOpcode(instr.opcode)) {
            // A type message has the object type in front, so its code is word 1 and its record
            // word 2. The others have them at words 0 and 1.
            const size_t codeAt = instr.opcode == kOpSendTypeMessage ? 1 : 0;
            const uint32_t message = instr.words[codeAt] & 0xFFFF;
            const uint32_t at = instr.words[codeAt + 1];
            const uint64_t left = at < dataSize ? dataSize - at : 0;
            if (message == kMsgCreateController && left >= 8) {
                knownLength[at] = 8;
                slotTypes[DataWord(at)] = DataWord(at + 4);
            } else if (message == kMsgDeleteController && left >= 4) {
                knownLength[at] = 4;
            } else if (message == kMsgLoadController && left >= 8) {
                // The load record holds a slot and a key count but no type, so the type comes from
                // the last create seen for that slot. Without one the record gets no known length,
                // and Partition ends it at the next referenced offset.
                auto type = slotTypes.find(DataWord(at));
                if (type == slotTypes.end()) continue;
                const uint32_t recordSize = KeyRecordSize(type->second);
                const int32_t count = static_cast<int32_t>(DataWord(at + 4));
                if (recordSize == 0 || count < 0) continue;
                // The slot word, the count word and then the keys: 3 keys of 16 bytes would give 8
                // + 48 = 56. The 64-bit product cannot wrap, so an absurd count fails the
                // comparison with what is left of the data.
                const uint64_t length = 8 + uint64_t{recordSize} * static_cast<uint32_t>(count);
                if (length > left) continue;
                knownLength[at] = static_cast<uint32_t>(length);
                keyBlockType[at] = type->second;
                // Kept per instruction as well as per offset: two loads may share one record while
                // their slots hold different types, and keyBlockType remembers just the last.
                instrKeyType[n] = type->second;
            }
        } else if (instr.opcode == kOpSendObjectMessages) {
            const uint64_t length = uint64_t{instr.words[0]} * instr.words[2];
            const uint32_t at = instr.words[1];
            // A zero length must not be recorded. Partition steps forward by this length and would
            // never get past the offset.
            if (at < dataSize && length > 0 && length <= dataSize - at) knownLength[at] = static_cast<uint32_t>(length);
        }
    }
}

// Cuts the data into items that follow one another without gaps, in ascending order, so that
// writing them out in turn rebuilds the block. An item may run over a referenced offset inside it,
// for example an instruction naming the tail of a longer string; RefText then writes that
// reference as a label plus a distance.
void Decompiler::Partition()
{
    auto nextPoint = [&](uint32_t p) -> uint32_t {
        auto it = points.upper_bound(p);
        return it == points.end() ? dataSize : *it;
    };
    auto printable = [](uint8_t c) { return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r'; };
    uint32_t p = 0;
    while (p < dataSize) {
        const bool point = points.count(p) != 0;
        const uint32_t next = nextPoint(p);
        if (point && stringRefs.count(p)) {
            const uint32_t nul = NextNul(p);
            // A string without a NUL cannot be a string item. It falls through, to be cut as a
            // record if it is also named as one, or else as unreferenced bytes are.
            if (nul < dataSize) {
                items.push_back({p, nul + 1, ItemKind::kString});
                p = nul + 1;
                continue;
            }
        }
        if (point && recordRefs.count(p)) {
            auto known = knownLength.find(p);
            uint32_t end = known != knownLength.end() ? p + known->second : next;
            // A key block becomes two items. The slot word comes first and carries the label,
            // since that is the address the instruction names; the count and the keys follow as a
            // keys block.
            if (auto keys = keyBlockType.find(p); keys != keyBlockType.end() && known != knownLength.end()) {
                items.push_back(
                    {p, p + 4, ItemKind::kWords, 0, "slot " + std::string(NameOf(ControllerSlotNames(), DataWord(p)))});
                items.push_back({p + 4, end, ItemKind::kKeys, keys->second});
                p = end;
                continue;
            }
            // Whole words first, then the odd bytes: a record from 100 to 110 gives words for 100
            // to 108 and bytes for 108 to 110.
            uint32_t wordsEnd = p + (end - p) / 4 * 4;
            if (wordsEnd > p) items.push_back({p, wordsEnd, ItemKind::kWords});
            if (end > wordsEnd) items.push_back({wordsEnd, end, ItemKind::kBytes});
            p = end;
            continue;
        }
        // Bytes no instruction refers to: strings where they read as text.
        const uint32_t nul = std::min(NextNul(p), next);
        // Taken as text when a NUL ends it before the next referenced offset, at least one
        // character stands before that NUL, and the characters are printable ASCII, tab or line
        // breaks. This choice affects readability, not the bytes written.
        if (nul != next && nul != p && std::all_of(data.begin() + p, data.begin() + nul, printable)) {
            items.push_back({p, nul + 1, ItemKind::kString});
            p = nul + 1;
            continue;
        }
        uint32_t end = nul == next ? next : nul + 1;
        // Joins neighbouring byte runs, so that padding, which arrives here one NUL at a time,
        // becomes one item. A referenced offset starts a new item instead, so that its label falls
        // on its own start.
        if (!items.empty() && items.back().kind == ItemKind::kBytes && items.back().end == p && !point) {
            items.back().end = end;
        } else {
            items.push_back({p, end, ItemKind::kBytes});
        }
        p = end;
    }
    // The label goes on the item that contains the offset, which need not start there. Items begin
    // at 0 and leave no gaps, so the item before the upper bound exists.
    for (uint32_t ref : points) {
        auto it = std::upper_bound(items.begin(), items.end(), ref,
                                   [](uint32_t r, const Item& item) { return r < item.start; });
        labelled.insert(std::prev(it)->start);
    }
}

// Writes a reference for the layout form. With an item from 40 to 60, offset 40 gives @d40 and
// offset 46 gives @d40+6. An offset at or past the end of the data has no item and is written as a
// plain number after the @. Partition must have run.
std::string Decompiler::RefText(uint32_t offset) const
{
    if (offset >= dataSize) return "@" + std::to_string(offset);
    auto it = std::upper_bound(items.begin(), items.end(), offset,
                               [](uint32_t r, const Item& item) { return r < item.start; });
    const Item& item = *std::prev(it);
    std::string text = "@d" + std::to_string(item.start);
    if (offset != item.start) text += "+" + std::to_string(offset - item.start);
    return text;
}

// A range of 1024 bytes may still repeat; one of 1025 named twice may not. The size is the
// caller's: a string is measured without its NUL, a record up to the next referenced offset.
bool Decompiler::RepeatsLongItem(uint32_t offset, uint32_t end) const
{
    auto uses = refUses.find(offset);
    return end - offset > kLongestRepeatedInline && uses != refUses.end() && uses->second > 1;
}

// Gives nothing when the offset is outside the data, when no NUL ends the string, or when it is
// long and shared. Any of these makes the plain form give up.
std::optional<std::string> Decompiler::InlineString(uint32_t offset) const
{
    if (offset >= dataSize) return std::nullopt;
    const uint32_t nul = NextNul(offset);
    if (nul == dataSize || RepeatsLongItem(offset, nul)) return std::nullopt;
    return QuoteString(std::string(data.begin() + offset, data.begin() + nul));
}

// Takes the words up to the next referenced offset, not the known length, so bytes that nobody
// refers to after a record show up as extra words. An offset equal to dataSize is allowed and
// gives an empty record.
std::optional<std::vector<uint32_t>> Decompiler::InlineRecord(uint32_t offset) const
{
    if (offset > dataSize) return std::nullopt;
    auto it = points.upper_bound(offset);
    uint32_t end = it == points.end() ? dataSize : *it;
    if ((end - offset) % 4 != 0 || RepeatsLongItem(offset, end)) return std::nullopt;
    std::vector<uint32_t> words;
    for (uint32_t at = offset; at < end; at += 4) words.push_back(DataWord(at));
    return words;
}

// Writes count rows of keys and the closing End. The first column is an integer. For controllers
// with integer values, the columns from firstValue on are too; for kControllerTcbInt the five
// columns between stay floats. `at` is the first key, after the count word.
std::string Decompiler::KeyRows(uint32_t at, uint32_t count, uint32_t type) const
{
    const uint32_t columns = KeyRecordSize(type) / 4;
    const uint32_t firstValue = type == kControllerTcbInt ? 6 : 1;
    std::string out = "    # " + KeyColumns(type) + "\n";
    for (uint32_t row = 0; row < count; ++row) {
        out += "    ";
        for (uint32_t c = 0; c < columns; ++c) {
            uint32_t word = DataWord(at + 4 * (row * columns + c));
            bool intColumn = c == 0 || (KeyValuesAreInts(type) && c >= firstValue);
            if (c) out += ' ';
            out += intColumn ? FormatInt(word) : FormatFloat(word);
        }
        out += '\n';
    }
    return out + "End\n";
}

// Falls back to the number, so a value without a name is still written and not lost.
std::string NamedOr(const NameTable& table, uint32_t value)
{
    std::string_view name = NameOf(table, value);
    return name.empty() ? FormatInt(value) : std::string(name);
}

// Puts a space before each word, so callers append the result directly and an empty record adds
// nothing. A message of 0 is passed where controller slot and type names must not be applied.
std::string MessageWords(const std::vector<uint32_t>& words, uint32_t message)
{
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        out += ' ';
        if (message >= kMsgCreateController && message <= kMsgDeleteController && i == 0) {
            out += NamedOr(ControllerSlotNames(), words[i]);
        } else if (message == kMsgCreateController && i == 1) {
            out += NamedOr(ControllerTypeNames(), words[i]);
        } else {
            out += FormatWord(words[i]);
        }
    }
    return out;
}

// Gives nothing only in the plain form, when data cannot be written inline; Render then drops the
// whole plain text. With inlineData false there is a text for each instruction. The index finds
// the instruction's entry in instrKeyType.
std::optional<std::string> Decompiler::RenderInstruction(const Instr& instr, bool inlineData, size_t index)
{
    if (!instr.info) {
        std::string out = "raw " + std::to_string(instr.opcode);
        auto info = FindOpcode(instr.opcode);
        for (size_t i = 0; i < instr.words.size(); ++i) {
            bool ref = info && i < info->wordCount && IsDataRef(info->args[i]);
            // A raw statement carries bare words, with no place for an inline string or record, so
            // a data reference here needs the layout form.
            if (ref && inlineData) return std::nullopt;
            out += " " + (ref ? RefText(instr.words[i]) : FormatWord(instr.words[i]));
        }
        return out + "\n";
    }
    const OpcodeInfo& info = *instr.info;
    const std::vector<uint32_t>& w = instr.words;
    const uint16_t op = instr.opcode;
    std::string name(info.command);
    if (FindOpcode(op) && op == kOpSetObjectFloatAlias) name += ":33";

    // Messages: sugar for the controller messages, records inline or by label.
    if (IsMessageOpcode(op) || op == kOpSendMeshMessage) {
        const size_t codeAt = op == kOpSendTypeMessage ? 1 : 0;
        // The full word is compared here, whereas FindReferences masks it to 16 bits. A code with
        // high bits set therefore stays in the general form, where those bits are written out.
        const uint32_t message = w[codeAt];
        const NameTable& codes = op == kOpSendMeshMessage ? MeshMessageNames() : ObjectMessageNames();
        std::string out = name;
        if (op == kOpSendTypeMessage) out += " " + NamedOr(ObjectTypeNames(), w[0]);
        out += " " + NamedOr(codes, message);
        if (!inlineData) return out + " " + RefText(w[codeAt + 1]) + "\n";
        auto record = InlineRecord(w[codeAt + 1]);
        if (!record) return std::nullopt;
        // The short forms have no room for an object type or a different send command, so they
        // serve kOpSendObjectMessage alone, and only when the record has exactly the words they
        // stand for. Extra words, or a slot and type that ControllerMisfit objects to, go to the
        // general form below.
        if (op == kOpSendObjectMessage && message == kMsgCreateController && record->size() == 2 &&
            ControllerMisfit((*record)[0], (*record)[1]).empty()) {
            return "Controller " + NamedOr(ControllerSlotNames(), (*record)[0]) + " " +
                   NamedOr(ControllerTypeNames(), (*record)[1]) + "\n";
        }
        if (op == kOpSendObjectMessage && message == kMsgDeleteController && record->size() == 1) {
            return "DeleteController " + NamedOr(ControllerSlotNames(), (*record)[0]) + "\n";
        }
        if (op == kOpSendObjectMessage && message == kMsgLoadController && instrKeyType[index] && record->size() >= 2) {
            const uint32_t type = *instrKeyType[index];
            // The rows must account for the whole inline record. With 16-byte keys and a count of
            // 3, that is 4 * 3 + 2 = 14 words; a longer record would lose its extra words in a
            // Keys block.
            if (uint64_t{KeyRecordSize(type)} / 4 * (*record)[1] + 2 == record->size()) {
                return "Keys " + NamedOr(ControllerSlotNames(), (*record)[0]) + " " +
                       NamedOr(ControllerTypeNames(), type) + "\n" + KeyRows(w[1] + 8, (*record)[1], type);
            }
        }
        // Mesh messages pass 0 because their codes are numbered apart from the object codes; an
        // equal number must not turn the first word into a slot name.
        return out + MessageWords(*record, op == kOpSendMeshMessage ? 0 : message) + "\n";
    }
    if (op == kOpSendObjectMessages) {
        const uint32_t count = w[0], at = w[1], stride = w[2], message = w[3];
        if (!inlineData) {
            return name + " " + FormatInt(count) + " " + RefText(at) + " " + FormatInt(stride) + " " +
                   NamedOr(ObjectMessageNames(), message) + "\n";
        }
        auto record = InlineRecord(at);
        if (!record) return std::nullopt;
        // A block without rows is written only for a record that is itself empty, which
        // InlineRecord gives only for an offset equal to dataSize.
        const bool empty = count == 0 && stride == 0 && record->empty();
        // The rows must divide the record exactly: 3 rows with a stride of 8 need 6 words, two in
        // each row. Otherwise words would be dropped or read past the end of the record, so the
        // plain form gives up.
        if (!empty && (stride == 0 || stride % 4 != 0 || uint64_t{count} * stride != record->size() * 4)) {
            return std::nullopt;
        }
        std::string out = name + " " + NamedOr(ObjectMessageNames(), message) + "\n";
        const size_t perRow = stride / 4;
        for (uint32_t row = 0; row < count; ++row) {
            std::vector<uint32_t> rowWords(record->begin() + static_cast<std::ptrdiff_t>(row * perRow),
                                           record->begin() + static_cast<std::ptrdiff_t>((row + 1) * perRow));
            out += "   " + MessageWords(rowWords, message) + "\n";
        }
        return out + "End\n";
    }

    std::string out = name;
    const ParamName* param = nullptr;
    for (size_t i = 0; i < info.wordCount; ++i) {
        const uint32_t v = w[i];
        out += ' ';
        switch (info.args[i]) {
        case ArgKind::kInt: {
            if (i == 0 && (op == kOpSetObjectInt || op == kOpSetObjectFloat || op == kOpSetObjectFloatAlias ||
                           op == kOpSetObjectString)) {
                ParamKind kind = op == kOpSetObjectInt      ? ParamKind::kInt
                                 : op == kOpSetObjectString ? ParamKind::kString
                                                            : ParamKind::kFloat;
                // Remembered for the next operand: the parameter named by word 0 decides whether
                // word 1 is written as a colour, a named value or a number. An unknown parameter
                // leaves both as numbers.
                param = FindParam(kind, v);
                out += param ? std::string(param->name) : FormatInt(v);
            } else if (op == kOpSetObjectInt && i == 1 && param && param->isColor) {
                out += FormatColor(v, kOpaque);
            } else if (op == kOpSetObjectInt && i == 1 && param && param->values) {
                out += NamedOr(*param->values, v);
            } else if (op == kOpAddObject && i == 0) {
                out += NamedOr(ObjectTypeNames(), v);
            } else if (op == kOpCreateMesh && i == 0) {
                out += NamedOr(MeshTypeNames(), v);
            } else if (op == kOpSetMeshValue && i == 0) {
                out += NamedOr(MeshValueNames(), v);
            } else if (op == kOpSetMeshValue && i == 1 && w[0] == kMeshParamColor) {
                out += FormatColor(v, kOpaque);
            } else {
                out += FormatInt(v);
            }
            break;
        }
        case ArgKind::kFloat:
            out += FormatFloat(v);
            break;
        case ArgKind::kColor:
            // This default alpha differs from the kOpaque used for colour parameters above. The
            // compiler adds a default alpha to colours written without one, so both sides must
            // agree on the default for each operand.
            out += FormatColor(v, kAmbientAlpha);
            break;
        case ArgKind::kString: {
            if (!inlineData) {
                out += RefText(v);
                break;
            }
            auto text = InlineString(v);
            if (!text) return std::nullopt;
            out += *text;
            break;
        }
        case ArgKind::kRecord: {
            if (!inlineData) {
                out += RefText(v);
                break;
            }
            auto record = InlineRecord(v);
            if (!record) return std::nullopt;
            // MessageWords brings its own leading spaces, so the separator added above is taken
            // back.
            out.pop_back();
            out += MessageWords(*record, 0);
            break;
        }
        default:
            out += FormatInt(v);
            break;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
}

// Writes the items in ascending order. The order matters, because the compiler lays out explicit
// Data items in text order, and that is what puts them back at their offsets.
void Decompiler::RenderData(std::string& out) const
{
    if (items.empty()) return;
    out += "\n# The data block, in order.\n";
    for (const Item& item : items) {
        const std::string label = labelled.count(item.start) ? " @d" + std::to_string(item.start) : "";
        switch (item.kind) {
        case ItemKind::kString:
            out += "Data" + label + " " +
                   QuoteString(std::string(data.begin() + item.start, data.begin() + item.end - 1)) + "\n";
            break;
        case ItemKind::kWords:
            // Long items are split into lines of 32 bytes, eight words each. Only the first line
            // has the label; the rest simply follow it in the block.
            for (uint32_t at = item.start; at < item.end; at += 32) {
                out += "Data" + std::string(at == item.start ? label : "") + " words";
                for (uint32_t w = at; w < std::min(item.end, at + 32); w += 4) out += " " + FormatWord(DataWord(w));
                if (!item.comment.empty()) out += "  # " + item.comment;
                out += "\n";
            }
            break;
        case ItemKind::kBytes:
            for (uint32_t at = item.start; at < item.end; at += 32) {
                out += "Data" + std::string(at == item.start ? label : "") + " bytes " +
                       Hex(data.subspan(at, std::min(item.end, at + 32) - at)) + "\n";
            }
            break;
        case ItemKind::kKeys: {
            // The count is read here to know how many rows to write, but it is not itself in the
            // text: the rows up to End stand for it.
            const uint32_t count = DataWord(item.start);
            out += "Data" + label + " keys " + NamedOr(ControllerTypeNames(), item.controllerType) + "\n";
            out += KeyRows(item.start + 4, count, item.controllerType);
            break;
        }
        }
    }
}

// Builds the text in one of the two forms. The plain form fails when an instruction cannot be
// written inline or when code bytes are left over. The layout form writes those too, along with
// the header fields and gaps that the plain form leaves to the compiler.
std::optional<std::string> Decompiler::Render(bool inlineData)
{
    std::string out;
    std::string header;
    auto field = [&](const char* name, uint32_t value, uint32_t usual) {
        // The plain form names just the fields that differ from the usual value, so an ordinary
        // script has no Header line. The layout form names them all.
        if (!inlineData || value != usual) header += std::string(" ") + name + "=" + FormatHex(value);
    };
    field("signature", h0, kSignature);
    field("version", h4, kFormatVersion);
    field("reserved", h32, 0);
    field("workSize", workSize, 0);
    field("dataExtra", dataExtra, 0);
    if (inlineData) {
        out += "# Compiled scene script.\n";
        if (!header.empty()) out += "Header" + header + "\n";
    } else {
        out += "# Compiled scene script with its exact layout: header words, where code and data lie\n"
               "# (offsets after the 36-byte header), other bytes of the file, and the data block.\n";
        out += "Header" + header + "\n";
        out += "Layout codeOffset=" + std::to_string(codeOffset) + " dataOffset=" + std::to_string(dataOffset) +
               " size=" + std::to_string(bytes.size() - kScriptHeaderSize) + "\n";
        // Bytes of the file that are neither code nor data, where they are not zero.
        std::span<const uint8_t> body = bytes.subspan(kScriptHeaderSize);
        // Marks code and data byte by byte, since the two ranges may come in either order, with
        // gaps before, between and after them.
        std::vector<bool> covered(body.size(), false);
        std::fill(covered.begin() + codeOffset, covered.begin() + codeOffset + codeSize, true);
        std::fill(covered.begin() + dataOffset, covered.begin() + dataOffset + dataSize, true);
        size_t i = 0;
        while (i < body.size()) {
            if (covered[i] || body[i] == 0) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < body.size() && end - i < 32 && !covered[end]) ++end;
            while (end > i && body[end - 1] == 0) --end;
            // A run starts on a non-zero byte, stops after 32 bytes or at code or data, and loses
            // its trailing zeros, while zeros inside it stay. Uncovered bytes 05 00 07 00 00 at 12
            // give the bytes 050007 at 12.
            out += "Fill " + std::to_string(i) + " " + Hex(body.subspan(i, end - i)) + "\n";
            i = end;
        }
    }
    out += "\n";
    for (size_t n = 0; n < instrs.size(); ++n) {
        auto line = RenderInstruction(instrs[n], inlineData, n);
        if (!line) return std::nullopt;
        out += *line;
    }
    if (!trailingCode.empty()) {
        if (inlineData) return std::nullopt;
        out += "rawcode " + Hex(trailingCode) + "  # code bytes after the last whole instruction\n";
    }
    if (!inlineData) RenderData(out);
    return out;
}

// Runs the steps in the order they depend on each other, then tries the plain form and the layout
// form. If neither compiles back to the input, the result has an error and no text.
DecompileResult Decompiler::Run()
{
    DecompileResult result;
    result.error = ReadHeader();
    if (!result.error.empty()) return result;
    DecodeCode();
    FindReferences();
    Partition();
    // The check that the renderings lean on: they may guess at what bytes mean, because a wrong
    // guess changes the compiled bytes and the text is dropped. The comparison covers the length
    // too.
    auto reproduces = [&](const std::string& text) {
        CompileResult again = Compile(text, "decompiled");
        return again.Ok() && std::equal(again.bytes.begin(), again.bytes.end(), bytes.begin(), bytes.end());
    };
    if (auto plain = Render(true); plain && reproduces(*plain)) {
        result.text = std::move(*plain);
        return result;
    }
    auto exact = Render(false);
    if (exact && reproduces(*exact)) {
        result.text = std::move(*exact);
        return result;
    }
    result.error = "internal error: the decompiled text does not compile back to the same bytes";
    return result;
}

} // namespace

DecompileResult Decompile(std::span<const uint8_t> bytes)
{
    Decompiler decompiler(bytes);
    return decompiler.Run();
}

} // namespace tsbc
