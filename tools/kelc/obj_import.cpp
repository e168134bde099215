// OBJ import; see obj_import.h.
#include "obj_import.h"

#include <tiny_obj_loader.h>

bool ImportObj(const std::string& path, MeshFileData* mesh, std::string* error)
{
    tinyobj::ObjReaderConfig config;
    config.triangulate = false; // fanned here, so the corner order is ours
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(path, config)) {
        *error = "cannot read OBJ file \"" + path + "\"";
        if (!reader.Error().empty()) {
            *error += ": " + reader.Error();
            while (!error->empty() && error->back() == '\n') {
                error->pop_back();
            }
        }
        return false;
    }
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    MeshFileData& m = *mesh;
    for (size_t k = 0; k + 2 < attrib.vertices.size(); k += 3) {
        m.vertices.push_back({attrib.vertices[k], attrib.vertices[k + 1], attrib.vertices[k + 2]});
    }

    std::vector<tinyobj::index_t> corners;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        size_t first = 0;
        for (unsigned int count : shape.mesh.num_face_vertices) {
            for (unsigned int i = 1; i + 1 < count; ++i) {
                corners.push_back(shape.mesh.indices[first]);
                corners.push_back(shape.mesh.indices[first + i]);
                corners.push_back(shape.mesh.indices[first + i + 1]);
            }
            first += count;
        }
    }
    if (corners.empty()) {
        *error = "OBJ file \"" + path + "\" has no faces";
        return false;
    }
    bool allNormals = !attrib.normals.empty();
    bool anyTexCoord = false;
    for (const tinyobj::index_t& corner : corners) {
        allNormals = allNormals && corner.normal_index >= 0;
        anyTexCoord = anyTexCoord || corner.texcoord_index >= 0;
    }
    if (allNormals) {
        for (size_t k = 0; k + 2 < attrib.normals.size(); k += 3) {
            m.normals.push_back({attrib.normals[k], attrib.normals[k + 1], attrib.normals[k + 2]});
        }
        m.hasCornerNormals = true;
    }
    const size_t texCoords = attrib.texcoords.size() / 2;
    for (size_t i = 0; i < corners.size(); ++i) {
        const tinyobj::index_t& corner = corners[i];
        if (corner.texcoord_index >= 0 && static_cast<size_t>(corner.texcoord_index) >= texCoords) {
            *error = "OBJ file \"" + path + "\": triangle " + std::to_string(i / 3) + " names texture coordinate " +
                std::to_string(corner.texcoord_index + 1) + " of " + std::to_string(texCoords);
            return false;
        }
        MeshFileData::Corner c;
        c.vertex = static_cast<uint32_t>(corner.vertex_index);
        c.normal = allNormals ? static_cast<uint32_t>(corner.normal_index) : 0;
        m.corners.push_back(c);
        if (anyTexCoord) {
            MeshFileData::TexCoord t;
            if (corner.texcoord_index >= 0) {
                t.u = attrib.texcoords[2 * static_cast<size_t>(corner.texcoord_index)];
                t.v = attrib.texcoords[2 * static_cast<size_t>(corner.texcoord_index) + 1];
            }
            m.texCoords.push_back(t);
        }
    }
    return true;
}
