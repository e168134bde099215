// GlContextTest: a fixture with a real OpenGL context for tests that check
// GL state with glGet*.
//
// Each test gets a hidden 64x64 SDL2 window with a double-buffered context
// (24-bit depth) made current on the test's thread, destroyed afterwards, so
// no state leaks from one test into the next. SDL's video subsystem is
// started once and left running for the whole test program: shutting it
// down unloads the GL driver, whose own leftovers leak checkers then cannot
// attribute. Needs a display (Xvfb is enough: Mesa renders in software);
// without one the test fails in SetUp.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <gtest/gtest.h>

class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const int started = SDL_Init(SDL_INIT_VIDEO);
        ASSERT_EQ(started, 0) << "no display for GL tests: " << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("gl test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_GL_MakeCurrent(window_, context_), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        if (context_ != nullptr) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
    }

    static GLint GetInt(GLenum what)
    {
        GLint v = 0;
        glGetIntegerv(what, &v);
        return v;
    }
    static GLfloat GetFloat(GLenum what)
    {
        GLfloat v = 0;
        glGetFloatv(what, &v);
        return v;
    }
    static bool IsOn(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};
