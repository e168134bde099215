// The dynamic cube map's render (rendered_textures.h): six renders of the
// scene from the wearer's position, one per face, copied into the faces.
//
// Cameras here look along their local -Y axis with -Z up (camera.h), so the
// cube faces are aimed through that convention.
#include "kel/materials/material_table.h"
#include "kel/materials/texture.h"
#include "kel/objects/camera.h"
#include "kel/scene/rendered_textures.h"
#include "kel/scene/scene.h"

#include <GL/gl.h>

#ifndef GL_GENERATE_MIPMAP_SGIS
#define GL_GENERATE_MIPMAP_SGIS 0x8191
#endif

namespace {

constexpr float kHalfRoot = 0.70710677f;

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
    MarkRenderCameraMoved(camera);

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
        MarkRenderCameraMoved(camera);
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
