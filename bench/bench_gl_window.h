// BenchGlWindow: what the benchmarks that draw stand on: a hidden,
// double-buffered SDL window of the given size with a GL context current
// (24-bit depth), and a fresh temporary folder for the content files they
// write, removed with the window. Needs a display (Xvfb is enough); without
// one, or without a folder, Error() says why and nothing else is made.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class BenchGlWindow {
public:
    BenchGlWindow(const char* title, int width, int height)
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error_ = std::string("no display: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context_ = window_ != nullptr ? SDL_GL_CreateContext(window_) : nullptr;
        if (context_ == nullptr || SDL_GL_MakeCurrent(window_, context_) != 0) {
            error_ = std::string("no GL context: ") + SDL_GetError();
            return;
        }
        char folder[] = "/tmp/bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            error_ = "no temporary folder";
            return;
        }
        folder_ = folder;
    }
    ~BenchGlWindow()
    {
        if (context_ != nullptr) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_);
        }
    }
    BenchGlWindow(const BenchGlWindow&) = delete;
    BenchGlWindow& operator=(const BenchGlWindow&) = delete;

    const std::string& Error() const { return error_; }
    const std::string& Folder() const { return folder_; }

    // Runs `build` with the folder as the working directory (so that the
    // loaders find the files written there), then goes back.
    template <typename Build>
    void InFolder(Build build) const
    {
        const std::filesystem::path back = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        build();
        std::filesystem::current_path(back);
    }

    // Writes a file into the folder; a failed write ends the benchmark.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::FILE* file = std::fopen((folder_ + "/" + name).c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0) {
            std::abort();
        }
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string folder_;
    std::string error_;
};
