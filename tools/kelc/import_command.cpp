// `kelc import`; see import_command.h.
#include "import_command.h"

#include "import_animation.h"
#include "import_cameras_lights.h"
#include "import_geometry.h"
#include "import_interpolation.h"
#include "import_materials.h"
#include "import_names.h"
#include "import_node_tree.h"
#include "import_notes.h"
#include "import_reader.h"
#include "import_script.h"
#include "import_textures.h"
#include "kel/message_text.h"
#include "mesh_dump.h"
#include "primitives.h"
#include "staged_folder.h"

#include <assimp/scene.h>
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

// Converts a model that assimp can read into a folder with a scene script, meshes, materials and
// textures. ImportCommand runs the whole job: it parses the options, reads the model, writes each
// mesh with the material it needs, converts animation and nodes, fills in a missing camera or
// light, adds a backdrop and writes the script last. Finished files collect in `out.files` and are
// handed to a StagedFolder, which is committed only once every step has succeeded. Two shared name
// tables give out file names and object names. The exit status is 0 for success, 1 for a failed
// import and 2 for a bad command line.
const char kImportUsage[] =
    "usage: kelc import MODEL -o DIR [--name NAME] [--scale S] [--length TICKS] [--camera N]\n"
    "  MODEL          a file assimp reads: glTF 2.0 (.gltf, .glb), FBX, Collada (.dae), 3DS, OBJ, Blender, ...\n"
    "  -o DIR         the folder for STEM.tss and its meshes, materials and textures (made when missing)\n"
    "  --name NAME    the scene's name (default: STEM)\n"
    "  --scale S      every position times S, above 0 (default 1)\n"
    "  --length TICKS the scene's length in ticks of 5 ms when the model has no animation (default 1000)\n"
    "  --camera N     the model's camera N (counted from 0) instead of its first one\n";

namespace {

namespace fs = std::filesystem;

// haveCamera separates a given `--camera 0` from the default 0: only a camera that was asked for
// can be refused as missing. haveLength likewise serves to tell the user when the given length is
// not used.
struct ImportOptions {
    std::string model, folder, name;
    double scale = 1;
    long length = 1000;
    bool haveLength = false;
    long camera = 0;
    bool haveCamera = false;
};

// For faults in the command line only, hence the usage text and status 2. The problem may quote an
// argument, so it is escaped before printing.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "kelc: %s\n%s", EscapeForMessage(problem).c_str(), kImportUsage);
    return 2;
}

// For everything that goes wrong after the command line was understood; returned straight from
// ImportCommand as its exit status.
int Fail(const std::string& problem)
{
    std::fprintf(stderr, "kelc: %s\n", EscapeForMessage(problem).c_str());
    return 1;
}

// Accepts a decimal number only if it makes up the whole rest of the text and lies in low..high.
// `value` is overwritten even when the answer is false.
bool ParseWhole(const std::string& text, long low, long high, long* value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise count
    // against this number.
    errno = 0;
    *value = std::strtol(text.c_str(), &end, 10);
    // The end test refuses "12x"; empty text needs its own test, since strtol gives 0 for it and
    // stops at the terminator.
    return !text.empty() && errno == 0 && *end == '\0' && *value >= low && *value <= high;
}

// Empty, or the problem with the command line.
std::string ParseOptions(const std::vector<std::string>& args, ImportOptions* o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-o" || a == "--name" || a == "--scale" || a == "--length" || a == "--camera") {
            if (!hasValue) return a + " needs a value";
            // The next argument is taken as the value whatever it looks like, so `-o --name` names
            // a folder "--name". An option given twice keeps its last value.
            const std::string& v = args[++i];
            if (a == "-o") {
                o->folder = v;
            } else if (a == "--name") {
                if (v.empty()) return "--name needs a name";
                o->name = v;
            } else if (a == "--scale") {
                char* end = nullptr;
                errno = 0;
                o->scale = std::strtod(v.c_str(), &end);
                // As with strtol, the whole text must be used up. strtod also accepts "inf" and
                // "nan", which the finite test refuses.
                if (v.empty() || errno != 0 || *end != '\0' || !std::isfinite(o->scale) || !(o->scale > 0)) {
                    return "--scale needs a number above 0";
                }
            } else if (a == "--length") {
                // The upper limit is the largest 32-bit signed number, so the later cast to the
                // scene's length can't overflow.
                if (!ParseWhole(v, 1, 0x7FFFFFFF, &o->length)) return "--length needs a whole number of ticks above 0";
                o->haveLength = true;
            } else {
                if (!ParseWhole(v, 0, 0xFFFF, &o->camera)) return "--camera needs a camera number from 0";
                o->haveCamera = true;
            }
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return "unknown option " + a;
        } else if (o->model.empty()) {
            o->model = a;
        } else {
            return "more than one model";
        }
    }
    if (o->model.empty()) return "no model to import";
    if (o->folder.empty()) return "no output folder (-o DIR)";
    return {};
}

// --scale: the root's own position, scale and keys of both times s, which
// scales the whole tree under it; distances that are not positions (clip
// planes, light attenuation) follow.
void ScaleDistances(ImportedObject* o, double s)
{
    const float f = static_cast<float>(s);
    o->nearPlane *= f;
    o->farPlane *= f;
    // Attenuation is c + l*d + q*d*d. For the same light at s times the distance, l is divided by
    // s and q by s squared; c stays. With s = 2, a q of 1 gives 9 at distance 3, and 0.25 gives 9
    // at distance 6.
    o->linearAttenuation /= f;
    o->quadraticAttenuation /= f * f;
    for (ImportedObject& child : o->children) ScaleDistances(&child, s);
}

// Positions below the root need no change, since they inherit its scale. Only the distances stored
// in cameras and lights below it must be multiplied one by one.
void ScaleRoot(ImportedObject* root, double s)
{
    const float f = static_cast<float>(s);
    root->position = {root->position.x * f, root->position.y * f, root->position.z * f};
    root->scale = {root->scale.x * f, root->scale.y * f, root->scale.z * f};
    for (ImportedController& c : root->controllers) {
        if (c.slot != "position" && c.slot != "scale") continue;
        for (auto& row : c.rows) {
            // The value is the last three columns; smooth rows carry five more numbers after the
            // tick, so counting from the front would scale the wrong ones.
            for (size_t k = row.size() - 3; k < row.size(); ++k) row[k] *= s;
        }
    }
    for (ImportedObject& child : root->children) ScaleDistances(&child, s);
}

// The engine never clears the picture between frames: a backdrop, drawn
// first around the camera, keeps moving objects from leaving trails. A
// dark grey sphere, lit or not the same.
// It has no far plane, but the near plane holds: its radius is well past
// the camera's near distance.
float LargestNearPlane(const ImportedObject& o)
{
    // Despite its name, `nearest` holds the largest near distance found so far; a tree without
    // cameras gives 0.
    float nearest = o.kind == ImportedObject::Kind::kCamera ? o.nearPlane : 0.0f;
    for (const ImportedObject& child : o.children) nearest = std::max(nearest, LargestNearPlane(child));
    return nearest;
}

// Returns an empty string, or the problem. The radius comes from the cameras' near planes, so
// every camera must already be in the scene, at its final scale, when this is called.
std::string AddBackdrop(ImportedScene* scene, ImportNames* files, ImportNames* objects)
{
    float nearPlane = 0;
    for (const ImportedObject& o : scene->objects) nearPlane = std::max(nearPlane, LargestNearPlane(o));
    MaterialFileData material;
    material.ambient = material.diffuse = {24, 24, 28};
    material.twoSided = 1;
    ImportedFile materialFile{files->Take("backdrop", "backdrop", ".mat"), {}};
    MeshFileData mesh;
    std::string error;
    // The radius is 20 times the largest near distance but at least 10: a near plane of 0.1 gives
    // 10, one of 3 gives 60.
    if (!WriteMaterialFile(material, &materialFile.bytes, &error) ||
        !MakePrimitive("sphere", {{"radius", std::max(10.0, nearPlane * 20.0)}, {"segments", 16}, {"rings", 8}}, &mesh,
                       &error)) {
        return error;
    }
    mesh.hasMaterial = true;
    mesh.materialName = ".\\" + materialFile.name;
    BoxOfVertices(&mesh);
    ImportedFile meshFile{files->Take("backdrop", "backdrop", ".mesh"), {}};
    if (!WriteMeshFile(mesh, &meshFile.bytes, &error)) return error;
    ImportedObject backdrop;
    backdrop.kind = ImportedObject::Kind::kMesh;
    backdrop.name = objects->Take("backdrop", "backdrop");
    backdrop.meshName = meshFile.name;
    backdrop.background = true;
    // The scene is changed only from here on, after both files have been made, so a failure above
    // adds no half-finished backdrop.
    scene->objects.push_back(std::move(backdrop));
    scene->files.push_back(std::move(materialFile));
    scene->files.push_back(std::move(meshFile));
    return {};
}

} // namespace

// The order of the steps matters: the script's name is taken before all others, meshes are written
// before the node tree refers to them, and cameras are placed before the backdrop is sized. Each
// early return comes before Commit.
int ImportCommand(const std::vector<std::string>& args)
{
    ImportOptions o;
    if (const std::string problem = ParseOptions(args, &o); !problem.empty()) return Usage(problem);
    // A large model's meshes are converted one after another into tables
    // of tens of megabytes: keep freed ones for the next rather than giving
    // them back and faulting fresh pages in each time.
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const std::string model = o.model;
    const std::string stem = fs::path(model).stem().string();

    ModelReader reader;
    std::string error;
    aiScene* scene = reader.Read(model, &error);
    if (scene == nullptr) return Fail(error);
    auto refuse = [&](const std::string& why) { return Fail(model + ": cannot be imported: " + why); };
    // Checked early, before any mesh is converted. It also makes the later index into mCameras
    // valid: without the option the index is 0 and is used only if there is a camera.
    if (o.haveCamera && static_cast<unsigned long>(o.camera) >= scene->mNumCameras) {
        return refuse("it has " + std::to_string(scene->mNumCameras) + " cameras, so --camera " +
                      std::to_string(o.camera) + " names none");
    }

    ImportNotes notes;
    ImportNames files(ImportNames::Use::kFile);
    ImportNames objects(ImportNames::Use::kObject);
    ImportedScene out;
    // Taken first, so the script gets the first claim on the model's stem and later files have to
    // make way for it.
    const std::string scriptName = files.Take(stem, "scene", ".tss");
    // Keeps the script's name with .TSB from being given to one of the imported files.
    files.Reserve(fs::path(scriptName).stem().string() + ".TSB");
    out.name = o.name.empty() ? stem : o.name;

    // The importer is given pointers to the name table, the notes and `out.files`, so those are
    // declared before it and outlive it.
    TextureImporter textures(*scene, fs::path(model).parent_path().string(), &files, &notes, &out.files);

    // Materials first, each written once the first drawn mesh needs it.
    std::vector<std::string> materialFiles(scene->mNumMaterials);
    // Gives the file name of material `index`, or an empty string when there is no such material
    // or it can't be written; the mesh then goes without one and the import carries on.
    auto materialFor = [&](unsigned index) -> std::string {
        if (index >= scene->mNumMaterials || scene->mMaterials[index] == nullptr) return {};
        // A non-empty name means the file was already made, so meshes that share a material share
        // its file.
        if (!materialFiles[index].empty()) return materialFiles[index];
        const aiMaterial& material = *scene->mMaterials[index];
        const MaterialFileData data = ConvertMaterial(material, &textures, &notes);
        ImportedFile file;
        file.name = files.Take(material.GetName().C_Str(), "material", ".mat");
        std::string fault;
        if (!WriteMaterialFile(data, &file.bytes, &fault)) {
            notes.Add("material \"" + std::string(material.GetName().C_Str()) + "\": " + fault);
            return {};
        }
        materialFiles[index] = file.name;
        out.files.push_back(std::move(file));
        return materialFiles[index];
    };

    // Files go to the folder as they are made, so that no more than one
    // mesh's tables are held beside the model.
    std::vector<std::string> inputs = reader.InputFiles();
    // The model itself counts as an input too, so the staged folder is told of every file known so
    // far to be read.
    inputs.push_back(model);
    tool_files::StagedFolder folder;
    if (error = folder.Open(o.folder, inputs); !error.empty()) return Fail(error);
    // Hands over what has collected and empties the list. Without the clear, the next call would
    // add the same files again and the mesh tables would stay in memory.
    auto flush = [&]() -> std::string {
        // Which images are read becomes known only as materials are converted, so they are
        // reported at each flush, ahead of the new files.
        for (const std::string& image : textures.ImageFiles()) folder.AddInput(image);
        for (const ImportedFile& file : out.files) {
            if (std::string problem = folder.Add(file.name, file.bytes); !problem.empty()) return problem;
        }
        out.files.clear();
        return {};
    };

    NodeTreeInput tree;
    tree.scene = scene;
    // These lists run parallel to mMeshes, because nodes refer to meshes by index. A mesh that is
    // left out keeps its place with an empty file name.
    tree.meshFiles.resize(scene->mNumMeshes);
    tree.meshBoxMin.resize(scene->mNumMeshes);
    tree.meshBoxMax.resize(scene->mNumMeshes);
    size_t triangles = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[i];
        if (mesh == nullptr) continue;
        // The field is a set of bits: a mesh that mixes lines with triangles passes and is
        // converted.
        if ((mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0) {
            notes.Add("points and lines are left out (the engine draws triangles)");
            continue;
        }
        MeshFileData data;
        const std::string material = materialFor(mesh->mMaterialIndex);
        if (!ConvertMesh(*mesh, material.empty() ? "" : ".\\" + material, &data, &notes, &error)) {
            // A false answer has two meanings: with a message the whole import stops, without one
            // just this mesh is left out. `error` is empty on the way in, because every earlier
            // failure has already returned.
            if (!error.empty()) return refuse(error);
            continue;
        }
        ImportedFile file;
        file.name = files.Take(mesh->mName.C_Str(), "mesh", ".mesh");
        if (!WriteMeshFile(data, &file.bytes, &error)) return refuse("mesh \"" + file.name + "\": " + error);
        triangles += data.FaceCount();
        tree.meshFiles[i] = file.name;
        tree.meshBoxMin[i] = aiVector3D(data.boxMin.x, data.boxMin.y, data.boxMin.z);
        tree.meshBoxMax[i] = aiVector3D(data.boxMax.x, data.boxMax.y, data.boxMax.z);
        out.files.push_back(std::move(file));
        // Nothing may read `mesh` after this; its name, material and box have been taken by now.
        reader.FreeMesh(i);
        // Flushed once per mesh, which also sends along the material and texture files made for
        // it.
        if (error = flush(); !error.empty()) return Fail(error);
    }
    if (triangles == 0) return refuse("it holds no triangles, nothing the engine can draw");

    const ImportedAnimation animation = ConvertAnimations(*scene, KeySourceFor(model, *scene), &notes);
    tree.controllers = animation.byNode;
    tree.conventions = ConventionsFor(model);
    // -1 stands for no camera, either because the model has none or because the chosen entry is
    // null.
    tree.camera = scene->mNumCameras > 0 && scene->mCameras[o.camera] != nullptr ? static_cast<int>(o.camera) : -1;
    NodeTreeOutput placed;
    if (!ConvertNodeTree(tree, &objects, &notes, &placed, &error)) return refuse(error);
    // Triangles in the file are not enough: a mesh appears only where a node refers to it.
    if (!placed.anyMesh) return refuse("no node shows a mesh, nothing the engine can draw");
    if (tree.camera >= 0 && !placed.placedCamera) {
        notes.Add("camera " + std::to_string(tree.camera) +
                  " belongs to no node: a camera framing the model stands in");
    }

    // objects[0] is the model's root. Scaling it reaches the cameras and lights taken from the
    // file, since they hang below it.
    if (o.scale != 1) ScaleRoot(&placed.objects[0], o.scale);
    if (!placed.placedCamera) {
        // The box was measured before scaling and the framing camera stands outside the root, so
        // the scale is applied to the box here by hand.
        const aiVector3D lo = placed.boxMin * static_cast<float>(o.scale),
                         hi = placed.boxMax * static_cast<float>(o.scale);
        out.objects.push_back(FramingCamera(lo, hi, objects.Take("camera", "camera")));
    }
    if (!placed.anyLight) out.objects.push_back(DefaultLight(objects.Take("light", "light")));
    for (int c = 0; c < 3; ++c) {
        // A channel that no ambient light touched keeps the scene's default; 0.2 becomes 51.
        if (placed.ambient[c] > 0)
            out.ambient[c] = static_cast<uint8_t>(std::lround(std::min(placed.ambient[c], 1.0f) * 255));
    }
    // The root is moved out, so placed.objects[0] must not be used below this line.
    out.objects.push_back(std::move(placed.objects[0]));
    if (const std::string problem = AddBackdrop(&out, &files, &objects); !problem.empty()) return refuse(problem);
    // The model's own animation takes precedence over --length, whose default or given value fills
    // in only when there is none.
    out.length = animation.length > 0 ? animation.length : static_cast<int32_t>(o.length);
    if (animation.length > 0 && o.haveLength)
        notes.Add("--length is left aside: the model's animation sets the length");

    // Written last, when the objects, ambient colour and length are all final.
    const std::string script = WriteSceneScript(out, model);
    out.files.push_back({scriptName, std::vector<uint8_t>(script.begin(), script.end())});
    if (error = flush(); !error.empty()) return Fail(error);
    // Reached only when every file has been handed over, so a refused import never gets as far as
    // committing the folder.
    if (error = folder.Commit(); !error.empty()) return Fail(error);
    // Notes are printed only for an import that succeeded; a failed one prints just its error.
    notes.Print(model);
    return 0;
}
