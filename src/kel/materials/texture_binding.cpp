#include "materials/texture_binding.h"

#include <GL/gl.h>

namespace {

int32_t boundTexture = -1;

// The bound texture's Unbind: every texture resolves to the default entry
// for now, whose Unbind does nothing.
void UnbindTexture(int32_t) {}

} // namespace

void BindTexture(int32_t index)
{
    if (index == boundTexture) {
        return;
    }
    if (boundTexture >= 0) {
        UnbindTexture(boundTexture);
    }
    boundTexture = index;
    if (index == -1) {
        glDisable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_1D);
    }
    // Any other index: the default entry's Bind, which does nothing.
}

void ResetTextureBinding()
{
    if (boundTexture >= 0) {
        UnbindTexture(boundTexture);
    }
    boundTexture = -2;
}

int32_t BoundTexture()
{
    return boundTexture;
}

int32_t FindOrLoadTexture(const char*)
{
    // No texture table yet: every name stands for "no texture".
    return -1;
}

void AddTextureUser(int32_t)
{
    // Every index resolves to the default entry, which counts no users.
}

void DropTextureUser(int32_t)
{
    // As AddTextureUser: the default entry has no users and nothing to release.
}
