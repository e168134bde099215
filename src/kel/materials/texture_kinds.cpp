// Bind, Unbind and Release of the texture kinds; see texture.h.
#include "kel/materials/texture.h"

#include "kel/materials/texture_binding.h"
#include "kel/materials/texture_file.h"

// Puts a texture kind's GL state in place for drawing and deletes its GL names. The 2-D kinds only
// bind and enable GL_TEXTURE_2D, the animated one after picking a frame from the render's local
// time. The cube map also turns on coordinate generation and loads the texture matrix, which its
// Unbind takes back. Release acts only while `created` is set, which Load does.
void ImageTexture::Bind(const RenderState&)
{
    glBindTexture(GL_TEXTURE_2D, glName);
    glEnable(GL_TEXTURE_2D);
}

void Texture::ReleaseSingleTexture()
{
    if (created && glIsTexture(glName) != GL_FALSE) {
        glDeleteTextures(1, &glName);
        created = false;
    }
}

void ImageTexture::Release()
{
    ReleaseSingleTexture();
}

// Scales the time to a frame number, then folds numbers past the end by loop mode. With 10 frames,
// rate 5 and time 17, f is 17: hold gives 9, ping-pong 10 - 7 - 1 = 2, wrap 7. Ping-pong shows
// both end frames twice, as 9 and 10 both give 9.
int32_t AnimatedTexture::FrameAt(int32_t localTime) const
{
    // In 64 bits: rate x time overflows 32 for long scenes.
    int64_t f = static_cast<int64_t>(rate) * localTime / 5;
    const int64_t n = frameCount;
    if (f >= n) {
        switch (loopMode) {
        case texture_file::kLoopHold:
            f = n - 1;
            break;
        case texture_file::kLoopPingPong:
            f %= 2 * n;
            if (f >= n) {
                f = n - (f % n) - 1;
            }
            break;
        default:
            f %= n;
            break;
        }
    }
    // A negative rate or time lands here; the folding above only sees f >= n.
    if (f < 0) {
        f = 0;
    }
    return static_cast<int32_t>(f);
}

void AnimatedTexture::Bind(const RenderState& render)
{
    // Without frames there is no name to index, and FrameAt's modulo would divide by zero.
    if (frameNames.empty()) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, frameNames[static_cast<size_t>(FrameAt(render.localTime))]);
    glEnable(GL_TEXTURE_2D);
}

void AnimatedTexture::Release()
{
    if (created) {
        glDeleteTextures(static_cast<GLsizei>(frameNames.size()), frameNames.data());
        created = false;
    }
}

int32_t CubeMapTexture::lastSharedUpdate = -1;

void CubeMapTexture::Bind(const RenderState& render)
{
    glBindTexture(GL_TEXTURE_CUBE_MAP, glName);
    glGetError();
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glGetError();
    glEnable(GL_TEXTURE_CUBE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    glGetError();
    // Reflections come in eye space; the inverse of the view's rotation (its
    // transpose) turns them back into world directions, whatever way the
    // camera is aimed (its own axes, a parent or a target).
    const Matrix44 view = render.view != nullptr ? *render.view : Matrix44::Identity();
    // Only the 3x3 part is filled in, so the view's translation stays out: reflections are
    // directions, not points.
    Matrix44 toWorld = Matrix44::Identity();
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            toWorld.m[4 * column + row] = view.m[4 * row + column];
        }
    }
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(toWorld.m);
    glMatrixMode(GL_MODELVIEW);
}

// Generated coordinates or a texture matrix left on would distort the next texture drawn.
void CubeMapTexture::Unbind()
{
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

void CubeMapTexture::Release()
{
    if (created) {
        glDeleteTextures(1, &glName);
        created = false;
    }
}

void MirrorTexture::Bind(const RenderState&)
{
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glBindTexture(GL_TEXTURE_2D, glName);
    glEnable(GL_TEXTURE_2D);
}

void MirrorTexture::Release()
{
    ReleaseSingleTexture();
}
