// The renderer's material state: UseMaterial, its cache and ResetMaterialState.
#include "kel/materials/material_table.h"
#include "kel/materials/texture_binding.h"

#include <GL/gl.h>

namespace {

// -2 is no material index, so the first UseMaterial after the start or a reset misses the cache
// even when it asks for -1.
int32_t currentMaterial = -2;
float currentAlpha = 1.0f;

void SendColor(GLenum face, GLenum which, const MaterialColor& c, float alpha)
{
    const GLfloat v[4] = {c.r, c.g, c.b, alpha};
    glMaterialfv(face, which, v);
}

void ApplyMaterial(Material& m, float a, const RenderState& render)
{
    BindTexture(m.textureIndex, render);
    const GLenum face = m.twoSided != 0 ? GL_FRONT_AND_BACK : GL_FRONT;
    glMaterialf(face, GL_SHININESS, m.shininess);
    glShadeModel(m.shading == 1 ? GL_FLAT : GL_SMOOTH);
    // The record carries its opacity in every colour from now on.
    m.ambient.a = m.opacity;
    m.diffuse.a = m.opacity;
    m.specular.a = m.opacity;
    m.emission.a = m.opacity;
    // The object's factor scales only what is sent, not the record: opacity 0.5 with a factor of
    // 0.5 sends alpha 0.25, and the record keeps 0.5 for the next object.
    SendColor(face, GL_SPECULAR, m.specular, m.specular.a * a);
    SendColor(face, GL_EMISSION, m.emission, m.emission.a * a);
    if (m.textureIndex != -1 && &m != &DefaultMaterial()) {
        // White, so that the texture shows in its own colours.
        const MaterialColor white{1, 1, 1, 1};
        SendColor(face, GL_DIFFUSE, white, m.opacity * a);
        SendColor(face, GL_AMBIENT, white, m.opacity * a);
    } else {
        SendColor(face, GL_DIFFUSE, m.diffuse, m.diffuse.a * a);
        SendColor(face, GL_AMBIENT, m.ambient, m.ambient.a * a);
    }
    glMaterialf(face, GL_SHININESS, m.shininess);
    if (m.twoSided != 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
}

} // namespace

void UseMaterial(int32_t index, float alpha, const RenderState& render)
{
    // The test compares index and alpha, not the record's fields, so a changed field reaches GL
    // only after another index, another alpha or a reset.
    if (index == currentMaterial && alpha == currentAlpha) {
        return;
    }
    currentMaterial = index;
    currentAlpha = alpha;
    if (index == -1) {
        ApplyMaterial(DefaultMaterial(), alpha, render);
        // The tracked parameters are chosen before tracking is enabled, because enabling it at
        // once copies the current colour into whichever parameters are selected.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        // Tracking goes off first: while it is on, ambient and diffuse follow the current colour
        // and the values ApplyMaterial sends for them would not hold.
        glDisable(GL_COLOR_MATERIAL);
        ApplyMaterial(GetMaterial(index), alpha, render);
    }
}

void ResetMaterialState()
{
    // Leaves -2 as the recorded texture, so the default material's -1 counts as a change and
    // texturing is really switched off.
    ResetTextureBinding();
    currentMaterial = -2;
    // The default material binds no texture: no render to know of.
    ApplyMaterial(DefaultMaterial(), 1.0f, RenderState{});
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

int32_t CurrentMaterial()
{
    return currentMaterial;
}
