// Mesh drawing: the geometry of indexed and flat mirror meshes sent to GL in
// immediate mode, and the display lists that replay it.
//
// The caller has loaded the object's matrix and applied its material; a mesh
// sends only normals, texture coordinates and vertices, and touches no other
// GL state. An IndexedMesh compiles its list on first Draw (or on Command 1)
// and replays it until Command 2 releases it; a list keeps the normals that
// `flat` chose when it was compiled. A FlatMirrorMesh is sent in immediate
// mode every time.
//
// Threads: Draw on the rendering thread; Command 1 and 2 on whichever thread
// has a context that shares lists with the rendering one. Nothing is locked.
#include "kel/geometry/flat_mirror_mesh.h"
#include "kel/geometry/indexed_mesh.h"
#include "kel/geometry/mesh.h"
#include "kel/materials/material_table.h"

#include <GL/gl.h>

void Mesh::Draw() {}

void Mesh::DrawNormals() {}

IndexedMesh::~IndexedMesh()
{
    ReleaseList();
}

void IndexedMesh::TakeShadingFromMaterial()
{
    geometry.flat = GetMaterial(materialIndex).shading == 1;
}

void IndexedMesh::SendImmediate(const std::vector<std::array<float, 2>>* cornerCoords) const
{
    const MeshGeometry& g = geometry;
    const bool faceNormals = g.flat && !g.faceNormals.Empty();
    const bool cornerNormals = !g.flat && !g.normals.Empty();
    glBegin(GL_TRIANGLES);
    uint32_t corner = 0;
    for (uint32_t f = 0; f < g.faces.Count(); ++f) {
        if (faceNormals) {
            glNormal3fv(&g.faceNormals[f].x);
        }
        for (const MeshCorner& c : g.faces[f].corners) {
            // Every channel goes to the one current coordinate set, so a later
            // channel overrides an earlier one; only channel 0 is ever filled.
            for (const TexCoordChannel& channel : g.channels) {
                const bool replaced = &channel == &g.channels[0] && cornerCoords != nullptr &&
                                      corner < cornerCoords->size();
                switch (channel.dimension) {
                case 1:
                    glTexCoord1fv(channel.coords1[corner].data());
                    break;
                case 2:
                    glTexCoord2fv(replaced ? (*cornerCoords)[corner].data() : channel.coords2[corner].data());
                    break;
                case 3:
                    glTexCoord3fv(channel.coords3[corner].data());
                    break;
                case 4:
                    glTexCoord4fv(channel.coords4[corner].data());
                    break;
                default:
                    break;
                }
            }
            if (cornerNormals) {
                glNormal3fv(&g.normals[static_cast<uint32_t>(c.normal)].x);
            }
            glVertex3fv(&g.vertices[static_cast<uint32_t>(c.vertex)].x);
            ++corner;
        }
    }
    glEnd();
}

void IndexedMesh::Draw()
{
    TakeShadingFromMaterial();
    MeshGeometry& g = geometry;
    if (!g.useDisplayLists) {
        SendImmediate();
        return;
    }
    if (g.listValid && g.hasList) {
        glCallList(g.listName);
        return;
    }
    // A list that exists but is not valid is recompiled under its old name.
    if (!g.hasList) {
        g.listName = glGenLists(1);
    }
    glNewList(g.listName, GL_COMPILE_AND_EXECUTE);
    SendImmediate();
    glEndList();
    g.hasList = true;
    g.listValid = true;
}

void IndexedMesh::CompileList()
{
    MeshGeometry& g = geometry;
    if (!g.useDisplayLists) {
        return;
    }
    if (!g.hasList) {
        g.listName = glGenLists(1);
    }
    glNewList(g.listName, GL_COMPILE);
    SendImmediate();
    glEndList();
    g.hasList = true;
    g.listValid = true;
}

void IndexedMesh::ReleaseList()
{
    MeshGeometry& g = geometry;
    g.listValid = false;
    // No GL call for a mesh that never had a list, so meshes made and
    // destroyed without a context (tools, unit tests) stay off GL.
    if (g.hasList && glIsList(g.listName) == GL_TRUE) {
        glDeleteLists(g.listName, 1);
    }
    g.hasList = false;
}

void FlatMirrorMesh::Draw()
{
    DrawWithCoords(nullptr);
}

void FlatMirrorMesh::DrawWithCoords(const std::vector<std::array<float, 2>>* cornerCoords)
{
    TakeShadingFromMaterial();
    SendImmediate(cornerCoords);
}
