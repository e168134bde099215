// The mirror's render (rendered_textures.h): the scene from the viewer
// reflected in the mirror's plane, clipped at the plane and scissored to the
// mirror's rectangle, copied into the mirror's texture, and the coordinates
// at which the mirror's corners sample it.
//
// Cameras look along their local -Y axis with -Z up (camera.h), so the
// mirror camera backs away along its own +Y.
#include "kel/geometry/flat_mirror_mesh.h"
#include "kel/geometry/mesh_table.h"
#include "kel/materials/texture.h"
#include "kel/objects/camera.h"
#include "kel/objects/mesh_object.h"
#include "kel/scene/mirror_layout.h"
#include "kel/scene/rendered_textures.h"
#include "kel/scene/scene.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

#ifndef GL_GENERATE_MIPMAP_SGIS
#define GL_GENERATE_MIPMAP_SGIS 0x8191
#endif

void UpdateMirror(Scene* scene, MirrorTexture& texture)
{
    SceneObject* mirror = texture.owner.load(std::memory_order_acquire);
    // A mirror renders with its own scene only; another scene's render
    // leaves its picture as it is.
    if (mirror != nullptr && mirror->scene != scene) {
        return;
    }
    if (mirror == nullptr || mirror->visible == 0) {
        texture.Release();
        return;
    }
    // Once per clock value of the frame being drawn, as the cube maps.
    if (scene->time == texture.lastUpdate) {
        return;
    }
    texture.lastUpdate = scene->time;
    if (mirror->cameras.Count() == 0) {
        texture.Release();
        return;
    }
    SceneObject* viewerObject = static_cast<SceneObject*>(mirror->cameras.At(0));
    if (scene->camera != nullptr && mirror->cameras.Find(scene->camera) >= 0) {
        viewerObject = scene->camera;
    }
    if (viewerObject->GetType() != kObjectTypeCamera) {
        texture.Release();
        return;
    }
    auto& viewer = static_cast<Camera&>(*viewerObject);
    Mesh& mesh = GetMesh(static_cast<const MeshObject&>(*mirror).mesh);
    if (mesh.Kind() != kMeshTypeFlatMirror) {
        texture.Release();
        return;
    }
    auto& flat = static_cast<FlatMirrorMesh&>(mesh);
    const Matrix44 W = mirror->world;

    if (texture.mirrorCamera == nullptr) {
        // At the top level, whatever a script's Descend left pending.
        texture.mirrorCamera = scene->AddTopLevelObject(kObjectTypeCamera, texture.name.c_str());
    }
    auto& camera = static_cast<Camera&>(*texture.mirrorCamera);
    camera.CopySettings(viewer);

    // World space: the viewer, a point of the mirror's plane and its normal.
    const Matrix44& V = viewer.world;
    const Float3 P = GetTranslation(V);
    Float3 p = flat.corners[0];
    p.TransformPoint(W);
    Float3 n = flat.mirrorNormal;
    n.TransformDirection(W);
    Float3 f{0, 0, -1};
    f.TransformDirection(V);
    Float3 u{0, 1, 0};
    u.TransformDirection(V);

    // The viewer reflected in the plane.
    Float3 reflected = Subtract(P, p);
    reflected.Reflect(n);
    const Float3 Pr{p.x + reflected.x, p.y + reflected.y, p.z + reflected.z};
    f.Reflect(n);
    u.Reflect(n);
    camera.rotation.LookRotation(f, u);
    camera.position = Pr;
    MarkRenderCameraMoved(camera);

    // Backed away from the plane along the camera's own backward axis.
    const Float3 back{0, 1, 0};
    camera.position.TranslateLocal(camera.scale, camera.rotation, Scale(back, 10 * camera.near));
    MarkRenderCameraMoved(camera);
    bool smooth = false;
    const float d = std::sqrt(SquaredDistance(Pr, P));
    const float limit = 40 * viewer.near;
    if (d < limit) {
        smooth = true;
        camera.position.TranslateLocal(camera.scale, camera.rotation, Scale(back, limit - d));
    }

    camera.UpdateTransform();
    Matrix44 Vm = camera.BuildView();
    Matrix44 MV = W;
    MV.Multiply(Vm);
    const Matrix44 Pm = camera.ProjectionMatrix();
    const auto w = static_cast<float>(camera.viewportWidth);
    const auto h = static_cast<float>(camera.viewportHeight);

    float zmax = 0;
    for (const Float3& corner : flat.corners) {
        Float3 c = corner;
        c.TransformPoint(MV);
        if (c.z > 0 && c.z > zmax) {
            zmax = c.z;
        }
    }
    if (zmax != 0) {
        // A corner lies behind the camera: back it off until none does.
        smooth = true;
        camera.position.TranslateLocal(camera.scale, camera.rotation, Scale(back, 2 * zmax));
        MarkRenderCameraMoved(camera);
        camera.UpdateTransform();
        Vm = camera.BuildView();
        MV = W;
        MV.Multiply(Vm);
    }

    const Matrix44 identity = Matrix44::Identity();
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (int k = 0; k < 4; ++k) {
        Float3 c = flat.corners[k];
        c.TransformPoint(MV);
        if (c.z <= 0) {
            c.ProjectToWindow(identity, Pm, 0, 0, w, h, camera.near, camera.far);
        }
        if (k == 0) {
            xmin = xmax = c.x;
            ymin = ymax = c.y;
        } else {
            xmin = std::fmin(xmin, c.x);
            xmax = std::fmax(xmax, c.x);
            ymin = std::fmin(ymin, c.y);
            ymax = std::fmax(ymax, c.y);
        }
    }
    xmin = std::fmin(std::fmax(xmin, 0.0f), w);
    xmax = std::fmin(std::fmax(xmax, 0.0f), w);
    ymin = std::fmin(std::fmax(ymin, 0.0f), h);
    ymax = std::fmin(std::fmax(ymax, 0.0f), h);

    MirrorLayout layout;
    if (!LayOutMirror(xmin, xmax, ymin, ymax, &layout)) {
        texture.Release();
        return;
    }
    const int32_t tw = layout.textureWidth;
    const int32_t th = layout.textureHeight;

    // Each vertex's place in the copied picture (mirror_layout.h), kept for
    // this mirror's own object; the mesh may be shared by other mirrors.
    const MeshGeometry& g = flat.geometry;
    std::vector<std::array<float, 2>> st(g.vertices.Count());
    for (uint32_t k = 0; k < g.vertices.Count(); ++k) {
        Float3 e = g.vertices[k];
        e.TransformPoint(MV);
        if (e.z > 0) {
            e.z = -e.z;
        }
        e.ProjectToWindow(identity, Pm, 0, 0, w, h, camera.near, camera.far);
        st[k] = MirrorTexCoord(layout, e.x, e.y);
    }
    const TexCoordChannel& fileCoords = g.channels[0];
    texture.cornerCoords.resize(3 * static_cast<size_t>(g.faces.Count()));
    for (uint32_t face = 0; face < g.faces.Count(); ++face) {
        for (uint32_t corner = 0; corner < 3; ++corner) {
            const uint32_t at = 3 * face + corner;
            const auto vertex = static_cast<uint32_t>(g.faces[face].corners[corner].vertex);
            if (vertex < st.size()) {
                texture.cornerCoords[at] = st[vertex];
            } else if (at < fileCoords.coords2.Count()) {
                texture.cornerCoords[at] = fileCoords.coords2[at];
            }
        }
    }

    glPushAttrib(GL_ENABLE_BIT | GL_SCISSOR_BIT | GL_TRANSFORM_BIT);
    camera.HandleMessage(kMsgApplyView, MessageArgs::None());
    const GLdouble plane[4] = {n.x, n.y, n.z, -static_cast<double>(Dot(n, p))};
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
    glScissor(static_cast<GLint>(xmin), static_cast<GLint>(ymin), layout.width, layout.height);
    glEnable(GL_SCISSOR_TEST);
    scene->UpdateVisibility(&camera);
    scene->RenderPasses(&camera);

    if (!texture.created) {
        glGenTextures(1, &texture.glName);
        texture.created = true;
        texture.width = 0;
        texture.height = 0;
    }
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
    const auto x0 = static_cast<GLint>(xmin);
    const auto y0 = static_cast<GLint>(ymin);
    if (texture.width == tw && texture.height == th) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x0, y0, tw, th);
    } else {
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, x0, y0, tw, th, 0);
        texture.width = tw;
        texture.height = th;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CLIP_PLANE0);
    glPopAttrib();
    viewer.HandleMessage(kMsgApplyProjection, MessageArgs::None());
}
