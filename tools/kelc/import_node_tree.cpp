// The node tree for the import; see import_node_tree.h.
#include "import_node_tree.h"

#include "import_cameras_lights.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Tests all sixteen elements, since one bad number would spread through the world matrix to every
// node below.
bool Finite(const aiMatrix4x4& m)
{
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            if (!std::isfinite(m[r][c])) return false;
        }
    }
    return true;
}

// A single key that gives the slot the value it has at rest: assimp adds
// such keys to every slot of a channel that the file animates.
bool RestatesRest(const ImportedObject& o, const ImportedController& c)
{
    // Reads the first row unchecked, so the caller must make sure that there is one.
    const std::vector<double>& row = c.rows[0];
    // The tolerance is absolute up to 1 and relative above it: a rest value of 500 allows a
    // difference of 0.0005.
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); };
    // Counts back from the row's end to skip the tick: a position row of tick, x, y, z has size 4,
    // so its values start at 1.
    const size_t at = row.size() - (c.slot == "rotation" ? 4 : 3);
    if (c.slot == "position") {
        return near(row[at], o.position.x) && near(row[at + 1], o.position.y) && near(row[at + 2], o.position.z);
    }
    if (c.slot == "scale")
        return near(row[at], o.scale.x) && near(row[at + 1], o.scale.y) && near(row[at + 2], o.scale.z);
    // Any other slot is compared as a rotation in w, x, y, z order. For unit quaternions the dot
    // product is 1 or -1 when both give the same rotation, hence the absolute value below.
    const double dot = row[at] * o.rotation.w + row[at + 1] * o.rotation.x + row[at + 2] * o.rotation.y +
                       row[at + 3] * o.rotation.z;
    return near(std::fabs(dot), 1.0);
}

// Walks the nodes depth first, parents before children, and keeps what must hold across the whole
// tree: nodes already reached, names already animated, lights not yet placed, and the aim target.
// Build runs once from the root, then Finish links the camera. The input is held by reference and
// must outlive the builder.
class TreeBuilder {
public:
    TreeBuilder(const NodeTreeInput& in, ImportNames* names, ImportNotes* notes, NodeTreeOutput* out)
        : in_(in)
        , names_(names)
        , notes_(notes)
        , out_(out)
    {
        const aiScene& scene = *in.scene;
        for (unsigned i = 0; i < scene.mNumLights; ++i) {
            // insert keeps the first light of a name; later ones with the same name are not
            // placed.
            if (scene.mLights[i] != nullptr) lights_.insert({scene.mLights[i]->mName.C_Str(), i});
        }
        if (in.camera >= 0) {
            cameraNode_ = scene.mCameras[in.camera]->mName.C_Str();
            targetNode_ = cameraNode_ + ".Target";
        }
    }

    // Fills *object from the node and then recurses into the children. On false the walk stops at
    // once, with *error set and the tree only partly built.
    bool Build(const aiNode& node, const aiMatrix4x4& parentWorld, int depth, ImportedObject* object,
               std::string* error)
    {
        // Tested before anything else, so that the recursion is bounded. The root is depth 0, so
        // depth 1000 still passes and 1001 is refused.
        if (depth > kMaxNodeDepth) {
            *error = "the node tree is deeper than " + std::to_string(kMaxNodeDepth) + " levels";
            return false;
        }
        // Compares addresses, not names: two nodes may share a name, but a node reached again
        // would be converted twice or loop.
        if (!visited_.insert(&node).second) {
            *error = "the node tree reaches node \"" + std::string(node.mName.C_Str()) + "\" twice";
            return false;
        }
        const std::string nodeName = node.mName.C_Str();
        aiMatrix4x4 local = node.mTransformation;
        if (!Finite(local)) {
            notes_->Add("node \"" + nodeName + "\" has a transformation that is not finite: it is left unmoved");
            local = aiMatrix4x4();
        }
        // Only the bounding box uses the world matrix; the object gets the local parts, as its
        // parents' objects supply the rest.
        const aiMatrix4x4 world = parentWorld * local;
        aiVector3D scaling, position;
        aiQuaternion rotation;
        local.Decompose(scaling, rotation, position);
        object->name = names_->Take(nodeName, "node");
        // Stores the name that Take returned, which may differ from the node's. The last match
        // wins, so a target node found further down replaces the root.
        if (nodeName == targetNode_ || (depth == 0 && in_.conventions.aimAtRoot)) targetObject_ = object->name;
        object->position = {position.x, position.y, position.z};
        rotation.Normalize();
        object->rotation = {rotation.w, rotation.x, rotation.y, rotation.z};
        object->scale = {scaling.x, scaling.y, scaling.z};
        if (!std::isfinite(rotation.w) || !std::isfinite(rotation.x)) object->rotation = {1, 0, 0, 0};

        // Controllers by name go to the first node of that name, as assimp
        // finds them.
        auto keys = in_.controllers.find(nodeName);
        if (keys != in_.controllers.end() && animated_.insert(nodeName).second) {
            for (const ImportedController& c : keys->second) {
                // The comparison needs the object's rest values, so it must come after they are
                // set above. The size test also shields RestatesRest from a controller without
                // rows.
                if (c.rows.size() != 1 || !RestatesRest(*object, c)) object->controllers.push_back(c);
            }
        }

        std::vector<unsigned> drawn;
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const unsigned mesh = node.mMeshes[i];
            // The index comes from the model, so it is checked before use. Meshes that are not
            // drawn add nothing to the box either.
            if (mesh < in_.meshFiles.size() && !in_.meshFiles[mesh].empty()) {
                drawn.push_back(mesh);
                AddBox(world, mesh);
            }
        }
        if (drawn.size() == 1) {
            object->kind = ImportedObject::Kind::kMesh;
            object->meshName = in_.meshFiles[drawn[0]];
        } else {
            object->kind = ImportedObject::Kind::kGroup;
            // Two drawn meshes under "Car" become "Car_mesh" and "Car_mesh_2" if those names are
            // free. The parts keep the default transform, since the group already carries the
            // node's. With no drawn mesh the group stays empty.
            for (unsigned mesh : drawn) {
                ImportedObject part;
                part.kind = ImportedObject::Kind::kMesh;
                part.name = names_->Take(nodeName + "_mesh", "mesh");
                part.meshName = in_.meshFiles[mesh];
                object->children.push_back(std::move(part));
            }
        }
        if (!drawn.empty()) out_->anyMesh = true;

        // Only the first node with the camera's name gets it, even if others share that name.
        if (!out_->placedCamera && in_.camera >= 0 && nodeName == cameraNode_) {
            const aiCamera& camera = *in_.scene->mCameras[in_.camera];
            object->children.push_back(
                ConvertCamera(camera, in_.conventions, names_->Take(nodeName + ".camera", "camera"), notes_));
            out_->placedCamera = true;
            // Read back from the child because the name may have been altered to make it unique.
            out_->cameraObject = object->children.back().name;
        }
        auto light = lights_.find(nodeName);
        if (light != lights_.end()) {
            ImportedObject lamp;
            // A light that ConvertLight declines adds no object; the ambient total is handed in so
            // that it can be changed there.
            if (ConvertLight(*in_.scene->mLights[light->second], in_.conventions,
                             names_->Take(nodeName + ".light", "light"), out_->ambient, notes_, &lamp)) {
                object->children.push_back(std::move(lamp));
                out_->anyLight = true;
            }
            lights_.erase(light); // one light per name, at its first node
        }

        for (unsigned i = 0; i < node.mNumChildren; ++i) {
            if (node.mChildren[i] == nullptr) continue;
            ImportedObject child;
            if (!Build(*node.mChildren[i], world, depth + 1, &child, error)) return false;
            object->children.push_back(std::move(child));
        }
        return true;
    }

    // A camera whose target node exists (3DS: "NAME.Target") aims at it.
    void Finish(ImportedObject* root)
    {
        // Runs after the whole walk, because the target may come later in the tree than the
        // camera.
        if (ImportedObject* camera = FindCamera(root); camera != nullptr && !targetObject_.empty()) {
            camera->targetName = targetObject_;
        }
    }

private:
    static ImportedObject* FindCamera(ImportedObject* object)
    {
        if (object->kind == ImportedObject::Kind::kCamera) return object;
        for (ImportedObject& child : object->children) {
            if (ImportedObject* found = FindCamera(&child)) return found;
        }
        return nullptr;
    }


    // Transforms all eight corners, since under rotation the two extreme corners alone do not
    // bound the box. Each bit of the counter picks one axis: corner 5 is high x, low y, high z.
    void AddBox(const aiMatrix4x4& world, unsigned mesh)
    {
        const aiVector3D& lo = in_.meshBoxMin[mesh];
        const aiVector3D& hi = in_.meshBoxMax[mesh];
        for (int corner = 0; corner < 8; ++corner) {
            const aiVector3D p = world * aiVector3D(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                                    corner & 4 ? hi.z : lo.z);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
            // The first finite corner starts the box; growing it from the default zeros would
            // always include the origin.
            if (!haveBox_) {
                out_->boxMin = out_->boxMax = p;
                haveBox_ = true;
            }
            out_->boxMin = aiVector3D(std::min(out_->boxMin.x, p.x), std::min(out_->boxMin.y, p.y),
                                      std::min(out_->boxMin.z, p.z));
            out_->boxMax = aiVector3D(std::max(out_->boxMax.x, p.x), std::max(out_->boxMax.y, p.y),
                                      std::max(out_->boxMax.z, p.z));
        }
    }

    const NodeTreeInput& in_;
    ImportNames* names_;
    ImportNotes* notes_;
    NodeTreeOutput* out_;
    std::map<std::string, unsigned> lights_;
    std::set<const aiNode*> visited_;
    std::set<std::string> animated_;
    std::string cameraNode_, targetNode_, targetObject_;
    bool haveBox_ = false;
};

} // namespace

// The scene and its root node must not be null. After false, *out may hold part of a tree and
// should not be used.
bool ConvertNodeTree(const NodeTreeInput& in, ImportNames* objectNames, ImportNotes* notes, NodeTreeOutput* out,
                     std::string* error)
{
    TreeBuilder builder(in, objectNames, notes, out);
    out->objects.resize(1);
    if (!builder.Build(*in.scene->mRootNode, aiMatrix4x4(), 0, &out->objects[0], error)) return false;
    builder.Finish(&out->objects[0]);
    return true;
}
