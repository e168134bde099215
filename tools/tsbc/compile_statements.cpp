// The compiler's pass over the lines: statements, instructions and their
// operands (see compiler.h for the other parts).
#include "compiler.h"

#include "kel/kel_vocabulary.h"
#include "kel/message_text.h"

#include <algorithm>
#include <cctype>

namespace tsbc {

namespace {

// Picks the names that may stand for a number in a given place. A null result means no names are
// accepted, and Number then refuses a word.
const NameTable* TableFor(NameContext context)
{
    switch (context) {
    case NameContext::kObjectType:
        return &ObjectTypeNames();
    case NameContext::kMeshType:
        return &MeshTypeNames();
    case NameContext::kObjectMessage:
        return &ObjectMessageNames();
    case NameContext::kMeshMessage:
        return &MeshMessageNames();
    case NameContext::kMeshValue:
        return &MeshValueNames();
    case NameContext::kSlot:
        return &ControllerSlotNames();
    case NameContext::kControllerType:
        return &ControllerTypeNames();
    case NameContext::kNone:
        return nullptr;
    }
    return nullptr;
}

std::string_view ContextNoun(NameContext context)
{
    switch (context) {
    case NameContext::kObjectType:
        return "object type";
    case NameContext::kMeshType:
        return "mesh type";
    case NameContext::kObjectMessage:
        return "message";
    case NameContext::kMeshMessage:
        return "mesh message";
    case NameContext::kMeshValue:
        return "mesh value";
    case NameContext::kSlot:
        return "controller slot";
    case NameContext::kControllerType:
        return "controller type";
    case NameContext::kNone:
        return "name";
    }
    return "name";
}

// The first table entry with the name wins. Other opcodes that run the same command are reached
// with the Name:OPCODE form in Statement.
std::optional<uint16_t> OpcodeByName(std::string_view name)
{
    for (const OpcodeInfo& info : kOpcodeTable) {
        // Entries without a command name are skipped, so an empty name finds nothing.
        if (!info.command.empty() && info.command == name) return info.opcode;
    }
    return std::nullopt;
}

std::vector<std::string_view> CommandNames()
{
    // These words are handled by Statement itself, so they are listed by hand next to the table's
    // names. A new one added there must be added here too, or it will not be suggested for a
    // misspelling.
    std::vector<std::string_view> names = {"Descend",          "Ascend", "Controller", "Keys",
                                           "DeleteController", "raw",    "rawcode",    "Header",
                                           "Layout",           "Fill",   "Data"};
    for (const OpcodeInfo& info : kOpcodeTable) {
        if (!info.command.empty()) names.push_back(info.command);
    }
    return names;
}

} // namespace

std::string Shown(std::string_view word)
{
    return "'" + ExcerptForMessage(word) + "'";
}

// Appends the value low byte first, whatever the host's byte order: 0x12345678 becomes 78 56 34
// 12.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes in the same order as PutU32. The vector is not grown, so at + 4 must lie
// within it; Finish reserves the room beforehand.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Empty text gives false, since all_of alone would accept it.
bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads one integer operand, or a name from the context's table. The position moves only on
// success; on failure the error is already reported, so callers just return.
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
        // Only the names valid in this context are offered, so a mesh message is not suggested
        // where an object message is expected.
        std::string suggestion = Suggest(token.text, NamesOf(*table));
        Fail(message + (suggestion.empty() ? "" : " (did you mean '" + suggestion + "'?)"));
        return std::nullopt;
    }
    Fail("expected " + what + ", found " + Shown(token.text));
    return std::nullopt;
}

// Returns the float's bit pattern, since operands are stored as 32-bit words. Unlike GenericWord,
// it sends whole numbers through the float parser as well.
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

// Accepts a hex colour, comma-separated bytes, or a single integer taken as the packed value. The
// default alpha is handed on only for the hex form.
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
    // The comma after the first number is what separates the byte form from a packed integer, so
    // it is looked for before anything is consumed.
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
            // The first component goes into the lowest byte: 16,32,48,255 packs to 0xFF302010. The
            // range check above keeps a component from spilling into the next one.
            value |= *byte << (8 * i);
            ++pos;
            // From the third component on, a missing comma ends the colour; before that it is an
            // error.
            if (i >= 2 && (AtEnd() || Peek().type != TokenType::kComma)) return value;
            // No comma is looked for after the fourth component. Whatever follows is left for the
            // caller's check for surplus arguments.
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

// Returns a reference to an inline data item with these bytes, adding it only if the content is
// new. The reference holds an index, because offsets exist only once Finish has laid out the data.
WordExpr Compiler::ItemRef(std::vector<uint8_t> bytes)
{
    // Sharing goes by bytes alone, whatever they came from: the string "abc" with its closing zero
    // is 61 62 63 00, the same item as a record holding the one word 0x00636261.
    auto [it, added] = autoIndex.try_emplace(bytes, autoItems.size());
    if (added) autoItems.push_back({std::move(bytes), {}});
    WordExpr word{WordExpr::Kind::kItem, 0, {}, 0, it->second, lineNo};
    return word;
}

// Turns a list of words into a single reference to a record. Records made only of literals have
// known bytes and go through ItemRef, where equal ones are shared.
WordExpr Compiler::RecordRef(const std::vector<WordExpr>& words)
{
    // An empty record takes no room: it points to the end of the data block, whose offset Finish
    // fills in.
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
    // The item is not entered in autoIndex. Its bytes are still zeros, and a later record of real
    // zeros would otherwise be given this one.
    return {WordExpr::Kind::kItem, 0, {}, 0, autoItems.size() - 1, lineNo};
}

// Accepts quoted text or a label; despite the name, array and record operands come through here
// too when they are given as labels.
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
        // The closing zero is part of the stored item, so an empty string still takes one byte.
        bytes.push_back(0);
        return ItemRef(std::move(bytes));
    }
    if (token.type == TokenType::kLabel) {
        ++pos;
        // The label is not looked up yet, because its Data line may come later in the script.
        // Keeping the line number lets Finish report an unknown label where it was used.
        return WordExpr{WordExpr::Kind::kLabel, 0, token.text, token.addend, 0, lineNo};
    }
    Fail("expected a string in quotes, found " + Shown(token.text));
    return std::nullopt;
}

// Reads one word of free form, its type decided by how the token is written. It peeks without
// testing for the end of the line, so callers must check AtEnd first, as the loops in WordList and
// Statement do.
std::optional<WordExpr> Compiler::GenericWord(NameContext context)
{
    const Token& token = Peek();
    switch (token.type) {
    case TokenType::kNumber: {
        // The spelling picks the encoding: a number that looks like a float is stored as float
        // bits, others as an integer.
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
            // A word is accepted only where the context has a name table; Number then does the
            // lookup and reports a misspelling.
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

// Reads the rest of the line as words. One bad word discards the whole list, and an empty line is
// a valid empty list.
std::optional<std::vector<WordExpr>> Compiler::WordList(uint32_t messageCode, bool messageContext)
{
    std::vector<WordExpr> words;
    while (!AtEnd()) {
        NameContext context = NameContext::kNone;
        // Only object messages in the controller range get names: the first word may be a slot
        // name, and for kMsgCreateController the second may be a controller type. Later words have
        // to be numbers, colours, strings or labels.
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

// Reads a parameter code by name or number. A name must belong to the kind this command sets,
// while a numeric code is passed on without that check.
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
        // Indexed by the numeric value of ParamKind, so the order here must follow the enum.
        static constexpr std::string_view kSetter[] = {"SetObjectInt", "SetObjectFloat", "SetObjectString"};
        Fail(Shown(token.text) + " is set with " + std::string(kSetter[static_cast<int>(param->kind)]) + ", not " +
             command);
        return std::nullopt;
    }
    std::vector<std::string_view> names;
    for (const ParamName& p : ParamNames()) {
        // Only parameters this command can set are suggested.
        if (p.kind == kind) names.push_back(p.name);
    }
    std::string suggestion = Suggest(token.text, names);
    Fail("unknown parameter " + Shown(token.text) +
         (suggestion.empty() ? "" : " (did you mean '" + suggestion + "'?)"));
    return std::nullopt;
}

// Reads an integer value in the form that suits the parameter: a colour, one of its named values
// or a plain number. A null parameter, from a code without a known name, allows only the plain
// number.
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

// Appends an instruction whose words may still refer to labels or items; Finish resolves them
// while encoding. The order of calls is the order in the code block.
void Compiler::Emit(uint16_t opcode, std::vector<WordExpr> words)
{
    CodePiece piece;
    piece.opcode = opcode;
    piece.words = std::move(words);
    code.push_back(std::move(piece));
}

// The test of lineFailed avoids a second error on a line that has already reported one.
void Compiler::ExpectEnd(const std::string& what)
{
    if (!AtEnd() && !lineFailed) {
        Fail("too many arguments for " + what + " (unexpected " + Shown(Peek().text) + ")");
    }
}

// Parses the operands for one opcode and emits it only if all of them were read. Message and value
// commands have forms of their own; the default branch follows the argument kinds in the opcode
// table. Each argument ends up as one word, a string or record as its reference.
void Compiler::Instruction(uint16_t opcode, const OpcodeInfo& info, const std::string& shown)
{
    std::vector<WordExpr> words;
    // Stores the operand and reports whether there was one, so that reading and bailing out fit in
    // one condition.
    auto add = [&](std::optional<uint32_t> v) {
        if (v) words.push_back(Literal(*v));
        return v.has_value();
    };
    auto addRef = [&](std::optional<WordExpr> w) {
        if (w) words.push_back(*w);
        return w.has_value();
    };
    const std::string argumentsHint = std::to_string(info.wordCount) + " argument" + (info.wordCount == 1 ? "" : "s");

    switch (opcode) {
    case kOpSendObjectMessages: {
        // A lone message code opens a block. Nothing is emitted yet: the following lines go to
        // BlockRow until End reaches CloseBlock.
        if (Left() == 1) {
            // The block form: one row per message record.
            auto messageCode = Number(NameContext::kObjectMessage, "message code");
            if (!messageCode) return;
            block = BlockKind::kMessages;
            blockLine = lineNo;
            blockCode = *messageCode;
            blockRows.clear();
            return;
        }
        if (Left() != 4) {
            Fail(shown + " takes a message code (followed by a block of records and End), "
                         "or count, @array, stride and code");
            return;
        }
        if (!add(Number(NameContext::kNone, "count"))) return;
        // Tested here because StringRef would also take quoted text, which is no array of records.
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
        if (opcode == kOpSendTypeMessage && !add(Number(NameContext::kObjectType, "object type"))) return;
        // Object and mesh messages have separate name tables, so the same name is looked up
        // according to the command.
        NameContext codeNames = opcode == kOpSendMeshMessage ? NameContext::kMeshMessage : NameContext::kObjectMessage;
        auto messageCode = Number(codeNames, "message code");
        if (!messageCode) return;
        words.push_back(Literal(*messageCode));
        // A label on its own is the reference to the record. With more words after it, it becomes
        // the first word of an inline record instead.
        if (Left() == 1 && Peek().type == TokenType::kLabel) {
            addRef(StringRef());
        } else {
            auto list = WordList(*messageCode, opcode != kOpSendMeshMessage);
            if (!list) return;
            // A controller made through the plain message is remembered as well, so that a later
            // Keys line may leave out the type. Both words must be literals, since a label has no
            // value yet.
            if (opcode == kOpSendObjectMessage && *messageCode == kMsgCreateController && list->size() >= 2 &&
                (*list)[0].kind == WordExpr::Kind::kLiteral && (*list)[1].kind == WordExpr::Kind::kLiteral) {
                slotTypes[(*list)[0].value] = (*list)[1].value;
            }
            words.push_back(RecordRef(*list));
        }
        break;
    }
    case kOpSetObjectInt: {
        // Leaves the switch with no words, so the count check below reports the missing arguments.
        if (AtEnd()) break;
        // Looked up before ParamCode moves past the name. If the code was written as a number, the
        // lookup by code below finds the parameter, so its named values and colours work either
        // way.
        const ParamName* param = !AtEnd() && Peek().type == TokenType::kWord ? FindParam(Peek().text) : nullptr;
        if (!add(ParamCode(ParamKind::kInt, shown))) return;
        if (!param) param = FindParam(ParamKind::kInt, words[0].value);
        if (!add(IntValueFor(param))) return;
        break;
    }
    case kOpSetMeshValue: {
        auto which = Number(NameContext::kMeshValue, "mesh value");
        if (!add(which)) return;
        // For mesh value 0, anything that is not a number is read as a colour. For other values,
        // only numbers joined by commas are.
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
        for (int i = 0; i < info.wordCount; ++i) {
            if (AtEnd()) {
                Fail(shown + " takes " + argumentsHint + ", got " + std::to_string(i));
                return;
            }
            bool ok = false;
            switch (info.args[i]) {
            case ArgKind::kInt:
                // The first argument of the setters is a parameter code, so ParamCode can refuse a
                // parameter of another kind. The integer setter has its own case above.
                if (i == 0 && (opcode == kOpSetObjectFloat || opcode == kOpSetObjectFloatAlias)) {
                    ok = add(ParamCode(ParamKind::kFloat, shown));
                } else if (i == 0 && opcode == kOpSetObjectString) {
                    ok = add(ParamCode(ParamKind::kString, shown));
                } else {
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
                ok = add(ColorOperand(kAmbientAlpha));
                break;
            case ArgKind::kString:
            case ArgKind::kArray:
                ok = addRef(StringRef());
                break;
            case ArgKind::kRecord: {
                // As with messages, a single label refers to a record in the data, and anything
                // else is collected into an inline one.
                if (Left() == 1 && Peek().type == TokenType::kLabel) {
                    ok = addRef(StringRef());
                } else {
                    auto list = WordList(0, false);
                    ok = list.has_value();
                    if (ok) words.push_back(RecordRef(*list));
                    // A record takes the rest of the line, so no argument can follow it.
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
    // Catches cases above that stopped early, such as SetObjectInt without arguments. The default
    // branch reports its own shortage.
    if (words.size() < info.wordCount) {
        Fail(shown + " takes " + argumentsHint + ", got " + std::to_string(words.size()));
        return;
    }
    // Surplus tokens are an error, so that a mistyped line is not silently cut short.
    if (!AtEnd()) {
        Fail(shown + " takes " + argumentsHint + ": unexpected " + Shown(Peek().text));
        return;
    }
    Emit(opcode, std::move(words));
}

// Reads the rest of the line as bytes. Spacing is free between pairs: "0A1F" and "0A 1F" both give
// 0A and 1F. No digits at all gives an empty list, not an error.
std::optional<std::vector<uint8_t>> Compiler::HexBytes()
{
    std::vector<uint8_t> bytes;
    while (!AtEnd()) {
        const Token& token = Peek();
        // Hex digits lex as numbers or words depending on their first character.
        std::string digits = token.text;
        // An odd number of digits is refused per token, so a byte cannot be split by a space.
        bool hex = (token.type == TokenType::kNumber || token.type == TokenType::kWord) && digits.size() % 2 == 0 &&
                   std::all_of(digits.begin(), digits.end(),
                               [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!hex) {
            Fail("bad hex bytes " + Shown(token.text) + " (pairs of hex digits expected)");
            return std::nullopt;
        }
        for (size_t i = 0; i < digits.size(); i += 2) {
            // The token was checked above to be pairs of hex digits, so stoul cannot throw here
            // and its result fits a byte.
            bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
        }
        ++pos;
    }
    return bytes;
}

// Runs one command line; the position is already past the command word. Words with their own
// syntax are handled first, and the rest are looked up in the opcode table and passed to
// Instruction.
void Compiler::Statement(const std::string& command)
{
    if (command == "Header" || command == "Layout") return HeaderStatement(command == "Layout");
    if (command == "Fill") return FillStatement();
    if (command == "Data") return DataStatement();
    if (command == "rawcode") {
        auto bytes = HexBytes();
        if (!bytes) return;
        CodePiece piece;
        // Marks the bytes to be copied as they stand, without an opcode or word count in front.
        piece.rawBytes = true;
        piece.bytes = std::move(*bytes);
        code.push_back(std::move(piece));
        return;
    }
    if (command == "raw") {
        auto opcode = Number(NameContext::kNone, "opcode");
        if (!opcode) return;
        if (*opcode > 0xFFFF) return Fail("opcode " + std::to_string(*opcode) + " does not fit 16 bits");
        std::vector<WordExpr> words;
        while (!AtEnd()) {
            auto word = GenericWord(NameContext::kNone);
            if (!word) return;
            words.push_back(*word);
        }
        // The word count is stored in a single byte, so 256 words would be written as a count of
        // 0.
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
            // The pair is checked before it is remembered, so a refused type does not reach a
            // later Keys line through slotTypes.
            if (std::string misfit = ControllerMisfit(*slot, *type); !misfit.empty()) return Fail(misfit);
            words.push_back(Literal(*type));
            slotTypes[*slot] = *type;
        }
        ExpectEnd(command);
        if (lineFailed) return;
        // Both commands are shorthand for an object message: the create record holds slot and
        // type, the delete record only the slot.
        Emit(kOpSendObjectMessage,
             {Literal(command == "Controller" ? kMsgCreateController : kMsgDeleteController), RecordRef(words)});
        return;
    }
    if (command == "Keys") {
        auto slot = Number(NameContext::kSlot, "controller slot");
        if (!slot) return;
        std::optional<uint32_t> type;
        // A type on the line takes precedence; otherwise the last one remembered for this slot is
        // used. The Controller line must therefore come before the Keys line.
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
        // A size of zero means that rows of keys cannot be encoded for this type, so the block is
        // refused before it opens.
        if (KeyRecordSize(*type) == 0) {
            return Fail("controller type " + std::to_string(*type) +
                        " has no key layout; send its block with SendObjectMessage load-controller");
        }
        // Opens the key table with clean state, so nothing from an earlier block leaks in. The
        // line number is kept to report a missing End.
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
        // The number must fit 16 bits and belong to an opcode that runs the named command, so the
        // suffix cannot turn one command into another.
        auto info = number && *number <= 0xFFFF ? FindOpcode(static_cast<uint16_t>(*number)) : std::nullopt;
        if (!info || info->command != name) {
            return Fail(Shown(command) + ": opcode after ':' must be one that calls " + name);
        }
        opcode = static_cast<uint16_t>(*number);
    } else {
        opcode = OpcodeByName(name);
    }
    if (!opcode) {
        // The word is compared as typed, before the short forms were replaced, with both the
        // built-in words and the table's commands.
        std::string suggestion = Suggest(command, CommandNames());
        return Fail("unknown command " + Shown(command) +
                    (suggestion.empty() ? "" : " (did you mean '" + suggestion + "'?)"));
    }
    // The opcode came either from a successful FindOpcode or from the table itself, so the lookup
    // is used without a test.
    Instruction(*opcode, *FindOpcode(*opcode), command);
}

// Compiles one line. The token list lives only for this call, so the member pointer is cleared at
// the end. A line without tokens does nothing, even inside a block.
void Compiler::Line(std::string_view line)
{
    lineFailed = false;
    LexedLine lexed = LexLine(line);
    tokens = &lexed.tokens;
    pos = 0;
    if (!lexed.error.empty()) {
        Fail(lexed.error);
    } else if (!lexed.tokens.empty()) {
        const Token& first = lexed.tokens.front();
        if (block != BlockKind::kNone) {
            // End closes a block only when it stands alone; with anything after it, the line is
            // treated as a row.
            if (first.type == TokenType::kWord && first.text == "End" && lexed.tokens.size() == 1) {
                CloseBlock();
            } else if (first.type == TokenType::kWord && first.text != "End" && block != BlockKind::kMessages) {
                // A command inside a key table: the table lacks its End.
                Error(blockLine, "Keys block has no End");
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
    tokens = nullptr;
}

void Compiler::SyncLine(std::string_view line)
{
    const SyncExpansion expansion = ExpandSyncLine(line, sceneStart, syncTable);
    if (!expansion.Ok()) {
        Error(lineNo, expansion.error);
        return;
    }
    // Each key row is read as if the script held it on this line.
    for (const std::string& row : expansion.rows) Line(row);
}

// Splits the text at newlines and compiles line by line, accepting both line endings. Errors do
// not stop the pass, so one run reports as many as it can.
CompileResult Compiler::Run(std::string_view text)
{
    size_t start = 0;
    // The comparison includes the end, so text that closes with a newline yields one last empty
    // line, and empty text yields one line. Both are harmless.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++lineNo;
        // Called before the line is compiled, so sceneStart is current when a sync line is
        // expanded.
        SceneStartLine(line, &sceneStart);
        if (IsSyncLine(line)) {
            SyncLine(line);
        } else {
            Line(line);
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    if (block != BlockKind::kNone) {
        // Reported at the line that opened the block, which is where the missing End is easiest to
        // trace. Finish still runs and adds the errors it finds.
        Error(blockLine,
              block == BlockKind::kMessages ? "SendObjectMessages block has no End" : "Keys block has no End");
    }
    return Finish();
}

CompileResult Compile(std::string_view text, std::string_view fileName, const SyncTable* syncTable)
{
    // A fresh Compiler per script: labels, slots, blocks and errors are kept in its members and
    // must not carry over.
    Compiler compiler(fileName, syncTable);
    return compiler.Run(text);
}

} // namespace tsbc
