// A fresh folder per test, removed with everything in it afterwards, and
// small helpers to make test bytes, put them in files and get them back.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvex-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root = pattern;
        }
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!root.empty()) {
            std::filesystem::remove_all(root, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Root() const { return root; }
    std::string Path(const std::string& relative) const { return (root / relative).string(); }

    // Puts `bytes` in the file `relative` (folders made as needed); its path.
    std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;

private:
    std::filesystem::path root;
};

// Changes the current folder for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& to)
        : saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(to);
    }
    ~ScopedCwd()
    {
        std::error_code ignored;
        std::filesystem::current_path(saved, ignored);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path saved;
};

using Bytes = std::vector<uint8_t>;

inline void PutFile(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PutFile(const std::string& path, const std::string& text)
{
    PutFile(path, Bytes(text.begin(), text.end()));
}

inline Bytes GetFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string TempDir::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    std::string path = Path(relative);
    PutFile(path, bytes);
    return path;
}

inline Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Bytes whose values depend on their offset, so that a byte moved to the
// wrong place shows.
inline Bytes Pattern(size_t size, uint32_t seed = 0)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 251 + seed) & 0xFF);
    }
    return bytes;
}

// Bytes that do not compress, the same for the same seed.
inline Bytes RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}
