// Header, Layout and Fill, and the layout of the code and data block into
// the file: explicit Data items first, in text order, then the strings and
// records given inline, each distinct content once, in order of first use;
// then the references are resolved (see compiler.h).
#include "compiler.h"

#include "kel/message_text.h"

#include <algorithm>
#include <map>

namespace tsbc {

// Reads the fields of either statement; the flag picks which names are accepted. The line number
// is kept so that Finish can report placement errors there. A field given twice keeps its last
// value, and a failing field ends the line with the earlier ones already stored.
void Compiler::HeaderStatement(bool layout)
{
    (layout ? layoutLine : headerLine) = lineNo;
    // Set even when no field follows, so a bare Layout already stops Finish from appending the
    // closing instruction.
    if (layout) hasLayout = true;
    while (!AtEnd()) {
        // A field needs three tokens: name, equals sign and value. The count is tested before the
        // token after the name is read, which keeps that index inside the list.
        if (Peek().type != TokenType::kWord || Left() < 3 || (*tokens)[pos + 1].type != TokenType::kEquals) {
            Fail(std::string(layout ? "Layout" : "Header") + " takes fields as name=value");
            return;
        }
        std::string key = Peek().text;
        pos += 2;
        // No name table applies here, so the value has to be an integer; the key is passed only to
        // word the error.
        auto value = Number(NameContext::kNone, key);
        if (!value) return;
        if (!layout && key == "signature")
            header0 = *value;
        else if (!layout && key == "version")
            header4 = *value;
        else if (!layout && key == "reserved")
            header32 = *value;
        else if (!layout && key == "workSize")
            workSize = *value;
        else if (!layout && key == "dataExtra")
            dataExtra = *value;
        else if (layout && key == "codeOffset")
            codeOffset = *value;
        else if (layout && key == "dataOffset")
            dataOffset = *value;
        else if (layout && key == "size")
            bodySize = *value;
        else {
            Fail("unknown " + std::string(layout ? "Layout" : "Header") + " field " + Shown(key) + " (" +
                 (layout ? "codeOffset, dataOffset, size" : "signature, version, reserved, workSize, dataExtra") + ")");
            return;
        }
    }
}

// Takes an integer offset, then reads the rest of the line as hex. "Fill 8 0A0B" puts 0A at body
// offset 8 and 0B at 9. The bytes are only collected here, because the body's size is not known
// until Finish.
void Compiler::FillStatement()
{
    auto offset = Number(NameContext::kNone, "offset");
    if (!offset) return;
    auto bytes = HexBytes();
    if (!bytes) return;
    fills.push_back({*offset, std::move(*bytes), lineNo});
}

// Runs once after the last line. Offsets are settled first, then words are resolved, then code is
// encoded, since each step needs the one before. Errors are gathered throughout, and a result with
// errors carries no bytes.
CompileResult Compiler::Finish()
{
    // Data layout: explicit items, then inline ones.
    std::map<std::string, uint32_t> labels;
    std::vector<uint8_t> data;
    std::vector<std::pair<size_t, const DataPiece*>> wordPieces;
    for (const DataPiece& piece : dataPieces) {
        if (!piece.label.empty()) labels[piece.label] = static_cast<uint32_t>(data.size());
        if (!piece.words.empty()) {
            // Words may name labels or inline items that have no offset yet, so four bytes per
            // word are reserved now and written later. The pointer stays good because dataPieces
            // is not changed in this function.
            wordPieces.emplace_back(data.size(), &piece);
            data.resize(data.size() + 4 * piece.words.size());
        } else {
            data.insert(data.end(), piece.bytes.begin(), piece.bytes.end());
        }
    }
    // Runs parallel to autoItems: the index held in a kItem word picks its offset here.
    std::vector<uint32_t> itemOffsets;
    for (const AutoItem& item : autoItems) {
        itemOffsets.push_back(static_cast<uint32_t>(data.size()));
        data.insert(data.end(), item.bytes.begin(), item.bytes.end());
    }
    // Taken after the last item is appended. Later steps overwrite bytes in place but do not grow
    // the block, so this is also the offset for kDataEnd.
    const uint32_t dataSize = static_cast<uint32_t>(data.size());

    auto resolve = [&](const WordExpr& word) -> uint32_t {
        switch (word.kind) {
        case WordExpr::Kind::kLiteral:
            return word.value;
        case WordExpr::Kind::kDataEnd:
            return dataSize;
        case WordExpr::Kind::kItem:
            return itemOffsets[word.item];
        case WordExpr::Kind::kLabel: {
            uint32_t base = 0;
            // A label made only of digits is an offset into the data, not a name: @64 with addend
            // 8 resolves to 72.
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
            // Computed in 64 bits so that a sum outside the range is seen rather than wrapped: @4
            // with addend -8 gives -4 and is reported.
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
        for (size_t i = 0; i < piece->words.size(); ++i) SetU32(data, at + 4 * i, resolve(piece->words[i]));
    }
    // Items made of plain bytes have an empty word list and pass through untouched; only records
    // that refer to data are patched.
    for (size_t i = 0; i < autoItems.size(); ++i) {
        for (size_t w = 0; w < autoItems[i].words.size(); ++w) {
            SetU32(data, itemOffsets[i] + 4 * w, resolve(autoItems[i].words[w]));
        }
    }

    // Code.
    if (!hasLayout && (code.empty() || code.back().rawBytes || code.back().opcode != kOpEnd)) {
        // Without a Layout the code must finish with kOpEnd. Raw bytes at the end are not
        // inspected, so the instruction is added after them as well. This has to happen before the
        // pieces are encoded below.
        Emit(kOpEnd, {});
    }
    std::vector<uint8_t> codeBytes;
    for (const CodePiece& piece : code) {
        if (piece.rawBytes) {
            codeBytes.insert(codeBytes.end(), piece.bytes.begin(), piece.bytes.end());
            continue;
        }
        // An instruction is the opcode, low byte first, one byte for the word count, then four
        // bytes per word. Two words make 3 + 8 = 11 bytes.
        codeBytes.push_back(static_cast<uint8_t>(piece.opcode));
        codeBytes.push_back(static_cast<uint8_t>(piece.opcode >> 8));
        codeBytes.push_back(static_cast<uint8_t>(piece.words.size()));
        for (const WordExpr& word : piece.words) PutU32(codeBytes, resolve(word));
    }
    const uint64_t codeSize = codeBytes.size();

    // Body: code and data placed, the rest filled.
    const uint64_t codeAt = hasLayout && codeOffset ? *codeOffset : 0;
    // Data follows the code unless placed explicitly: codeOffset 16 with 100 bytes of code puts it
    // at 116.
    const uint64_t dataAt = hasLayout && dataOffset ? *dataOffset : (hasLayout ? codeAt + codeSize : codeSize);
    // The larger end counts, because a Layout may put the data before the code.
    const uint64_t needed = std::max(codeAt + codeSize, dataAt + dataSize);
    uint64_t size = hasLayout && bodySize ? *bodySize : needed;
    if (needed > size) {
        Error(layoutLine, "Layout size " + std::to_string(size) + " is too small: code and data need " +
                              std::to_string(needed) + " bytes");
    }
    // Fills stretch the body only when its size is open. With a fixed size, a Fill past the end is
    // refused by place.
    if (!(hasLayout && bodySize)) {
        for (const FillPiece& fill : fills) size = std::max<uint64_t>(size, fill.offset + fill.bytes.size());
    }
    // Far beyond any scene; refused before the body is allocated.
    constexpr uint64_t kMaxBody = 1ull << 30;
    // The data offset is checked as well because the header stores it in 32 bits.
    if (size > kMaxBody || dataAt > UINT32_MAX) {
        Error(layoutLine, "the script would take " + std::to_string(size) + " bytes, more than the 1 GiB tsbc writes");
    }

    CompileResult result;
    if (errors.empty()) {
        std::vector<uint8_t> body(size, 0);
        std::vector<uint8_t> owner(size, 0); // 0 free, 1 fill, 2 code, 3 data
        // Copies one piece into the body. Pieces may overlap where their bytes agree. The owner
        // array tells a zero that was written from one that was not: a Fill byte 00 clashes with a
        // code byte 05, while an untouched 00 gives way.
        auto place = [&](uint64_t at, const std::vector<uint8_t>& bytes, uint8_t who, int line, const char* what) {
            if (at + bytes.size() > size) {
                Error(line, std::string(what) + " at " + std::to_string(at) + " lies beyond the Layout size");
                return;
            }
            for (size_t i = 0; i < bytes.size(); ++i) {
                if (owner[at + i] != 0 && body[at + i] != bytes[i]) {
                    Error(line, std::string(what) + " overlaps other bytes with different values at offset " +
                                    std::to_string(at + i));
                    return;
                }
                body[at + i] = bytes[i];
                owner[at + i] = who;
            }
        };
        // Fills go first, so a clash between a Fill and the code or data is reported for the
        // latter, at layoutLine; only a clash between two Fills names a Fill's line.
        for (const FillPiece& fill : fills) place(fill.offset, fill.bytes, 1, fill.line, "Fill");
        place(codeAt, codeBytes, 2, layoutLine, "the code");
        place(dataAt, data, 3, layoutLine, "the data");

        std::vector<uint8_t>& out = result.bytes;
        // Nine 32-bit words, 36 bytes, precede the body. The order is the file format: codeAt and
        // dataAt land at bytes 24 and 28, and both count from the start of the body, not of the
        // file.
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
    // Finish finds errors on lines that the pass has long left, so they are put back in line
    // order. The stable sort keeps errors of one line in the order they were found.
    std::stable_sort(errors.begin(), errors.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [line, message] : errors) {
        result.errors.push_back(EscapeForMessage(file) + ":" + std::to_string(line) + ": " + message);
    }
    // A failed place does not stop the header and body from being written to the result, so they
    // are dropped here.
    if (!result.errors.empty()) result.bytes.clear();
    return result;
}

} // namespace tsbc
