// The rendered textures' renders (rendered_textures.h).
//
// Cameras here look along their local -Y axis with -Z up (camera.h), so the
// cube faces are aimed through that convention and the mirror camera backs
// away along its own +Y.
#include "geometry/flat_mirror_mesh.h"
#include "geometry/mesh_table.h"
#include "materials/material_table.h"
#include "materials/texture.h"
#include "materials/texture_table.h"
#include "objects/camera.h"
#include "objects/mesh_object.h"
#include "scene/mirror_layout.h"
#include "scene/rendered_textures.h"
#include "scene/scene.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

#ifndef GL_GENERATE_MIPMAP_SGIS
#define GL_GENERATE_MIPMAP_SGIS 0x8191
#endif

namespace {

constexpr float kHalfRoot = 0.70710677f;

// Placed as the script's commands place an object: dirty, and the children
// told to recompute.
void MarkMoved(SceneObject& object)
{
    object.dirty = 1;
    if (object.firstChild != nullptr) {
        object.firstChild->SendToAll(kMsgMarkDirty, MessageArgs::None());
    }
}

struct CubeFace {
    GLenum target;
    Quat4 rotation; // carries a camera's view (-Y) onto the face's axis
};

// The face rotations that turn a view along -Z with +Y up onto each face's
// axis and the up vector of the GL cube-map convention (-Y for the sides, +Z
// and -Z for the top and bottom), each composed with the quarter turn about
// +X that first takes this engine's camera view (-Y, up -Z) to -Z, up +Y.
CubeFace Face(GLenum target, Quat4 toFace)
{
    toFace.Multiply(Quat4{kHalfRoot, kHalfRoot, 0, 0});
    return CubeFace{target, toFace};
}

// The first object of `scene`, in table order, whose material binds texture
// `index`. Only the scene's own materials are read: the loader may be
// filling others.
SceneObject* WearerOf(Scene& scene, int32_t index)
{
    for (uint32_t i = 0; i < scene.objects.Count(); ++i) {
        auto* object = static_cast<SceneObject*>(scene.objects.At(static_cast<int32_t>(i)));
        const int32_t material = object->GetInt(kIntMaterial);
        if (material >= 0 && material < MaterialCount() && GetMaterial(material).textureIndex == index) {
            return object;
        }
    }
    return nullptr;
}

} // namespace

void UpdateCubeMap(Scene* scene, CubeMapTexture& texture, int32_t ownIndex)
{
    if (scene->camera == nullptr) {
        return;
    }
    SceneObject* wearer = WearerOf(*scene, ownIndex);
    if (wearer == nullptr || !Camera::IsSeenBy(*wearer, *scene->camera)) {
        return;
    }
    texture.internalFormat = GL_RGB;
    // A cube map with stored faces renders nothing, so it does not take the
    // one render of this clock value from a dynamic one.
    if (texture.hasFileData) {
        return;
    }
    // One render per clock value of the frame being drawn (the scene's time,
    // not the clock as it reads now, which runs on while the frame is drawn):
    // a frame renders the same whether the program's timer moves on during it
    // or the capture tool holds the clock still.
    if (scene->time == CubeMapTexture::lastSharedUpdate) {
        return;
    }
    CubeMapTexture::lastSharedUpdate = scene->time;
    bool first = false;
    if (!texture.created) {
        glGenTextures(1, &texture.glName);
        texture.created = true;
        first = true;
    }

    Camera camera;
    camera.fovY = 1.5707964f; // a quarter turn: each face a quarter of the view
    camera.near = texture.nearDistance;
    camera.far = texture.farDistance;
    camera.viewportWidth = texture.width;
    camera.viewportHeight = texture.height;
    camera.HandleMessage(kMsgAspectFromViewport, MessageArgs::None());
    camera.HandleMessage(kMsgApplyProjection, MessageArgs::None());
    camera.scene = scene;
    camera.position = GetTranslation(ComposeTRS(wearer->position, wearer->scale, wearer->rotation));
    MarkMoved(camera);

    const float h = kHalfRoot;
    const CubeFace faces[] = {
        Face(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, Quat4{0, 0, 0, 1}),
        Face(GL_TEXTURE_CUBE_MAP_POSITIVE_Z, Quat4{0, 1, 0, 0}),
        Face(GL_TEXTURE_CUBE_MAP_POSITIVE_X, Quat4{0, -h, 0, h}),
        Face(GL_TEXTURE_CUBE_MAP_NEGATIVE_X, Quat4{0, h, 0, h}),
        Face(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, Quat4{h, h, 0, 0}),
        Face(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, Quat4{h, -h, 0, 0}),
    };
    for (const CubeFace& face : faces) {
        camera.rotation = face.rotation;
        MarkMoved(camera);
        camera.UpdateTransform();
        // The objects this camera sees, so that the passes draw them.
        scene->UpdateVisibility(&camera);
        scene->RenderPasses(&camera);
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture.glName);
        if (first && face.target == GL_TEXTURE_CUBE_MAP_NEGATIVE_Z) {
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
        }
        if (first) {
            glCopyTexImage2D(face.target, 0, GL_RGB, 0, 0, texture.width, texture.height, 0);
        } else {
            glCopyTexSubImage2D(face.target, 0, 0, 0, 0, 0, texture.width, texture.height);
        }
        glGetError();
    }
    // The camera goes: no object may keep it among the cameras that see it,
    // and the scene's active camera is no longer it.
    scene->TakeOutObject(&camera);
    scene->camera->HandleMessage(kMsgApplyProjection, MessageArgs::None());
}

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
    MarkMoved(camera);

    // Backed away from the plane along the camera's own backward axis.
    const Float3 back{0, 1, 0};
    camera.position.TranslateLocal(camera.scale, camera.rotation, Scale(back, 10 * camera.near));
    MarkMoved(camera);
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
        MarkMoved(camera);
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

void UpdateRenderedTextures(Scene& scene)
{
    TextureTable& table = GetTextureTable();
    for (int32_t i = 0; i < table.Count(); ++i) {
        Texture& texture = *table.At(i);
        switch (texture.Kind()) {
        case texture_file::kKindCubeMap:
            UpdateCubeMap(&scene, static_cast<CubeMapTexture&>(texture), i);
            break;
        case texture_file::kKindMirror:
            UpdateMirror(&scene, static_cast<MirrorTexture&>(texture));
            break;
        default:
            break;
        }
    }
}
