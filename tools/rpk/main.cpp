// rpk: lists, reads, extracts and writes resource archives, and runs the
// LZHUF codec on whole files. Reading goes through librpk's exports, so what
// `cat` prints is exactly what the demo gets from GetRes.
//
// The library prints a timing line on standard output per codec call; this
// tool sends those lines to standard error so that its own standard output
// carries only what was asked for (resource bytes, listings).
//
// `pack` stores every entry plain, or with -z every one LZHUF-packed; with
// --pack-if-smaller an entry is packed only where that makes it smaller, and
// with --pack-if-smaller-by=PERCENT only where that saves at least PERCENT %
// of its bytes (0 to 99; 0 is --pack-if-smaller). Unpacking an entry takes
// far longer than reading the bytes packing saved, so data that barely
// shrinks (JPEG images, modules of sampled sounds) loads faster plain.
#include "archive_writer.h"
#include "atomic_file.h"
#include "file_identity.h"
#include "kel/message_text.h"
#include "read_file.h"
#include "rpk/archive_format.h"
#include "rpk/lzhuf.h"
#include "rpk/rpk.h"
#include "stream/win32_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::FILE* g_out = stdout; // the tool's own standard output

int Usage()
{
    std::fputs("usage: rpk list ARCHIVE\n"
               "       rpk cat ARCHIVE NAME\n"
               "       rpk extract ARCHIVE DIR\n"
               "       rpk pack [-z|--pack-if-smaller|--pack-if-smaller-by=PERCENT] OUT.rpk FILE[=NAME]...\n"
               "       rpk lzhuf encode|decode IN OUT\n",
               stderr);
    return 2;
}

int Fail(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "rpk: %s: %s\n", EscapeForMessage(what).c_str(), EscapeForMessage(why).c_str());
    return 1;
}

// Keeps the real standard output for the tool and points file descriptor 1
// (where the library's printf goes) at standard error.
bool SeparateLibraryOutput()
{
    std::fflush(stdout);
    int own = dup(STDOUT_FILENO);
    if (own < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        return false;
    }
    g_out = fdopen(own, "wb");
    return g_out != nullptr;
}

struct Listed {
    std::string name;
    EntryRecord record;
};

struct ArchiveListing {
    std::vector<Listed> entries;
    uint32_t leftOut = 0; // used records the header counts that could not be listed
};

// The archive's directory, with every left-out record reported on stderr and
// a count of them at the end.
std::optional<ArchiveListing> ListArchive(const std::string& path)
{
    Win32Stream stream;
    ArchiveHeader header;
    if (stream.Open(path.c_str(), "rb", 10) == 0) {
        Fail(path, std::strerror(errno));
        return std::nullopt;
    }
    if (!ReadArchiveHeader(stream, header)) {
        Fail(path, "not an archive (header too short)");
        return std::nullopt;
    }
    ArchiveListing listing;
    ArchiveListener listener;
    listener.entry = [&](const EntryRecord& record, const char* name) { listing.entries.push_back({name, record}); };
    listener.fault = [&](uint32_t offset, ArchiveFault fault) {
        bool endsChain = fault == ArchiveFault::RecordOutside || fault == ArchiveFault::ChainLoop;
        std::fprintf(stderr, "rpk: %s: %s at offset %u: %s\n", EscapeForMessage(path).c_str(),
                     endsChain ? "directory ends" : "record left out", offset, ArchiveFaultText(fault));
    };
    ReadArchiveDirectory(stream, header, listener);
    listing.leftOut = header.usedCount - static_cast<uint32_t>(listing.entries.size());
    if (listing.leftOut > 0) {
        std::fprintf(stderr, "rpk: %s: damaged: %u of %u records left out\n", EscapeForMessage(path).c_str(),
                     listing.leftOut, header.usedCount);
    }
    return listing;
}

int List(const std::string& archive)
{
    auto listing = ListArchive(archive);
    if (!listing) {
        return 1;
    }
    for (const Listed& entry : listing->entries) {
        std::fprintf(g_out, "%s\t%u\t%u\t%s\n", entry.name.c_str(), entry.record.size, entry.record.storedSize,
                     entry.record.Packed() ? "packed" : "plain");
    }
    if (std::fflush(g_out) != 0) {
        return Fail("standard output", std::strerror(errno));
    }
    return listing->leftOut > 0 ? 1 : 0;
}

// Why the library gave no bytes for an entry of the archive, from GetRes's errno.
std::string UnreadReason(int error)
{
    if (error == EBADMSG) {
        return "damaged: its stored bytes do not decode to its size";
    }
    return std::string("cannot be read: ") + std::strerror(error);
}

// Hands the resource's bytes, as GetRes delivers them, to `use`; false when
// the library cannot deliver them, with the reason in *why.
template <typename Use>
bool WithResource(const std::string& name, std::string* why, Use use)
{
    uint32_t size = 0;
    const void* data = GetRes(name.c_str(), &size);
    if (data == nullptr) {
        *why = UnreadReason(errno);
        return false;
    }
    bool ok = use(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size));
    ReleaseRes(name.c_str());
    return ok;
}

int Cat(const std::string& archive, const std::string& name)
{
    auto listing = ListArchive(archive);
    if (!listing) {
        return 1;
    }
    // Only entries of this archive: GetRes alone would fall back to loose files.
    bool present = false;
    for (const Listed& entry : listing->entries) {
        present = present || CompareResourceNames(entry.name.c_str(), name.c_str()) == 0;
    }
    if (!present) {
        return Fail(name, "no such entry in " + archive);
    }
    if (!AddResFile(archive.c_str())) {
        return Fail(archive, "cannot be opened");
    }
    std::string why;
    bool read = WithResource(name, &why, [](std::span<const uint8_t> bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), g_out) == bytes.size();
    });
    if (!read) {
        return Fail(name, why.empty() ? std::string("cannot be written to standard output") : why);
    }
    return std::fflush(g_out) == 0 ? 0 : Fail("standard output", std::strerror(errno));
}

// A name as the library compares it: A-Z folded to a-z, nothing else.
std::string FoldedName(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// An entry name as a path below the extraction folder: Windows or POSIX
// separators, "." dropped; a name with ".." is refused so nothing lands
// outside the folder.
std::optional<fs::path> ExtractionPath(const std::string& name)
{
    fs::path relative;
    size_t start = 0;
    while (start <= name.size()) {
        size_t stop = name.find_first_of("/\\", start);
        if (stop == std::string::npos) {
            stop = name.size();
        }
        std::string part = name.substr(start, stop - start);
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            relative /= part;
        }
        start = stop + 1;
    }
    if (relative.empty()) {
        return std::nullopt;
    }
    return relative;
}

// Every entry into `folder`, written as the demo reads it. Two entries that
// the demo cannot tell apart (names differing in letter case only) have one
// set of bytes between them: the first is extracted with them and the others
// are refused, as is an entry whose name leads to a file already extracted.
int Extract(const std::string& archive, const std::string& folder)
{
    auto listing = ListArchive(archive);
    if (!listing) {
        return 1;
    }
    if (!AddResFile(archive.c_str())) {
        return Fail(archive, "cannot be opened");
    }
    int status = listing->leftOut > 0 ? 1 : 0;
    std::map<std::string, std::string> byFoldedName; // folded name -> first entry
    std::map<fs::path, std::string> byPath;          // extraction path -> its entry
    for (const Listed& entry : listing->entries) {
        auto relative = ExtractionPath(entry.name);
        if (!relative) {
            status = Fail(entry.name, "refused: the name leads outside " + folder);
            continue;
        }
        auto [sameName, firstOfName] = byFoldedName.try_emplace(FoldedName(entry.name), entry.name);
        if (!firstOfName) {
            status = Fail(entry.name, "refused: the demo cannot tell it from \"" + sameName->second +
                                          "\", which is extracted with the bytes it reads under both names");
            continue;
        }
        auto [samePath, firstOfPath] = byPath.try_emplace(*relative, entry.name);
        if (!firstOfPath) {
            status = Fail(entry.name, "refused: \"" + samePath->second + "\" is extracted to the same file");
            continue;
        }
        const std::string target = (fs::path(folder) / *relative).string();
        if (const std::string same = tool_files::OutputOverInput(target, {archive}); !same.empty()) {
            status = Fail(entry.name, same);
            continue;
        }
        std::error_code error;
        fs::create_directories(fs::path(target).parent_path(), error);
        std::string writeError;
        std::string why;
        const bool read = WithResource(entry.name, &why, [&](std::span<const uint8_t> bytes) {
            writeError = tool_files::WriteFileAtomically(target, bytes);
            return true;
        });
        if (!read) {
            status = Fail(entry.name, why + " (in " + archive + ")");
        } else if (!writeError.empty()) {
            status = Fail(entry.name, writeError);
        }
    }
    return status;
}

// Names the library compares into a fixed buffer: longer ones are never found.
constexpr size_t kLongestServedName = 259;

int Pack(ArchivePacking packing, uint32_t leastGainPercent, const std::string& output,
         const std::vector<std::string>& sources)
{
    std::vector<std::string> files, names;
    std::map<std::string, std::string> byFoldedName;
    for (const std::string& source : sources) {
        // FILE=NAME, unless the whole argument names a file.
        std::string file = source;
        std::string name;
        size_t split = source.find('=');
        std::error_code missing;
        if (split != std::string::npos && !fs::exists(source, missing)) {
            file = source.substr(0, split);
            name = source.substr(split + 1);
        }
        if (name.empty()) {
            name = fs::path(file).filename().string();
        }
        if (name.size() > kLongestServedName) {
            return Fail(name.substr(0, 40) + "...", "the entry name is " + std::to_string(name.size()) +
                                                        " bytes; the demo finds names of up to 259");
        }
        auto [same, first] = byFoldedName.try_emplace(FoldedName(name), name);
        if (!first) {
            return Fail(name, "the demo cannot tell it from \"" + same->second + "\"; give one of them another name");
        }
        files.push_back(file);
        names.push_back(name);
    }
    if (const std::string same = tool_files::OutputOverInput(output, files); !same.empty()) {
        std::fprintf(stderr, "rpk: %s\n", EscapeForMessage(same).c_str());
        return 1;
    }
    std::vector<ArchiveInput> inputs;
    for (size_t i = 0; i < files.size(); ++i) {
        auto bytes = tool_files::ReadWholeFile(files[i]);
        if (!bytes) {
            return Fail(files[i], std::strerror(errno));
        }
        inputs.push_back({names[i], std::move(*bytes)});
    }
    auto image = BuildArchive(inputs, packing, leastGainPercent);
    if (!image) {
        return Fail(output, "archive would exceed 4 GiB");
    }
    if (const std::string error = tool_files::WriteFileAtomically(output, *image); !error.empty()) {
        std::fprintf(stderr, "rpk: %s\n", EscapeForMessage(error).c_str());
        return 1;
    }
    return 0;
}

// --pack-if-smaller-by=PERCENT: pack an entry only where that saves at least
// PERCENT % of its bytes (0 is --pack-if-smaller).
const std::string kLeastGainOption = "--pack-if-smaller-by=";

// PERCENT of that option: one or two decimal digits, 0 to 99.
std::optional<uint32_t> ParsePercent(const std::string& text)
{
    if (text.empty() || text.size() > 2) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

int Lzhuf(const std::string& direction, const std::string& inPath, const std::string& outPath)
{
    if (const std::string same = tool_files::OutputOverInput(outPath, {inPath}); !same.empty()) {
        std::fprintf(stderr, "rpk: %s\n", EscapeForMessage(same).c_str());
        return 1;
    }
    auto bytes = tool_files::ReadWholeFile(inPath);
    if (!bytes) {
        return Fail(inPath, std::strerror(errno));
    }
    std::vector<uint8_t> result;
    if (direction == "encode") {
        result = PackLzhuf(*bytes);
    } else if (direction == "decode") {
        if (bytes->size() < 4) {
            return Fail(inPath, "not LZHUF data (no length header)");
        }
        uint32_t length = GetU32LE(bytes->data());
        if (length > LzhufMaxUnpackedSize(static_cast<uint32_t>(bytes->size()))) {
            return Fail(inPath, "corrupt LZHUF data (length " + std::to_string(length) + " cannot be reached)");
        }
        result.resize(length);
        if (length > 0) {
            LzBuffer in{bytes->data(), 0, static_cast<uint32_t>(bytes->size()), 0, nullptr};
            LzBuffer out{result.data(), 0, length, 0, nullptr};
            uint32_t reported = 0;
            if (LZHuffData(&in, &out, &reported, 0) != 0) {
                return Fail(inPath, "corrupt LZHUF data");
            }
        }
    } else {
        return Usage();
    }
    if (const std::string error = tool_files::WriteFileAtomically(outPath, result); !error.empty()) {
        std::fprintf(stderr, "rpk: %s\n", EscapeForMessage(error).c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage();
    }
    if (!SeparateLibraryOutput()) {
        return Fail("standard output", std::strerror(errno));
    }
    const std::string& command = args[0];
    if (command == "list" && args.size() == 2) {
        return List(args[1]);
    }
    if (command == "cat" && args.size() == 3) {
        return Cat(args[1], args[2]);
    }
    if (command == "extract" && args.size() == 3) {
        return Extract(args[1], args[2]);
    }
    if (command == "pack" && args.size() >= 2) {
        ArchivePacking packing = args[1] == "-z"                  ? ArchivePacking::Every
                                 : args[1] == "--pack-if-smaller" ? ArchivePacking::WhereSmaller
                                                                  : ArchivePacking::None;
        uint32_t leastGainPercent = 0;
        if (args[1].starts_with(kLeastGainOption)) {
            auto percent = ParsePercent(args[1].substr(kLeastGainOption.size()));
            if (!percent) {
                std::fprintf(stderr, "rpk: %s: PERCENT must be a whole number from 0 to 99\n",
                             EscapeForMessage(args[1]).c_str());
                return Usage();
            }
            packing = ArchivePacking::WhereSmaller;
            leastGainPercent = *percent;
        }
        size_t first = packing == ArchivePacking::None ? 1 : 2;
        if (args.size() <= first) {
            return Usage();
        }
        return Pack(packing, leastGainPercent, args[first],
                    std::vector<std::string>(args.begin() + first + 1, args.end()));
    }
    if (command == "lzhuf" && args.size() == 4) {
        return Lzhuf(args[1], args[2], args[3]);
    }
    return Usage();
}
