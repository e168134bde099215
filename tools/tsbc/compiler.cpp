// Compile: script text to compiled script bytes.
//
// One pass over the lines builds the code as a list of instructions whose
// words may still name data (labels, strings and records to be laid out);
// a second step lays out the data block (explicit Data items first, in text
// order, then the strings and records given inline, each distinct content
// once, in order of first use), resolves the references and writes the file.
#include "lexer.h"
#include "literals.h"
#include "names.h"
#include "tsbc.h"

#include "animation/controller_factory.h"
#include "message_text.h"
#include "objects/scene_object.h"
#include "opcode_table.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tsbc {

namespace {

// A word of the text as a message quotes it: escaped, and cut short when long.
std::string Shown(std::string_view word)
{
    return "'" + ExcerptForMessage(word) + "'";
}

// A word of an instruction or a data item, resolved after layout.
struct WordExpr {
    // The kind decides which of the fields below count: kLiteral uses value, kLabel uses label and
    // addend, kItem uses item as an index into the inline items, and kDataEnd uses none of them.
    // Several functions fill this struct by position in braces, so a field added or moved here
    // changes what those initialisers mean.
    enum class Kind { kLiteral, kLabel, kItem, kDataEnd } kind = Kind::kLiteral;
    uint32_t value = 0;
    std::string label;
    long long addend = 0;
    size_t item = 0;
    // Source line of the word, kept because labels are resolved after the last line has been read,
    // when the current line number no longer tells where the word stood.
    int line = 0;
};

// One step of the code block. When rawBytes is set, bytes is copied as it stands and the opcode
// and words are ignored; otherwise the opcode, a word count and the resolved words are written.
struct CodePiece {
    bool rawBytes = false;
    uint16_t opcode = 0;
    std::vector<WordExpr> words;
    std::vector<uint8_t> bytes;
};

// An explicit Data item: literal bytes and words to resolve, in order.
struct DataPiece {
    // Empty for an unnamed item, which gets no entry in the label table but still takes its place
    // in the data.
    std::string label;
    std::vector<uint8_t> bytes;               // when words is empty
    std::vector<WordExpr> words;              // a words item
    int line = 0;
};

// Bytes for a chosen place in the body, with the offset counted from the body's start and not from
// the file header. They wait here until Finish, because the body's size and the places of code and
// data are not known earlier.
struct FillPiece {
    uint32_t offset;
    std::vector<uint8_t> bytes;
    int line;
};

// Tells how the lines after a block opener are read and what CloseBlock makes of them. kDataKeys
// reads the same rows as kKeys but ends as a Data item instead of an instruction.
enum class BlockKind { kNone, kKeys, kMessages, kDataKeys };

// Where a word's symbolic names come from.
enum class NameContext {
    // Numbers only: TableFor has no table for this context, so a name is reported as an error.
    kNone,
    kObjectType,
    kMeshType,
    kObjectMessage,
    kMeshMessage,
    kMeshValue,
    kSlot,
    kControllerType,
};

// Appends the lowest byte first whatever the host's byte order, so 0x00636261 becomes 61 62 63 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes that were reserved earlier, in the same order as PutU32. The caller must
// have sized the buffer so that at + 4 lies within it; nothing is checked here.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A new context needs a case here and in ContextNoun. Without one it would reach the final return
// and accept numbers only.
const NameTable* TableFor(NameContext context)
{
    switch (context) {
    case NameContext::kObjectType: return &ObjectTypeNames();
    case NameContext::kMeshType: return &MeshTypeNames();
    case NameContext::kObjectMessage: return &ObjectMessageNames();
    case NameContext::kMeshMessage: return &MeshMessageNames();
    case NameContext::kMeshValue: return &MeshValueNames();
    case NameContext::kSlot: return &ControllerSlotNames();
    case NameContext::kControllerType: return &ControllerTypeNames();
    case NameContext::kNone: return nullptr;
    }
    return nullptr;
}

std::string_view ContextNoun(NameContext context)
{
    switch (context) {
    case NameContext::kObjectType: return "object type";
    case NameContext::kMeshType: return "mesh type";
    case NameContext::kObjectMessage: return "message";
    case NameContext::kMeshMessage: return "mesh message";
    case NameContext::kMeshValue: return "mesh value";
    case NameContext::kSlot: return "controller slot";
    case NameContext::kControllerType: return "controller type";
    case NameContext::kNone: return "name";
    }
    return "name";
}

// Tells a numeric data offset such as @16 from a named label such as @intro. Empty text does not
// count as digits.
bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Several opcodes may share one command name; the first in table order wins. The others are
// reached with the Name:OPCODE form that Statement handles.
std::optional<uint16_t> OpcodeByName(std::string_view name)
{
    for (const OpcodeInfo& info : kOpcodeTable) {
        if (!info.command.empty() && info.command == name) return info.opcode;
    }
    return std::nullopt;
}

std::vector<std::string_view> CommandNames()
{
    // The words that are not looked up in the opcode table under their own name are listed by
    // hand, so a new statement word has to be added here too before a misspelling can suggest it.
    std::vector<std::string_view> names = {"Descend", "Ascend", "Controller", "Keys", "DeleteController",
                                           "raw", "rawcode", "Header", "Layout", "Fill", "Data"};
    for (const OpcodeInfo& info : kOpcodeTable) {
        if (!info.command.empty()) names.push_back(info.command);
    }
    return names;
}

// Holds the state of one compilation. Statements append to code, dataPieces, fills and autoItems,
// and Finish turns these into bytes. Run does not reset any of it, so an object serves for one
// text.
class Compiler {
public:
    explicit Compiler(std::string_view fileName) : file(fileName) {}

    CompileResult Run(std::string_view text);

private:
    // ---- reporting ----
    void Error(int line, const std::string& message) { errors.emplace_back(line, message); }
    // Set by the first failure on a line and cleared by Run before the next one.
    bool lineFailed = false;
    // Reports at most one message per line, since later ones on the same line tend to follow from
    // the first. Errors about another line, such as a block's opening line, go through Error
    // directly and leave lineFailed alone.
    void Fail(const std::string& message)
    {
        if (!lineFailed) Error(lineNo, message);
        lineFailed = true;
    }

    // ---- token cursor over the current line ----
    const std::vector<Token>* tokens = nullptr;
    // Index of the next unread token. Operand readers move it past what they accept; on failure
    // the rest of the line is abandoned.
    size_t pos = 0;
    bool AtEnd() const { return pos >= tokens->size(); }
    // Does not check for the end of the line, so callers test AtEnd or Left first.
    const Token& Peek() const { return (*tokens)[pos]; }
    size_t Left() const { return tokens->size() - pos; }

    // ---- statements ----
    void Statement(const std::string& command);
    void Instruction(uint16_t opcode, const OpcodeInfo& info, const std::string& shown);
    void BlockRow();
    void CloseBlock();
    void HeaderStatement(bool layout);
    void FillStatement();
    void DataStatement();
    void ExpectEnd(const std::string& what);

    // ---- operands ----
    std::optional<uint32_t> Number(NameContext context, const std::string& what);
    std::optional<uint32_t> FloatOperand(const std::string& what);
    // A colour; #RRGGBB and r,g,b take `defaultAlpha`.
    std::optional<uint32_t> ColorOperand(uint32_t defaultAlpha = kOpaque);
    std::optional<WordExpr> StringRef();
    std::optional<WordExpr> GenericWord(NameContext context);
    std::optional<std::vector<WordExpr>> WordList(uint32_t messageCode, bool messageContext);
    std::optional<uint32_t> IntValueFor(const ParamName* param);
    std::optional<uint32_t> ParamCode(ParamKind kind, const std::string& command);
    std::optional<std::vector<uint8_t>> HexBytes();
    std::optional<uint32_t> KeyRow(uint32_t type, std::vector<uint8_t>& out);

    // Stamps the word with the current line. CloseBlock relies on this when it sets lineNo back to
    // the block's first line.
    WordExpr Literal(uint32_t value) const { return {WordExpr::Kind::kLiteral, value, {}, 0, 0, lineNo}; }
    WordExpr ItemRef(std::vector<uint8_t> bytes);
    WordExpr RecordRef(const std::vector<WordExpr>& words);
    void Emit(uint16_t opcode, std::vector<WordExpr> words);

    // ---- output ----
    CompileResult Finish();

    std::string file;
    int lineNo = 0;
    std::vector<std::pair<int, std::string>> errors;

    std::vector<CodePiece> code;
    std::vector<DataPiece> dataPieces;
    std::vector<FillPiece> fills;
    // Inline strings and records: content, and the words still to resolve.
    struct AutoItem {
        // For a record with unresolved words these are zeros of the final length. They reserve the
        // space, so later items get their offsets before the words are known.
        std::vector<uint8_t> bytes;
        std::vector<WordExpr> words;
    };
    // Words refer to entries by index, so entries are only appended and never removed or
    // reordered.
    std::vector<AutoItem> autoItems;
    // Index of each item whose bytes are final, by content. Strings and records share the map: the
    // string "abc" and the one-word record 0x00636261 have the same four bytes and become one
    // item.
    std::map<std::vector<uint8_t>, size_t> autoIndex;
    // Line of each label's first definition, used to refuse a second one and to name the first in
    // the message. Offsets are worked out later, in Finish.
    std::map<std::string, int> labelLines;

    // Defaults that stand unless a Header line sets the field; when a field is given twice, the
    // later value wins.
    uint32_t header0 = kSignature, header4 = kFormatVersion, header32 = 0, workSize = 0, dataExtra = 0;
    // Set by any Layout line, even one without fields. Besides allowing chosen offsets it stops
    // Finish from appending kOpEnd, so such a text must spell out its own ending.
    bool hasLayout = false;
    // Unset means computed, which differs from a given 0.
    std::optional<uint32_t> codeOffset, dataOffset, bodySize;
    int headerLine = 0, layoutLine = 0;

    // The controller type last created in each slot, for Keys without a type.
    std::map<uint32_t, uint32_t> slotTypes;

    // The open block, if any.
    BlockKind block = BlockKind::kNone;
    // Line of the block's opener, to which a missing End and the words built in CloseBlock are
    // attributed.
    int blockLine = 0;
    uint32_t blockType = 0, blockSlot = 0, blockCode = 0;
    std::string blockLabel;
    // Key rows already encoded as bytes, since key columns cannot refer to data. Message rows may
    // hold labels and strings and therefore stay as words in blockRows.
    std::vector<uint8_t> blockBytes;
    std::vector<std::vector<WordExpr>> blockRows;
    uint32_t blockCount = 0;
};

// Reads one integer, given as a number or as a name from the context's table. A number is accepted
// in every context, so a value without a name can still be written. The token is consumed only on
// success; on failure the error is already reported and the caller just returns.
std::optional<uint32_t> Compiler::Number(NameContext context, const std::string& what)
{
    if (AtEnd()) {
        Fail("missing " + what);
        return std::nullopt;
    }
    const Token& token = Peek();
    if (token.type == TokenType::kNumber) {
        auto value = ParseIntLiteral(token.text);
        if (!value) {
            Fail("bad number " + Shown(token.text) + " for " + what + " (an integer is expected)");
            return std::nullopt;
        }
        ++pos;
        return value;
    }
    const NameTable* table = TableFor(context);
    if (token.type == TokenType::kWord && table) {
        if (auto value = FindValue(*table, token.text)) {
            ++pos;
            return value;
        }
        std::string message = "unknown " + std::string(ContextNoun(context)) + " " + Shown(token.text);
        std::string suggestion = Suggest(token.text, NamesOf(*table));
        Fail(message + (suggestion.empty() ? "" : " (did you mean '" + suggestion + "'?)"));
        return std::nullopt;
    }
    Fail("expected " + what + ", found " + Shown(token.text));
    return std::nullopt;
}

// Returns the bits of the float, not a converted integer. The number goes to the float parser
// whatever its spelling, unlike in GenericWord, where the spelling picks the type.
std::optional<uint32_t> Compiler::FloatOperand(const std::string& what)
{
    if (AtEnd()) {
        Fail("missing " + what);
        return std::nullopt;
    }
    const Token& token = Peek();
    if (token.type == TokenType::kNumber) {
        if (auto bits = ParseFloatLiteral(token.text)) {
            ++pos;
            return bits;
        }
    }
    Fail("bad number " + Shown(token.text) + " for " + what + " (a float is expected)");
    return std::nullopt;
}

std::optional<uint32_t> Compiler::ColorOperand(uint32_t defaultAlpha)
{
    if (AtEnd()) {
        Fail("missing colour");
        return std::nullopt;
    }
    const Token& token = Peek();
    if (token.type == TokenType::kColor) {
        ++pos;
        return ColorFromHex(token.text, defaultAlpha);
    }
    // The comma after the first number tells a colour given as bytes from a plain number, which is
    // handled by the last line of this function.
    if (token.type == TokenType::kNumber && Left() >= 2 && (*tokens)[pos + 1].type == TokenType::kComma) {
        // r,g,b or r,g,b,a bytes
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (AtEnd() || Peek().type != TokenType::kNumber) {
                Fail("a colour as bytes is r,g,b or r,g,b,a");
                return std::nullopt;
            }
            auto byte = ParseIntLiteral(Peek().text);
            if (!byte || *byte > 255) {
                Fail("colour component " + Shown(Peek().text) + " is not a byte (0 to 255)");
                return std::nullopt;
            }
            // The first component goes to the lowest byte: 255,128,0,64 gives 0x400080FF.
            value |= *byte << (8 * i);
            ++pos;
            // From the third component on, the colour ends where no comma follows; after the first
            // two a comma is required.
            if (i >= 2 && (AtEnd() || Peek().type != TokenType::kComma)) return value;
            if (i == 3) break;
            if (AtEnd() || Peek().type != TokenType::kComma) {
                Fail("a colour as bytes is r,g,b or r,g,b,a");
                return std::nullopt;
            }
            ++pos;
        }
        return value;
    }
    return Number(NameContext::kNone, "colour (#RRGGBB, r,g,b or a number)");
}

// Returns a reference to an inline item with these bytes, adding the item only when the content is
// new. Only bytes that are final may come here, because sharing is decided by content.
WordExpr Compiler::ItemRef(std::vector<uint8_t> bytes)
{
    // The map copies the bytes as its key, which leaves the original free to be moved into the new
    // item. The index passed is the one the item will get from the push_back below, so the two
    // steps must stay together.
    auto [it, added] = autoIndex.try_emplace(bytes, autoItems.size());
    if (added) autoItems.push_back({std::move(bytes), {}});
    WordExpr word{WordExpr::Kind::kItem, 0, {}, 0, it->second, lineNo};
    return word;
}

WordExpr Compiler::RecordRef(const std::vector<WordExpr>& words)
{
    // An empty record takes no space: its reference resolves to the size of the data block, the
    // offset just past the last byte.
    if (words.empty()) return {WordExpr::Kind::kDataEnd, 0, {}, 0, 0, lineNo};
    bool literal = std::all_of(words.begin(), words.end(),
                               [](const WordExpr& w) { return w.kind == WordExpr::Kind::kLiteral; });
    if (literal) {
        std::vector<uint8_t> bytes;
        for (const WordExpr& w : words) PutU32(bytes, w.value);
        return ItemRef(std::move(bytes));
    }
    // Words that refer to data are resolved after layout: never shared.
    autoItems.push_back({std::vector<uint8_t>(4 * words.size()), words});
    return {WordExpr::Kind::kItem, 0, {}, 0, autoItems.size() - 1, lineNo};
}

// Accepts a quoted string, stored inline with a closing zero byte, or a label. A label is not
// checked here, as its Data item may come later in the text.
std::optional<WordExpr> Compiler::StringRef()
{
    if (AtEnd()) {
        Fail("missing string");
        return std::nullopt;
    }
    const Token& token = Peek();
    if (token.type == TokenType::kString) {
        ++pos;
        std::vector<uint8_t> bytes(token.text.begin(), token.text.end());
        bytes.push_back(0);
        return ItemRef(std::move(bytes));
    }
    if (token.type == TokenType::kLabel) {
        ++pos;
        return WordExpr{WordExpr::Kind::kLabel, 0, token.text, token.addend, 0, lineNo};
    }
    Fail("expected a string in quotes, found " + Shown(token.text));
    return std::nullopt;
}

// Reads one word whose type follows from its spelling, for places where no table says what is
// expected. The caller must make sure a token is left, since Peek is used at once.
std::optional<WordExpr> Compiler::GenericWord(NameContext context)
{
    const Token& token = Peek();
    switch (token.type) {
    case TokenType::kNumber: {
        // The spelling alone picks integer or float bits, so a float written like an integer ends
        // up as an integer here.
        auto value = LooksLikeFloat(token.text) ? ParseFloatLiteral(token.text) : ParseIntLiteral(token.text);
        if (!value) {
            Fail("bad number " + Shown(token.text));
            return std::nullopt;
        }
        ++pos;
        return Literal(*value);
    }
    case TokenType::kColor:
        ++pos;
        return Literal(ColorFromHex(token.text, kOpaque));
    case TokenType::kLabel:
        ++pos;
        return WordExpr{WordExpr::Kind::kLabel, 0, token.text, token.addend, 0, lineNo};
    case TokenType::kString: {
        auto ref = StringRef();
        return ref;
    }
    case TokenType::kWord: {
        if (context != NameContext::kNone) {
            auto value = Number(context, std::string(ContextNoun(context)));
            if (!value) return std::nullopt;
            return Literal(*value);
        }
        Fail("unexpected name " + Shown(token.text) + " where a number is expected");
        return std::nullopt;
    }
    default:
        Fail("unexpected " + Shown(token.text));
        return std::nullopt;
    }
}

std::optional<std::vector<WordExpr>> Compiler::WordList(uint32_t messageCode, bool messageContext)
{
    std::vector<WordExpr> words;
    while (!AtEnd()) {
        NameContext context = NameContext::kNone;
        // For the controller messages the first word may be a slot name, and for
        // kMsgCreateController the second may be a controller type name. The range test relies on
        // these message codes being consecutive, with create first and delete last.
        if (messageContext && messageCode >= kMsgCreateController && messageCode <= kMsgDeleteController) {
            if (words.empty()) context = NameContext::kSlot;
            if (words.size() == 1 && messageCode == kMsgCreateController) context = NameContext::kControllerType;
        }
        auto word = GenericWord(context);
        if (!word) return std::nullopt;
        words.push_back(*word);
    }
    return words;
}

// Reads the parameter of a SetObject command. A name must belong to the kind the command sets; a
// number is passed on without that check, which leaves room for codes that have no name.
std::optional<uint32_t> Compiler::ParamCode(ParamKind kind, const std::string& command)
{
    if (AtEnd()) {
        Fail("missing parameter code");
        return std::nullopt;
    }
    const Token& token = Peek();
    if (token.type != TokenType::kWord) return Number(NameContext::kNone, "parameter code");
    const ParamName* param = FindParam(token.text);
    if (param && param->kind == kind) {
        ++pos;
        return param->code;
    }
    if (param) {
        // Indexed by the numeric value of ParamKind, so the order must match that enum and a new
        // kind needs an entry.
        static constexpr std::string_view kSetter[] = {"SetObjectInt", "SetObjectFloat", "SetObjectString"};
        Fail(Shown(token.text) + " is set with " + std::string(kSetter[static_cast<int>(param->kind)]) +
             ", not " + command);
        return std::nullopt;
    }
    std::vector<std::string_view> names;
    for (const ParamName& p : ParamNames()) {
        if (p.kind == kind) names.push_back(p.name);
    }
    std::string suggestion = Suggest(token.text, names);
    Fail("unknown parameter " + Shown(token.text) +
         (suggestion.empty() ? "" : " (did you mean '" + suggestion + "'?)"));
    return std::nullopt;
}

// The parameter decides the syntax of its value: a colour, one of its named values, or an integer.
// A null parameter, as for a numeric code that is not in the table, takes a plain integer.
std::optional<uint32_t> Compiler::IntValueFor(const ParamName* param)
{
    if (param && param->isColor) return ColorOperand();
    if (param && param->values && !AtEnd() && Peek().type == TokenType::kWord) {
        if (auto value = FindValue(*param->values, Peek().text)) {
            ++pos;
            return value;
        }
        std::string suggestion = Suggest(Peek().text, NamesOf(*param->values));
        Fail("unknown value " + Shown(Peek().text) + " for " + std::string(param->name) +
             (suggestion.empty() ? "" : " (did you mean '" + suggestion + "'?)"));
        return std::nullopt;
    }
    return Number(NameContext::kNone, "value");
}

// Does not check the number of words. Finish writes the count as one byte, so callers must keep it
// at 255 or less, as the raw statement does explicitly.
void Compiler::Emit(uint16_t opcode, std::vector<WordExpr> words)
{
    CodePiece piece;
    piece.opcode = opcode;
    piece.words = std::move(words);
    code.push_back(std::move(piece));
}

// Stays silent when the line has already failed, so callers that go on to store something test
// lineFailed afterwards.
void Compiler::ExpectEnd(const std::string& what)
{
    if (!AtEnd() && !lineFailed) {
        Fail("too many arguments for " + what + " (unexpected " + Shown(Peek().text) + ")");
    }
}

// Parses the operands of one command and emits it. Commands with their own syntax have a case; the
// others follow the argument kinds in the opcode table. An early return means that an error was
// reported or a block was opened, and nothing is emitted then.
void Compiler::Instruction(uint16_t opcode, const OpcodeInfo& info, const std::string& shown)
{
    std::vector<WordExpr> words;
    auto add = [&](std::optional<uint32_t> v) {
        if (v) words.push_back(Literal(*v));
        return v.has_value();
    };
    auto addRef = [&](std::optional<WordExpr> w) {
        if (w) words.push_back(*w);
        return w.has_value();
    };
    // Used in messages only; the singular is chosen for a word count of 1.
    const std::string argumentsHint = std::to_string(info.wordCount) + " argument" + (info.wordCount == 1 ? "" : "s");

    switch (opcode) {
    case kOpSendObjectMessages: {
        // One operand opens a block and emits nothing yet. CloseBlock later builds the four words
        // from the rows, so count and stride need not be written by hand.
        if (Left() == 1) {
            // The block form: one row per message record.
            auto messageCode = Number(NameContext::kObjectMessage, "message code");
            if (!messageCode) return;
            // Run sends the following lines to BlockRow as long as this is set.
            block = BlockKind::kMessages;
            blockLine = lineNo;
            blockCode = *messageCode;
            blockRows.clear();
            return;
        }
        // The long form has exactly four tokens: a label with an offset is a single token, so
        // count, array, stride and code make four.
        if (Left() != 4) {
            Fail(shown + " takes a message code (followed by a block of records and End), "
                         "or count, @array, stride and code");
            return;
        }
        if (!add(Number(NameContext::kNone, "count"))) return;
        if (AtEnd() || Peek().type != TokenType::kLabel) {
            Fail("expected the records' data as a @label");
            return;
        }
        if (!addRef(StringRef())) return;
        if (!add(Number(NameContext::kNone, "stride"))) return;
        if (!add(Number(NameContext::kObjectMessage, "message code"))) return;
        break;
    }
    case kOpSendObjectMessage:
    case kOpSendTypeMessage:
    case kOpBroadcastMessage:
    case kOpSendMeshMessage: {
        // Only the type message has a word before the message code, so its emitted words are type,
        // code and record.
        if (opcode == kOpSendTypeMessage && !add(Number(NameContext::kObjectType, "object type"))) return;
        NameContext codeNames = opcode == kOpSendMeshMessage ? NameContext::kMeshMessage : NameContext::kObjectMessage;
        auto messageCode = Number(codeNames, "message code");
        if (!messageCode) return;
        words.push_back(Literal(*messageCode));
        // A lone label stands for the record itself, which then lives in a Data item. With more
        // words on the line a label is one field inside an inline record instead.
        if (Left() == 1 && Peek().type == TokenType::kLabel) {
            addRef(StringRef());
        } else {
            auto list = WordList(*messageCode, opcode != kOpSendMeshMessage);
            if (!list) return;
            // Lets a later Keys line leave out the type, just as after a Controller line. Both
            // words must be literals, since a label has no value before layout. The other message
            // commands do not update the map.
            if (opcode == kOpSendObjectMessage && *messageCode == kMsgCreateController && list->size() >= 2 &&
                (*list)[0].kind == WordExpr::Kind::kLiteral && (*list)[1].kind == WordExpr::Kind::kLiteral) {
                slotTypes[(*list)[0].value] = (*list)[1].value;
            }
            words.push_back(RecordRef(*list));
        }
        break;
    }
    case kOpSetObjectInt: {
        // Leaves the switch with no words, so the count check below reports how many arguments are
        // needed.
        if (AtEnd()) break;
        // Looked up before ParamCode consumes the name. The parameter is needed afterwards to
        // choose the syntax of the value.
        const ParamName* param = !AtEnd() && Peek().type == TokenType::kWord ? FindParam(Peek().text) : nullptr;
        if (!add(ParamCode(ParamKind::kInt, shown))) return;
        // A code given as a number may still be a known parameter, so colours and named values
        // work for it as well.
        if (!param) param = FindParam(ParamKind::kInt, words[0].value);
        if (!add(IntValueFor(param))) return;
        break;
    }
    case kOpSetMeshValue: {
        auto which = Number(NameContext::kMeshValue, "mesh value");
        if (!add(which)) return;
        // Mesh value 0 also takes a colour that does not start with a number. For the other
        // values, and for numbers here, the next branch looks for a comma to tell r,g,b from a
        // plain number.
        if (*which == 0 && !AtEnd() && Peek().type != TokenType::kNumber) {
            if (!add(ColorOperand())) return;
        } else if (!AtEnd() && Peek().type == TokenType::kNumber && Left() >= 2 &&
                   (*tokens)[pos + 1].type == TokenType::kComma) {
            if (!add(ColorOperand())) return;
        } else if (!add(Number(NameContext::kNone, "value"))) {
            return;
        }
        break;
    }
    default:
        // Each pass consumes one argument and adds one word, so i is also the number of arguments
        // read so far, as the message says.
        for (int i = 0; i < info.wordCount; ++i) {
            if (AtEnd()) {
                Fail(shown + " takes " + argumentsHint + ", got " + std::to_string(i));
                return;
            }
            bool ok = false;
            switch (info.args[i]) {
            case ArgKind::kInt:
                // The table knows these first arguments only as integers; the opcode tells that
                // they are parameter codes and of which kind.
                if (i == 0 && (opcode == kOpSetObjectFloat || opcode == kOpSetObjectFloatAlias)) {
                    ok = add(ParamCode(ParamKind::kFloat, shown));
                } else if (i == 0 && opcode == kOpSetObjectString) {
                    ok = add(ParamCode(ParamKind::kString, shown));
                } else {
                    // Only the first argument of these two commands has names; the others are
                    // plain integers.
                    NameContext context = opcode == kOpAddObject && i == 0    ? NameContext::kObjectType
                                          : opcode == kOpCreateMesh && i == 0 ? NameContext::kMeshType
                                                                              : NameContext::kNone;
                    ok = add(Number(context, "argument " + std::to_string(i + 1) + " of " + shown));
                }
                break;
            case ArgKind::kShort:
            case ArgKind::kCount:
            case ArgKind::kStride:
                ok = add(Number(NameContext::kNone, "argument " + std::to_string(i + 1) + " of " + shown));
                break;
            case ArgKind::kFloat:
                ok = add(FloatOperand("argument " + std::to_string(i + 1) + " of " + shown));
                break;
            case ArgKind::kColor:
                // Colour arguments from the table pass kAmbientAlpha as default, while the other
                // colour readers use kOpaque.
                ok = add(ColorOperand(kAmbientAlpha));
                break;
            case ArgKind::kString:
            case ArgKind::kArray:
                ok = addRef(StringRef());
                break;
            case ArgKind::kRecord: {
                // A single label points to a record in a Data item. Otherwise the rest of the line
                // is the record, however many words it has, so a record can only be the last
                // argument.
                if (Left() == 1 && Peek().type == TokenType::kLabel) {
                    ok = addRef(StringRef());
                } else {
                    auto list = WordList(0, false);
                    ok = list.has_value();
                    if (ok) words.push_back(RecordRef(*list));
                    pos = tokens->size();
                }
                break;
            }
            }
            if (!ok) return;
        }
        break;
    }
    if (lineFailed) return;
    // Reached with too few words when a case above left the switch early, as kOpSetObjectInt does
    // without operands.
    if (words.size() < info.wordCount) {
        Fail(shown + " takes " + argumentsHint + ", got " + std::to_string(words.size()));
        return;
    }
    if (!AtEnd()) {
        Fail(shown + " takes " + argumentsHint + ": unexpected " + Shown(Peek().text));
        return;
    }
    Emit(opcode, std::move(words));
}

// Reads the rest of the line as hex digits, where spaces may fall between any pairs. With no
// tokens left it returns an empty list, which is not an error.
std::optional<std::vector<uint8_t>> Compiler::HexBytes()
{
    std::vector<uint8_t> bytes;
    while (!AtEnd()) {
        const Token& token = Peek();
        // Hex digits lex as numbers or words depending on their first character.
        std::string digits = token.text;
        // Each token must hold whole bytes: 0a1b gives 0A 1B, while abc is refused even if another
        // odd token follows.
        bool hex = (token.type == TokenType::kNumber || token.type == TokenType::kWord) && digits.size() % 2 == 0 &&
                   std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!hex) {
            Fail("bad hex bytes " + Shown(token.text) + " (pairs of hex digits expected)");
            return std::nullopt;
        }
        for (size_t i = 0; i < digits.size(); i += 2) {
            // The digits were checked above, so stoul always finds a valid pair and cannot throw.
            bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
        }
        ++pos;
    }
    return bytes;
}

void Compiler::HeaderStatement(bool layout)
{
    (layout ? layoutLine : headerLine) = lineNo;
    if (layout) hasLayout = true;
    while (!AtEnd()) {
        // A field is three tokens: name, equals sign and value. Testing Left first keeps the look
        // at the next token within the line.
        if (Peek().type != TokenType::kWord || Left() < 3 || (*tokens)[pos + 1].type != TokenType::kEquals) {
            Fail(std::string(layout ? "Layout" : "Header") + " takes fields as name=value");
            return;
        }
        std::string key = Peek().text;
        pos += 2;
        auto value = Number(NameContext::kNone, key);
        if (!value) return;
        // The layout flag is part of every test, so a Layout field on a Header line counts as
        // unknown, and the reverse. Fields take effect as they are read; if a later one fails, the
        // reported error keeps any output from being produced.
        if (!layout && key == "signature") header0 = *value;
        else if (!layout && key == "version") header4 = *value;
        else if (!layout && key == "reserved") header32 = *value;
        else if (!layout && key == "workSize") workSize = *value;
        else if (!layout && key == "dataExtra") dataExtra = *value;
        else if (layout && key == "codeOffset") codeOffset = *value;
        else if (layout && key == "dataOffset") dataOffset = *value;
        else if (layout && key == "size") bodySize = *value;
        else {
            Fail("unknown " + std::string(layout ? "Layout" : "Header") + " field " + Shown(key) + " (" +
                 (layout ? "codeOffset, dataOffset, size" : "signature, version, reserved, workSize, dataExtra") + ")");
            return;
        }
    }
}

void Compiler::FillStatement()
{
    auto offset = Number(NameContext::kNone, "offset");
    if (!offset) return;
    auto bytes = HexBytes();
    if (!bytes) return;
    fills.push_back({*offset, std::move(*bytes), lineNo});
}

// Builds one data item. Pieces are laid out in the order they are pushed, so each branch either
// pushes the piece at the end or, for keys, leaves that to CloseBlock.
void Compiler::DataStatement()
{
    DataPiece piece;
    piece.line = lineNo;
    if (!AtEnd() && Peek().type == TokenType::kLabel) {
        const Token& label = Peek();
        // A label of digits would be taken for a numeric offset wherever it is used, so it cannot
        // name an item.
        if (label.addend != 0 || AllDigits(label.text)) {
            Fail("a Data label is a name like @intro, without an offset");
            return;
        }
        auto [it, added] = labelLines.try_emplace(label.text, lineNo);
        if (!added) {
            Fail("label @" + label.text + " is already defined on line " + std::to_string(it->second));
            return;
        }
        piece.label = label.text;
        ++pos;
    }
    // A Data line with only a label marks a position: it takes no bytes and has the offset of
    // whatever follows it.
    if (AtEnd()) {
        dataPieces.push_back(std::move(piece));
        return;
    }
    const Token& token = Peek();
    if (token.type == TokenType::kString) {
        piece.bytes.assign(token.text.begin(), token.text.end());
        piece.bytes.push_back(0);
        ++pos;
        ExpectEnd("a Data string");
    } else if (token.type == TokenType::kWord && token.text == "words") {
        ++pos;
        while (!AtEnd()) {
            auto word = GenericWord(NameContext::kNone);
            if (!word) return;
            // GenericWord turns a quoted string into an inline item, which has no name and lies
            // after the explicit data, so it is refused here. Labels are allowed and resolved in
            // Finish.
            if (word->kind == WordExpr::Kind::kItem) {
                Fail("Data words cannot hold strings; give the string its own Data item");
                return;
            }
            piece.words.push_back(*word);
        }
    } else if (token.type == TokenType::kWord && token.text == "bytes") {
        ++pos;
        auto bytes = HexBytes();
        if (!bytes) return;
        piece.bytes = std::move(*bytes);
    } else if (token.type == TokenType::kWord && token.text == "keys") {
        ++pos;
        auto type = Number(NameContext::kControllerType, "controller type");
        if (!type) return;
        // A size of 0 means the rows of this type cannot be checked or encoded, so the block is
        // not opened.
        if (KeyRecordSize(*type) == 0) {
            Fail("controller type " + std::to_string(*type) + " has no key layout; write its block as Data words");
            return;
        }
        ExpectEnd("Data keys");
        if (lineFailed) return;
        block = BlockKind::kDataKeys;
        blockLine = lineNo;
        blockType = *type;
        // The piece itself is local to this call, so its label is carried over to CloseBlock. No
        // other statement runs inside the block, which keeps the item in text order.
        blockLabel = piece.label;
        blockBytes.clear();
        blockCount = 0;
        return;
    } else {
        Fail("Data takes a string, 'words ...', 'bytes ...' or 'keys TYPE'");
        return;
    }
    if (!lineFailed) dataPieces.push_back(std::move(piece));
}

// Checks one line of a key table and appends it to out, four bytes per column. It reads the whole
// line from the first token and ignores pos. A bad column may leave part of the row in out; the
// error reported with it prevents any output.
std::optional<uint32_t> Compiler::KeyRow(uint32_t type, std::vector<uint8_t>& out)
{
    const uint32_t columns = KeyRecordSize(type) / 4;
    if (tokens->size() != columns) {
        Fail("key row has " + std::to_string(tokens->size()) + " value" + (tokens->size() == 1 ? "" : "s") + ", " +
             std::string(NameOf(ControllerTypeNames(), type)) + " keys need " + std::to_string(columns) + " (" +
             KeyColumns(type) + ")");
        return std::nullopt;
    }
    // The last value columns of int controllers are integers, all others floats.
    const uint32_t firstValue = type == kControllerTcbInt ? 6 : 1;
    for (uint32_t c = 0; c < columns; ++c) {
        const Token& token = (*tokens)[c];
        bool intColumn = c == 0 || (KeyValuesAreInts(type) && c >= firstValue);
        std::optional<uint32_t> value;
        if (token.type == TokenType::kNumber) {
            value = intColumn ? ParseIntLiteral(token.text) : ParseFloatLiteral(token.text);
        }
        if (!value) {
            Fail("bad number " + Shown(token.text) + " in key row (column " + std::to_string(c + 1) + " takes " +
                 (intColumn ? "an integer" : "a float") + ")");
            return std::nullopt;
        }
        PutU32(out, *value);
    }
    return columns;
}

// Handles a line inside an open block. A failed row is not stored or counted, but the block stays
// open, so errors in later rows are reported as well.
void Compiler::BlockRow()
{
    if (block == BlockKind::kMessages) {
        auto list = WordList(blockCode, true);
        if (!list) return;
        if (list->empty()) return;
        // The block has a single stride, taken from its first stored row, so a row of another
        // length would shift the records after it.
        if (!blockRows.empty() && list->size() != blockRows.front().size()) {
            Fail("record has " + std::to_string(list->size()) + " words, the block's first record has " +
                 std::to_string(blockRows.front().size()) + " (every record takes the same stride)");
            return;
        }
        blockRows.push_back(std::move(*list));
        return;
    }
    if (KeyRow(blockType, blockBytes)) ++blockCount;
}

// Turns the collected rows into an instruction or a data item and ends the block. Run calls it
// only for a proper End; a block without one is dropped with an error.
void Compiler::CloseBlock()
{
    const int saveLine = lineNo;
    // Words made below take their line from lineNo, so errors found at layout point to the block's
    // opener and not to its End.
    lineNo = blockLine;
    switch (block) {
    case BlockKind::kKeys: {
        // The record is slot, key count and then the keys: two rows of four columns give 2 + 8 =
        // 10 words, or 40 bytes.
        std::vector<WordExpr> words = {Literal(blockSlot), Literal(blockCount)};
        // The bytes go back to words because RecordRef takes words. They are all literal, so equal
        // key tables share one item.
        for (size_t i = 0; i + 4 <= blockBytes.size(); i += 4) {
            uint32_t v = blockBytes[i] | blockBytes[i + 1] << 8 | blockBytes[i + 2] << 16 |
                         static_cast<uint32_t>(blockBytes[i + 3]) << 24;
            words.push_back(Literal(v));
        }
        Emit(kOpSendObjectMessage, {Literal(kMsgLoadController), RecordRef(words)});
        break;
    }
    case BlockKind::kMessages: {
        std::vector<WordExpr> all;
        for (auto& row : blockRows) all.insert(all.end(), row.begin(), row.end());
        // In bytes, not words: three rows of two words give count 3, stride 8 and 24 bytes of
        // data. With no rows both count and stride are 0 and the record reference is the end of
        // the data.
        uint32_t stride = blockRows.empty() ? 0 : static_cast<uint32_t>(4 * blockRows.front().size());
        Emit(kOpSendObjectMessages, {Literal(static_cast<uint32_t>(blockRows.size())), RecordRef(all), Literal(stride),
                                     Literal(blockCode)});
        break;
    }
    case BlockKind::kDataKeys: {
        DataPiece piece;
        piece.label = blockLabel;
        piece.line = blockLine;
        // The item starts with the key count but holds no slot, unlike the record of a Keys block.
        PutU32(piece.bytes, blockCount);
        piece.bytes.insert(piece.bytes.end(), blockBytes.begin(), blockBytes.end());
        dataPieces.push_back(std::move(piece));
        break;
    }
    case BlockKind::kNone: break;
    }
    lineNo = saveLine;
    block = BlockKind::kNone;
}

// Runs one command, with pos already past its name. Words with a syntax of their own are handled
// first; what remains is looked up in the opcode table and passed to Instruction.
void Compiler::Statement(const std::string& command)
{
    if (command == "Header" || command == "Layout") return HeaderStatement(command == "Layout");
    if (command == "Fill") return FillStatement();
    if (command == "Data") return DataStatement();
    if (command == "rawcode") {
        auto bytes = HexBytes();
        if (!bytes) return;
        CodePiece piece;
        piece.rawBytes = true;
        piece.bytes = std::move(*bytes);
        code.push_back(std::move(piece));
        return;
    }
    if (command == "raw") {
        auto opcode = Number(NameContext::kNone, "opcode");
        if (!opcode) return;
        // The opcode takes two bytes in the file, so a larger one would be cut.
        if (*opcode > 0xFFFF) return Fail("opcode " + std::to_string(*opcode) + " does not fit 16 bits");
        std::vector<WordExpr> words;
        while (!AtEnd()) {
            auto word = GenericWord(NameContext::kNone);
            if (!word) return;
            words.push_back(*word);
        }
        // The word count is a single byte in the file.
        if (words.size() > 255) return Fail("an instruction holds at most 255 words");
        Emit(static_cast<uint16_t>(*opcode), std::move(words));
        return;
    }
    if (command == "Controller" || command == "DeleteController") {
        auto slot = Number(NameContext::kSlot, "controller slot");
        if (!slot) return;
        std::vector<WordExpr> words = {Literal(*slot)};
        if (command == "Controller") {
            auto type = Number(NameContext::kControllerType, "controller type");
            if (!type) return;
            // ControllerMisfit returns an empty text when the pair fits. It is asked before
            // slotTypes changes, so a refused type is not remembered.
            if (std::string misfit = ControllerMisfit(*slot, *type); !misfit.empty()) return Fail(misfit);
            words.push_back(Literal(*type));
            // The map is keyed by slot alone, and an entry stays until another create line for the
            // slot replaces it; DeleteController does not remove it.
            slotTypes[*slot] = *type;
        }
        ExpectEnd(command);
        if (lineFailed) return;
        Emit(kOpSendObjectMessage, {Literal(command == "Controller" ? kMsgCreateController : kMsgDeleteController), RecordRef(words)});
        return;
    }
    if (command == "Keys") {
        auto slot = Number(NameContext::kSlot, "controller slot");
        if (!slot) return;
        std::optional<uint32_t> type;
        if (!AtEnd()) {
            type = Number(NameContext::kControllerType, "controller type");
            if (!type) return;
        } else if (auto known = slotTypes.find(*slot); known != slotTypes.end()) {
            type = known->second;
        } else {
            return Fail("Keys needs the controller type (no Controller line for this slot before it)");
        }
        ExpectEnd("Keys");
        if (lineFailed) return;
        if (KeyRecordSize(*type) == 0) {
            return Fail("controller type " + std::to_string(*type) +
                        " has no key layout; send its block with SendObjectMessage load-controller");
        }
        block = BlockKind::kKeys;
        blockLine = lineNo;
        blockSlot = *slot;
        blockType = *type;
        blockBytes.clear();
        blockCount = 0;
        return;
    }

    std::string name = command;
    if (name == "Descend") name = "DescendObject";
    if (name == "Ascend") name = "AscendObject";
    std::optional<uint16_t> opcode;
    if (size_t colon = name.find(':'); colon != std::string::npos) {
        // Name:OPCODE: the command's syntax under another opcode of the same command.
        auto number = ParseIntLiteral(name.substr(colon + 1));
        name.resize(colon);
        auto info = number && *number <= 0xFFFF ? FindOpcode(static_cast<uint16_t>(*number)) : std::nullopt;
        // The number must belong to the same command, because the operands are parsed by the table
        // entry of that opcode. Name:7, for example, passes only if entry 7 exists and has the
        // command Name.
        if (!info || info->command != name) {
            return Fail(Shown(command) + ": opcode after ':' must be one that calls " + name);
        }
        opcode = static_cast<uint16_t>(*number);
    } else {
        opcode = OpcodeByName(name);
    }
    if (!opcode) {
        std::string suggestion = Suggest(command, CommandNames());
        return Fail("unknown command " + Shown(command) +
                    (suggestion.empty() ? "" : " (did you mean '" + suggestion + "'?)"));
    }
    Instruction(*opcode, *FindOpcode(*opcode), command);
}

// Splits the text at line feeds, parses each line and goes on after errors, so one run reports
// problems from the whole text.
CompileResult Compiler::Run(std::string_view text)
{
    size_t start = 0;
    // The bound is inclusive, so the empty line after a final line feed, or an empty text, still
    // makes one pass; the break at the end of the body stops the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++lineNo;
        lineFailed = false;
        LexedLine lexed = LexLine(line);
        // Points into a local of this pass, so the token cursor is valid only until the line is
        // done. Finish runs after the loop and must not use it.
        tokens = &lexed.tokens;
        pos = 0;
        if (!lexed.error.empty()) {
            Fail(lexed.error);
        } else if (!lexed.tokens.empty()) {
            const Token& first = lexed.tokens.front();
            if (block != BlockKind::kNone) {
                if (first.type == TokenType::kWord && first.text == "End" && lexed.tokens.size() == 1) {
                    // End closes a block only when it stands alone; with anything after it the
                    // line goes to BlockRow, which reports it.
                    CloseBlock();
                } else if (first.type == TokenType::kWord && first.text != "End" &&
                           block != BlockKind::kMessages) {
                    // A command inside a key table: the table lacks its End.
                    Error(blockLine, "Keys block has no End");
                    // The block is dropped and the command runs as usual. Its own errors still
                    // show, since Error does not set lineFailed. Message blocks are left out of
                    // this test because their rows may begin with a slot name.
                    block = BlockKind::kNone;
                    pos = 1;
                    Statement(first.text);
                } else {
                    BlockRow();
                }
            } else if (first.type != TokenType::kWord) {
                Fail("a line starts with a command, not " + Shown(first.text));
            } else {
                pos = 1;
                Statement(first.text);
            }
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    if (block != BlockKind::kNone) {
        Error(blockLine, block == BlockKind::kMessages ? "SendObjectMessages block has no End" : "Keys block has no End");
    }
    return Finish();
}

// Fixes the offsets first, then resolves words, then encodes and places the blocks. The order
// matters: a word can refer to an item further on or to the end of the data, so no word is
// resolved before the data size is known.
CompileResult Compiler::Finish()
{
    // Data layout: explicit items, then inline ones.
    std::map<std::string, uint32_t> labels;
    std::vector<uint8_t> data;
    // Start offset of each piece with words, to be filled in after the labels have offsets. The
    // pointers stay valid because dataPieces does not change any more.
    std::vector<std::pair<size_t, const DataPiece*>> wordPieces;
    for (const DataPiece& piece : dataPieces) {
        // The label gets the size of the data so far. Items are packed without padding: after a
        // first item "hi", which takes 3 bytes, the next label is at 3.
        if (!piece.label.empty()) labels[piece.label] = static_cast<uint32_t>(data.size());
        if (!piece.words.empty()) {
            wordPieces.emplace_back(data.size(), &piece);
            data.resize(data.size() + 4 * piece.words.size());
        } else {
            data.insert(data.end(), piece.bytes.begin(), piece.bytes.end());
        }
    }
    std::vector<uint32_t> itemOffsets;
    for (const AutoItem& item : autoItems) {
        itemOffsets.push_back(static_cast<uint32_t>(data.size()));
        data.insert(data.end(), item.bytes.begin(), item.bytes.end());
    }
    const uint32_t dataSize = static_cast<uint32_t>(data.size());

    // Gives the final value of a word. On an error it reports and returns 0, so the remaining
    // words are still checked; the 0 is never written out, as any error suppresses the output.
    auto resolve = [&](const WordExpr& word) -> uint32_t {
        switch (word.kind) {
        case WordExpr::Kind::kLiteral: return word.value;
        case WordExpr::Kind::kDataEnd: return dataSize;
        case WordExpr::Kind::kItem: return itemOffsets[word.item];
        case WordExpr::Kind::kLabel: {
            uint32_t base = 0;
            if (AllDigits(word.label)) {
                auto value = ParseIntLiteral(word.label);
                if (!value) {
                    Error(word.line, "data offset @" + word.label + " does not fit 32 bits");
                    return 0;
                }
                base = *value;
            } else if (auto it = labels.find(word.label); it != labels.end()) {
                base = it->second;
            } else {
                std::vector<std::string_view> names;
                for (auto& [name, offset] : labels) names.push_back(name);
                std::string suggestion = Suggest(word.label, names);
                Error(word.line, "unknown label @" + word.label +
                                     (suggestion.empty() ? "" : " (did you mean '@" + suggestion + "'?)"));
                return 0;
            }
            // Computed in 64 bits so that a negative or too large result can be seen: a label at
            // 12 with addend 4 gives 16, with addend -20 it gives -8 and is refused. Only the
            // 32-bit range is checked, not the size of the data.
            const int64_t offset = static_cast<int64_t>(base) + word.addend;
            if (offset < 0 || offset > static_cast<int64_t>(UINT32_MAX)) {
                Error(word.line, "data offset @" + word.label + (word.addend < 0 ? "" : "+") +
                                     std::to_string(word.addend) + " is " + std::to_string(offset) +
                                     ", outside 0 .. 4294967295");
                return 0;
            }
            return static_cast<uint32_t>(offset);
        }
        }
        return 0;
    };
    for (auto& [at, piece] : wordPieces) {
        // Fills the zeros reserved above; the size of the data no longer changes.
        for (size_t i = 0; i < piece->words.size(); ++i) SetU32(data, at + 4 * i, resolve(piece->words[i]));
    }
    for (size_t i = 0; i < autoItems.size(); ++i) {
        for (size_t w = 0; w < autoItems[i].words.size(); ++w) {
            SetU32(data, itemOffsets[i] + 4 * w, resolve(autoItems[i].words[w]));
        }
    }

    // Code.
    if (!hasLayout && (code.empty() || code.back().rawBytes || code.back().opcode != kOpEnd)) {
        Emit(kOpEnd, {});
    }
    std::vector<uint8_t> codeBytes;
    for (const CodePiece& piece : code) {
        if (piece.rawBytes) {
            codeBytes.insert(codeBytes.end(), piece.bytes.begin(), piece.bytes.end());
            continue;
        }
        codeBytes.push_back(static_cast<uint8_t>(piece.opcode));
        codeBytes.push_back(static_cast<uint8_t>(piece.opcode >> 8));
        // An instruction is two opcode bytes, low byte first, one byte for the word count and four
        // bytes per word: opcode 0x0102 with two words starts 02 01 02 and takes 11 bytes.
        codeBytes.push_back(static_cast<uint8_t>(piece.words.size()));
        for (const WordExpr& word : piece.words) PutU32(codeBytes, resolve(word));
    }
    const uint64_t codeSize = codeBytes.size();

    // Body: code and data placed, the rest filled.
    const uint64_t codeAt = hasLayout && codeOffset ? *codeOffset : 0;
    // Data follows the code directly unless Layout places it: code at 16 with a length of 20 puts
    // the data at 36.
    const uint64_t dataAt = hasLayout && dataOffset ? *dataOffset : (hasLayout ? codeAt + codeSize : codeSize);
    // The larger of the two ends, since Layout may put the data before the code.
    const uint64_t needed = std::max(codeAt + codeSize, dataAt + dataSize);
    uint64_t size = hasLayout && bodySize ? *bodySize : needed;
    if (needed > size) {
        Error(layoutLine, "Layout size " + std::to_string(size) + " is too small: code and data need " +
                              std::to_string(needed) + " bytes");
    }
    // A size that was not given grows to hold the fills. A given size stays fixed, and a fill
    // beyond it is reported by place.
    if (!(hasLayout && bodySize)) {
        for (const FillPiece& fill : fills) size = std::max<uint64_t>(size, fill.offset + fill.bytes.size());
    }
    // Far beyond any scene; refused before the body is allocated.
    constexpr uint64_t kMaxBody = 1ull << 30;
    if (size > kMaxBody || dataAt > UINT32_MAX) {
        Error(layoutLine, "the script would take " + std::to_string(size) + " bytes, more than the 1 GiB tsbc writes");
    }

    CompileResult result;
    // The body is built only when nothing has failed so far, which also keeps a refused size from
    // being allocated.
    if (errors.empty()) {
        std::vector<uint8_t> body(size, 0);
        std::vector<uint8_t> owner(size, 0); // 0 free, 1 fill, 2 code, 3 data
        auto place = [&](uint64_t at, const std::vector<uint8_t>& bytes, uint8_t who, int line, const char* what) {
            if (at + bytes.size() > size) {
                Error(line, std::string(what) + " at " + std::to_string(at) + " lies beyond the Layout size");
                return;
            }
            for (size_t i = 0; i < bytes.size(); ++i) {
                // Overlap is allowed where both sides agree on the byte. A fill of 01 under code
                // that starts with 01 passes, while 02 is reported. The owner array is needed
                // because a zero in body may be either free or placed.
                if (owner[at + i] != 0 && body[at + i] != bytes[i]) {
                    Error(line, std::string(what) + " overlaps other bytes with different values at offset " +
                                    std::to_string(at + i));
                    return;
                }
                body[at + i] = bytes[i];
                owner[at + i] = who;
            }
        };
        for (const FillPiece& fill : fills) place(fill.offset, fill.bytes, 1, fill.line, "Fill");
        // Fills go first, so a conflict with them is reported for the code or the data, on the
        // Layout line.
        place(codeAt, codeBytes, 2, layoutLine, "the code");
        place(dataAt, data, 3, layoutLine, "the data");

        std::vector<uint8_t>& out = result.bytes;
        // The header is nine words, 36 bytes, and their order is the file format. The names
        // header0, header4 and header32 give the byte offsets of those words. Code and data
        // offsets count from the body, which starts right after.
        PutU32(out, header0);
        PutU32(out, header4);
        PutU32(out, static_cast<uint32_t>(codeSize));
        PutU32(out, dataSize);
        PutU32(out, dataExtra);
        PutU32(out, workSize);
        PutU32(out, static_cast<uint32_t>(codeAt));
        PutU32(out, static_cast<uint32_t>(dataAt));
        PutU32(out, header32);
        out.insert(out.end(), body.begin(), body.end());
    }
    // Errors arrive out of line order, as labels are resolved after parsing and a missing End is
    // reported late. The stable sort keeps messages for the same line in the order they were
    // found.
    std::stable_sort(errors.begin(), errors.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [line, message] : errors) {
        result.errors.push_back(EscapeForMessage(file) + ":" + std::to_string(line) + ": " + message);
    }
    // place may fail after the body was started, so bytes can be present here despite errors. A
    // caller gets either bytes or errors, not both.
    if (!result.errors.empty()) result.bytes.clear();
    return result;
}

} // namespace

// Uses a fresh Compiler for each call, so nothing carries over between scripts. The file name
// serves only as the prefix of error messages; no file is opened here.
CompileResult Compile(std::string_view text, std::string_view fileName)
{
    Compiler compiler(fileName);
    return compiler.Run(text);
}

} // namespace tsbc
