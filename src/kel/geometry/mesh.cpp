// The base mesh's parameters; see mesh.h.
#include "kel/geometry/mesh.h"

#include "kel/materials/material_table.h"

void Mesh::SetStringParam(int32_t, const char*) {}

void Mesh::SetFloatParam(int32_t, float) {}

void Mesh::SetIntParam(int32_t kind, uint32_t value)
{
    if (kind == kMeshParamColor) {
        for (int i = 0; i < 4; ++i) {
            color[i] = static_cast<float>((value >> (8 * i)) & 0xFF) / 255.0f;
        }
    } else if (kind == kMeshParamMaterial) {
        // Only records in the table count users; -1 and other indices outside
        // it stand for the shared default material.
        if (Material* old = GetMaterialTable().At(materialIndex); old != nullptr && old->userCount > 0) {
            --old->userCount;
        }
        materialIndex = static_cast<int32_t>(value);
        if (Material* now = GetMaterialTable().At(materialIndex); now != nullptr) {
            ++now->userCount;
        }
    }
}

float Mesh::GetFloatParam(int32_t) const
{
    return 0.0f;
}

int32_t Mesh::GetIntParam(int32_t kind) const
{
    return kind == kMeshParamMaterial ? materialIndex : 0;
}

void Mesh::Command(int16_t, const void*) {}

void Mesh::Fill(const char*, const MeshFileData&) {}
