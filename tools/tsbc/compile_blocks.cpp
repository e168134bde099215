// Data items and the blocks of rows that Keys and SendObjectMessages open
// (see compiler.h).
#include "compiler.h"

#include "kel/kel_vocabulary.h"

namespace tsbc {

// Parses one Data item: an optional label, then a string, words, bytes or keys. The first three
// add a finished piece here, while keys only opens a block whose rows arrive through BlockRow and
// whose piece is added by CloseBlock.
void Compiler::DataStatement()
{
    DataPiece piece;
    piece.line = lineNo;
    if (!AtEnd() && Peek().type == TokenType::kLabel) {
        const Token& label = Peek();
        if (label.addend != 0 || AllDigits(label.text)) {
            Fail("a Data label is a name like @intro, without an offset");
            return;
        }
        // Keeps the line of the first definition, so a duplicate can point back to it.
        auto [it, added] = labelLines.try_emplace(label.text, lineNo);
        if (!added) {
            Fail("label @" + label.text + " is already defined on line " + std::to_string(it->second));
            return;
        }
        piece.label = label.text;
        ++pos;
    }
    // A label on its own is valid and yields a piece with no content.
    if (AtEnd()) {
        dataPieces.push_back(std::move(piece));
        return;
    }
    const Token& token = Peek();
    if (token.type == TokenType::kString) {
        piece.bytes.assign(token.text.begin(), token.text.end());
        // The terminating zero is part of the item: "abc" takes four bytes.
        piece.bytes.push_back(0);
        ++pos;
        ExpectEnd("a Data string");
    } else if (token.type == TokenType::kWord && token.text == "words") {
        ++pos;
        while (!AtEnd()) {
            auto word = GenericWord(NameContext::kNone);
            if (!word) return;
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
        // A size of zero means rows of this type could not be checked or encoded, so the block is
        // refused before it opens.
        if (KeyRecordSize(*type) == 0) {
            Fail("controller type " + std::to_string(*type) + " has no key layout; write its block as Data words");
            return;
        }
        ExpectEnd("Data keys");
        // Trailing tokens must not open a block, or the following lines would be taken as its
        // rows.
        if (lineFailed) return;
        block = BlockKind::kDataKeys;
        blockLine = lineNo;
        blockType = *type;
        // The local piece is dropped on return, so its label and line are held in the block state
        // until CloseBlock builds the real one.
        blockLabel = piece.label;
        blockBytes.clear();
        blockCount = 0;
        return;
    } else {
        Fail("Data takes a string, 'words ...', 'bytes ...' or 'keys TYPE'");
        return;
    }
    // ExpectEnd reports an error without leaving this function, so the failure is tested before
    // the piece is kept.
    if (!lineFailed) dataPieces.push_back(std::move(piece));
}

// Encodes the current line as one key, appending a 32-bit word per column to `out`. The result is
// the column count, or nothing after a reported error.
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
        // Column 0 takes an integer in every type. For kControllerTcbInt, columns 1 to 5 are
        // floats and integers resume at 6; other integer types take integers throughout.
        bool intColumn = c == 0 || (KeyValuesAreInts(type) && c >= firstValue);
        std::optional<uint32_t> value;
        if (token.type == TokenType::kNumber) {
            value = intColumn ? ParseIntLiteral(token.text) : ParseFloatLiteral(token.text);
        }
        // Also catches tokens that are not numbers, since those leave the value empty.
        if (!value) {
            Fail("bad number " + Shown(token.text) + " in key row (column " + std::to_string(c + 1) + " takes " +
                 (intColumn ? "an integer" : "a float") + ")");
            return std::nullopt;
        }
        PutU32(out, *value);
    }
    return columns;
}

// Adds the current line to the open block. Message records are kept as words in blockRows; key
// rows go straight into blockBytes, whether the block came from Keys or Data keys.
void Compiler::BlockRow()
{
    if (block == BlockKind::kMessages) {
        auto list = WordList(blockCode, true);
        if (!list) return;
        // Skipping empty lists means a stored first record has at least one word, so the stride is
        // nonzero once there are rows.
        if (list->empty()) return;
        if (!blockRows.empty() && list->size() != blockRows.front().size()) {
            Fail("record has " + std::to_string(list->size()) + " words, the block's first record has " +
                 std::to_string(blockRows.front().size()) + " (every record takes the same stride)");
            return;
        }
        blockRows.push_back(std::move(*list));
        return;
    }
    // Only a fully accepted row counts, as blockCount is written out as the number of keys.
    if (KeyRow(blockType, blockBytes)) ++blockCount;
}

// Turns the gathered rows into an instruction or a data piece, then marks the block closed. With
// no block open it changes nothing.
void Compiler::CloseBlock()
{
    // Work done here is attributed to the line that opened the block; the current line number is
    // restored at the end.
    const int saveLine = lineNo;
    lineNo = blockLine;
    switch (block) {
    case BlockKind::kKeys: {
        std::vector<WordExpr> words = {Literal(blockSlot), Literal(blockCount)};
        for (size_t i = 0; i + 4 <= blockBytes.size(); i += 4) {
            // Rebuilds each word low byte first, so 00 00 80 3f becomes 0x3f800000. The top byte
            // is widened to unsigned before shifting to keep it out of the sign bit.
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
        // Stride is in bytes: records of three words give 12. An empty block gives zero for both
        // count and stride.
        uint32_t stride = blockRows.empty() ? 0 : static_cast<uint32_t>(4 * blockRows.front().size());
        Emit(kOpSendObjectMessages,
             {Literal(static_cast<uint32_t>(blockRows.size())), RecordRef(all), Literal(stride), Literal(blockCode)});
        break;
    }
    case BlockKind::kDataKeys: {
        DataPiece piece;
        piece.label = blockLabel;
        piece.line = blockLine;
        // The key count precedes the keys, so two four-column keys make 4 + 32 = 36 bytes. Unlike
        // the Keys record, there is no slot word in front.
        PutU32(piece.bytes, blockCount);
        piece.bytes.insert(piece.bytes.end(), blockBytes.begin(), blockBytes.end());
        dataPieces.push_back(std::move(piece));
        break;
    }
    case BlockKind::kNone:
        break;
    }
    lineNo = saveLine;
    block = BlockKind::kNone;
}

} // namespace tsbc
