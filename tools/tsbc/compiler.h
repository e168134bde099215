// The compiler's own pieces, shared by its three files (tsbc.h is what it
// offers):
//   compile_statements.cpp  the lines, the statements and their operands;
//   compile_blocks.cpp      Data items and the Keys and SendObjectMessages
//                           blocks;
//   compile_layout.cpp      Header, Layout and Fill, and the layout of code
//                           and data into the file.
//
// One pass over the lines builds the code as a list of instructions whose
// words may still name data (labels, strings and records to be laid out);
// a second step lays out the data block (explicit Data items first, in text
// order, then the strings and records given inline, each distinct content
// once, in order of first use), resolves the references and writes the file.
#pragma once

#include "lexer.h"
#include "literals.h"
#include "names.h"
#include "sync_lines.h"
#include "tsbc.h"

#include "kelscript/opcode_table.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsbc {

// A word of an instruction or a data item, resolved after layout.
struct WordExpr {
    enum class Kind { kLiteral, kLabel, kItem, kDataEnd } kind = Kind::kLiteral;
    uint32_t value = 0;
    std::string label;
    long long addend = 0;
    size_t item = 0;
    int line = 0;
};

struct CodePiece {
    bool rawBytes = false;
    uint16_t opcode = 0;
    std::vector<WordExpr> words;
    std::vector<uint8_t> bytes;
};

// An explicit Data item: literal bytes and words to resolve, in order.
struct DataPiece {
    std::string label;
    std::vector<uint8_t> bytes;  // when words is empty
    std::vector<WordExpr> words; // a words item
    int line = 0;
};

struct FillPiece {
    uint32_t offset;
    std::vector<uint8_t> bytes;
    int line;
};

enum class BlockKind { kNone, kKeys, kMessages, kDataKeys };

// Where a word's symbolic names come from.
enum class NameContext {
    kNone,
    kObjectType,
    kMeshType,
    kObjectMessage,
    kMeshMessage,
    kMeshValue,
    kSlot,
    kControllerType,
};

// Little-endian words into a byte vector: appended, or written at `at`.
void PutU32(std::vector<uint8_t>& out, uint32_t v);
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v);
// Non-empty and only 0-9 (a label such as @120 that names an offset).
bool AllDigits(std::string_view text);
// A word of the text as a message quotes it: escaped, and cut short when long.
std::string Shown(std::string_view word);

class Compiler {
public:
    Compiler(std::string_view fileName, const SyncTable* sync)
        : file(fileName)
        , syncTable(sync)
    {
    }

    CompileResult Run(std::string_view text);

private:
    // ---- reporting ----
    void Error(int line, const std::string& message) { errors.emplace_back(line, message); }
    bool lineFailed = false;
    void Fail(const std::string& message)
    {
        if (!lineFailed) Error(lineNo, message);
        lineFailed = true;
    }

    // ---- token cursor over the current line ----
    const std::vector<Token>* tokens = nullptr;
    size_t pos = 0;
    bool AtEnd() const { return pos >= tokens->size(); }
    const Token& Peek() const { return (*tokens)[pos]; }
    size_t Left() const { return tokens->size() - pos; }

    // ---- lines ----
    void Line(std::string_view line);
    // A Sync line: its key rows, each read as a line of its own.
    void SyncLine(std::string_view line);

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

    WordExpr Literal(uint32_t value) const { return {WordExpr::Kind::kLiteral, value, {}, 0, 0, lineNo}; }
    WordExpr ItemRef(std::vector<uint8_t> bytes);
    WordExpr RecordRef(const std::vector<WordExpr>& words);
    void Emit(uint16_t opcode, std::vector<WordExpr> words);

    // ---- output ----
    CompileResult Finish();

    std::string file;
    const SyncTable* syncTable; // borrowed; nullptr without one
    double sceneStart = 0;      // of the last SetSceneStart line, for Sync lines
    int lineNo = 0;
    std::vector<std::pair<int, std::string>> errors;

    std::vector<CodePiece> code;
    std::vector<DataPiece> dataPieces;
    std::vector<FillPiece> fills;
    // Inline strings and records: content, and the words still to resolve.
    struct AutoItem {
        std::vector<uint8_t> bytes;
        std::vector<WordExpr> words;
    };
    std::vector<AutoItem> autoItems;
    std::map<std::vector<uint8_t>, size_t> autoIndex;
    std::map<std::string, int> labelLines;

    uint32_t header0 = kSignature, header4 = kFormatVersion, header32 = 0, workSize = 0, dataExtra = 0;
    bool hasLayout = false;
    std::optional<uint32_t> codeOffset, dataOffset, bodySize;
    int headerLine = 0, layoutLine = 0;

    // The controller type last created in each slot, for Keys without a type.
    std::map<uint32_t, uint32_t> slotTypes;

    // The open block, if any.
    BlockKind block = BlockKind::kNone;
    int blockLine = 0;
    uint32_t blockType = 0, blockSlot = 0, blockCode = 0;
    std::string blockLabel;
    std::vector<uint8_t> blockBytes;
    std::vector<std::vector<WordExpr>> blockRows;
    uint32_t blockCount = 0;
};

} // namespace tsbc
