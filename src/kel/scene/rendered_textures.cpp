// The rendered textures' renders, in table order (rendered_textures.h); the
// cube map's render is in cube_map_render.cpp, the mirror's in
// mirror_render.cpp.
#include "kel/scene/rendered_textures.h"

#include "kel/materials/texture.h"
#include "kel/materials/texture_table.h"
#include "kel/objects/message_args.h"
#include "kel/objects/scene_object.h"

// Placed as the script's commands place an object: dirty, and the children
// told to recompute.
void MarkRenderCameraMoved(SceneObject& object)
{
    object.dirty = 1;
    if (object.firstChild != nullptr) {
        object.firstChild->SendToAll(kMsgMarkDirty, MessageArgs::None());
    }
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
