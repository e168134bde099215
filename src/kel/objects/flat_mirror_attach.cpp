// A flat mirror mesh turning the mesh object that takes it into a mirror
// (Command kind 3, flat_mirror_mesh.h), and drawing for it with the texture
// coordinates of its own mirror: here, beside the objects, since it gives the
// object its material and finds the object's mirror through it.
#include "kel/geometry/flat_mirror_mesh.h"
#include "kel/materials/material_table.h"
#include "kel/materials/texture_table.h"
#include "kel/objects/scene_object.h"

void FlatMirrorMesh::AttachMirror(SceneObject* object)
{
    if (object == nullptr || object->GetType() != kObjectTypeMesh) {
        return;
    }
    // Every object that shows this mesh gets a material and a mirror
    // texture of its own, named after it.
    const std::string mirrorName = std::string(object->GetName()) + "#flat_mirror";
    object->SetMaterial(CloneMaterial(materialIndex, mirrorName.c_str()));
    const int32_t texture = CreateTexture(mirrorName.c_str(), texture_file::kKindMirror);
    SetMaterialTexture(object->material, mirrorName.c_str());
    Texture& mirror = GetTexture(texture);
    if (mirror.Kind() == texture_file::kKindMirror) {
        static_cast<MirrorTexture&>(mirror).owner.store(object, std::memory_order_release);
    }
}

void FlatMirrorMesh::DrawFor(const SceneObject& object)
{
    const Texture& texture = GetTexture(GetMaterial(object.material).textureIndex);
    const std::vector<std::array<float, 2>>* coords = nullptr;
    if (texture.Kind() == texture_file::kKindMirror) {
        const auto& mirror = static_cast<const MirrorTexture&>(texture);
        if (mirror.owner.load(std::memory_order_acquire) == &object && !mirror.cornerCoords.empty()) {
            coords = &mirror.cornerCoords;
        }
    }
    DrawWithCoords(coords);
}
