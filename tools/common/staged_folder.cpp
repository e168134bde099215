#include "staged_folder.h"

#include "atomic_file.h"
#include "file_identity.h"
#include "output_rules.h"
#include "staged_output.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tool_files {

namespace {

// Holds the cleanup signals back for the life of the write.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

std::string Reason(const std::string& what) { return "cannot write " + what + ": " + std::strerror(errno); }

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The new folder: filled beside its place, then renamed onto it.
std::string WriteNewFolder(const std::string& folder, const std::vector<FolderFile>& files)
{
    std::string temporary = TemporaryTemplateBeside(folder);
    if (mkdtemp(temporary.data()) == nullptr) {
        return "cannot make a folder beside " + folder + ": " + std::strerror(errno);
    }
    std::vector<std::string> made;
    auto cleanUp = [&] {
        const int saved = errno;
        for (const std::string& file : made) unlink(file.c_str());
        rmdir(temporary.c_str());
        errno = saved;
    };
    for (const FolderFile& file : files) {
        const std::string path = Join(temporary, file.name);
        made.push_back(path);
        std::string error = WriteFileAtomically(path, file.bytes);
        if (!error.empty()) {
            cleanUp();
            return Reason(Join(folder, file.name)) + " (" + error + ")";
        }
    }
    // A folder is made 0700 by mkdtemp: give it the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    if (chmod(temporary.c_str(), 0777 & ~mask) != 0 || rename(temporary.c_str(), folder.c_str()) != 0) {
        const std::string error = Reason(folder);
        cleanUp();
        return error;
    }
    return {};
}

std::string WriteIntoFolder(const std::string& folder, const std::vector<FolderFile>& files)
{
    std::vector<std::unique_ptr<StagedOutput>> staged;
    for (const FolderFile& file : files) {
        const std::string path = Join(folder, file.name);
        staged.push_back(std::make_unique<StagedOutput>());
        std::string error = staged.back()->Open(path);
        if (error.empty() && !WriteAllBytes(staged.back()->Descriptor(), file.bytes)) error = Reason(path);
        if (!error.empty()) return error; // the destructors remove every temporary
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        std::string error = staged[i]->Commit();
        if (!error.empty()) {
            return i == 0 ? error : error + " (after " + std::to_string(i) + " of " + std::to_string(staged.size()) +
                    " files were replaced)";
        }
    }
    return {};
}

} // namespace

std::string WriteFolderAtomically(const std::string& folder, const std::vector<FolderFile>& files,
    std::span<const std::string> inputs)
{
    for (const FolderFile& file : files) {
        if (file.name.empty() || file.name.find('/') != std::string::npos || file.name == "." || file.name == "..") {
            return "cannot write \"" + file.name + "\" into " + folder + ": not a plain file name";
        }
        const std::string same = OutputOverInput(Join(folder, file.name), inputs);
        if (!same.empty()) return same;
    }
    SignalsHeld held;
    struct stat existing {};
    if (stat(folder.c_str(), &existing) != 0) {
        if (errno != ENOENT) return Reason(folder);
        return WriteNewFolder(folder, files);
    }
    if (!S_ISDIR(existing.st_mode)) {
        errno = ENOTDIR;
        return Reason(folder);
    }
    return WriteIntoFolder(folder, files);
}

} // namespace tool_files
