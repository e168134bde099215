// Texture binding; see texture_binding.h.
#include "kel/materials/texture_binding.h"

#include "kel/materials/texture_table.h"

#include <GL/gl.h>

#include <atomic>

namespace {

// Written by FindOrLoadTexture on the loading thread as well, hence atomic.
std::atomic<int32_t> boundTexture{-1};
// The texture whose Bind ran last and whose Unbind is still due: kept apart
// from the index, which a load may forget, so that a cube map bound before
// the load still switches its state off. Drawing thread only.
Texture* unbindDue = nullptr;

void RunDueUnbind()
{
    if (unbindDue != nullptr) {
        Texture* texture = unbindDue;
        unbindDue = nullptr;
        texture->Unbind();
    }
}

} // namespace

void BindTexture(int32_t index, const RenderState& render)
{
    // A forgotten binding (-1 with a texture still due to be unbound) is not
    // the state "off": the texture is still enabled in GL.
    if (index == boundTexture.load(std::memory_order_relaxed) && (index != -1 || unbindDue == nullptr)) {
        return;
    }
    RunDueUnbind();
    boundTexture.store(index, std::memory_order_relaxed);
    if (index == -1) {
        glDisable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_1D);
        return;
    }
    Texture& texture = GetTexture(index);
    texture.Bind(render);
    unbindDue = &texture;
}

void ResetTextureBinding()
{
    RunDueUnbind();
    boundTexture.store(-2, std::memory_order_relaxed);
}

int32_t BoundTexture()
{
    return boundTexture.load(std::memory_order_relaxed);
}

void ForgetTextureBinding()
{
    boundTexture.store(-1, std::memory_order_relaxed);
}

void ClearTextureBinding()
{
    unbindDue = nullptr;
    boundTexture.store(-1, std::memory_order_relaxed);
}
