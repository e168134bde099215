// `kelc material` and the material dump; see material_command.h.
#include "material_command.h"

#include "atomic_file.h"
#include "file_identity.h"
#include "file_names.h"
#include "kel/message_text.h"
#include "material_description.h"
#include "material_dump.h"
#include "mtl_import.h"
#include "read_file.h"

#include <cstdio>

namespace {

// Runs `kelc material`, which makes a material file from a description or an MTL file, and does
// the material part of the dump. MaterialCommand settles the whole command line before it opens a
// file, lets the input's ending choose the reader, and has either reader fill the same
// MaterialFileData, which is then serialized and written. Usage and Fail print the problem and
// return the exit status, so a caller ends with `return Usage(...)` or `return Fail(...)`.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "kelc: %s\nusage: kelc material IN -o OUT [--name NEWMTL]\n",
                 EscapeForMessage(problem).c_str());
    return 2;
}

int Fail(const std::string& problem)
{
    std::fprintf(stderr, "kelc: %s\n", EscapeForMessage(problem).c_str());
    return 1;
}

} // namespace

int MaterialCommand(const std::vector<std::string>& args)
{
    std::string input, output, name;
    bool haveName = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" || a == "--name") {
            if (i + 1 >= args.size()) {
                return Usage(a == "-o" ? "-o needs a file name" : "--name needs a material name");
            }
            (a == "-o" ? output : name) = args[++i];
            haveName = haveName || a == "--name";
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (input.empty()) {
            input = a;
        } else {
            return Usage("more than one input file");
        }
    }
    if (input.empty()) {
        return Usage("no input file");
    }
    if (output.empty()) {
        return Usage("no output file (-o OUT)");
    }
    const bool isMtl = EndsWithNoCase(input, ".mtl");
    if (haveName && !isMtl) {
        return Usage("--name picks a material of an .mtl file");
    }
    // An empty --name would otherwise look to ImportMtl just like no --name at all, which is why
    // haveName is kept apart from the text.
    if (haveName && name.empty()) {
        return Usage("--name needs a material name");
    }

    // Checked before anything is read or written, so that the output cannot replace its own
    // source.
    if (const std::string same = tool_files::OutputOverInput(output, {input}); !same.empty()) {
        return Fail(same);
    }

    MaterialFileData material;
    std::string error;
    if (isMtl) {
        if (!ImportMtl(input, name, &material, &error)) {
            return Fail(error);
        }
    } else {
        const std::optional<std::vector<uint8_t>> read = tool_files::ReadWholeFile(input);
        if (!read) {
            return Fail("cannot read \"" + input + "\"");
        }
        const std::string text(read->begin(), read->end());
        if (!ParseMaterialDescription(text, input, &material, &error)) {
            return Fail(error);
        }
    }
    std::vector<uint8_t> bytes;
    // The file is built in memory first; a material that cannot be written leaves an existing
    // output untouched.
    if (!WriteMaterialFile(material, &bytes, &error)) {
        return Fail(input + ": " + error);
    }
    error = tool_files::WriteFileAtomically(output, bytes);
    if (!error.empty()) {
        return Fail(error);
    }
    return 0;
}

bool IsMaterialFileToDump(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return material_file::HasWriterSignature(bytes.data(), bytes.size()) || EndsWithNoCase(path, ".mat");
}

int DumpMaterial(const std::string& path, const std::vector<uint8_t>& bytes)
{
    MaterialFileData material;
    char fault[material_file::kFaultSize];
    if (!ReadMaterialFile(bytes.data(), bytes.size(), &material, fault, sizeof fault)) {
        return Fail("bad material file \"" + path + "\": " + fault);
    }
    std::fputs(DumpMaterialFile(material, bytes.size()).c_str(), stdout);
    // Output is buffered, so a full disk or closed pipe may show only at the flush.
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the dump");
}
