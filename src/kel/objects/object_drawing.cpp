// Drawing of one object: its render pass and the GL state it is drawn with.
#include "kel/materials/material_table.h"
#include "kel/objects/camera.h"
#include "kel/objects/light.h"
#include "kel/objects/scene_object.h"
#include "kel/scene/scene.h"
#include "kel/scene/scene_globals.h"

#include <GL/gl.h>

#include <algorithm>

// Puts an object on its scene's render list in the pass it belongs to, then draws it with its own
// lights, transform and colour. ClassifyForPass runs against the shared currentPass: pass 0 only
// moves objects with a transparent material to pass 3, and a later pass lists its own objects and
// sets morePasses for those still waiting. With pass 3, an object asks for more at 1 and 2 and is
// listed at 3. Render leaves the matrix stack as it found it.
void SceneObject::ClassifyForPass()
{
    const int32_t p = currentPass;
    if (p == 0) {
        morePasses = 1;
        if (material != -1 && GetMaterial(material).transparent != 0) {
            pass = 3;
        }
        return;
    }
    if (p == pass) {
        if (scene != nullptr) {
            scene->renderList.InsertSorted(this, this);
        }
    } else if (p < pass) {
        morePasses = 1;
    }
}

void SceneObject::Render(const RenderState& render)
{
    glPushMatrix();
    if (lit != 0) {
        glPushMatrix();
        // GL transforms a light's position by the modelview matrix current when it is set, so the
        // view alone is loaded here, before the object's world matrix.
        if (render.view != nullptr) {
            glLoadMatrixf(render.view->m);
        }
        glEnable(GL_LIGHTING);
        // Clears what the previous object enabled; the next loop stops at the first null, so
        // lights must fill the slots without gaps.
        for (int i = 0; i < kLightSlots; ++i) {
            glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
        }
        for (int i = 0; i < kLightSlots && lights[i] != nullptr; ++i) {
            if (lights[i]->GetType() == kObjectTypeLight) {
                lights[i]->Setup(i);
            }
        }
        glPopMatrix();
    } else {
        glDisable(GL_LIGHTING);
    }
    glMultMatrixf(world.m);

    if (colored != 0) {
        // EvaluateControllers leaves opacity out, so it is brought up to date here, before the
        // material and alpha use it.
        SceneObject::GetControllerSlot(kSlotOpacity).Evaluate(scene != nullptr ? scene->localTime : 0);
        UseMaterial(material, opacity, render);
        const float o = std::clamp(opacity, 0.0f, 1.0f);
        if (material == -1) {
            glColor4f(color.r, color.g, color.b, color.a * o);
        } else {
            const Material& m = GetMaterial(material);
            if (transient != 0) {
                // A particle fades through its colour alpha, not its opacity.
                const GLfloat diffuse[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a * color.a};
                glMaterialfv(m.twoSided != 0 ? GL_FRONT_AND_BACK : GL_FRONT, GL_DIFFUSE, diffuse);
            } else {
                glColor4f(m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a * o);
            }
        }
    }

    Draw();
    // Still inside the object's matrix, so the axes follow its position, rotation and scale.
    if (debugDisplay) {
        DrawDebug();
    }
    if (transient != 0 && material != -1) {
        glDisable(GL_COLOR_MATERIAL);
    }
    glPopMatrix();
}

void SceneObject::DrawDebug()
{
    if (!debugDisplay) {
        return;
    }
    // The object's own axes, one unit long: x red, y green, z blue.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    glColor3f(0, 1, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 1, 0);
    glColor3f(0, 0, 1);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, 1);
    glEnd();
    glPopAttrib();
}
