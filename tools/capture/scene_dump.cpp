/*
 * Walks the main and overlay scene lists and prints each scene's header line followed by its
 * object tree. The tree walk keeps its own stack and hands one object at a time, with its depth,
 * to the line writer, which adds fields according to the object's type. Names go through one
 * escaping routine, so a newline in a name cannot split a line. Write errors are not checked call
 * by call: the stream remembers them, and they are looked at after each scene and at the final
 * flush.
 */
#include "scene_dump.h"

#include "kel/kel_vocabulary.h"
#include "kel/objects/camera.h"
#include "kel/objects/light.h"
#include "kel/objects/particle_emitter.h"
#include "kel/scene/scene.h"
#include "kel/scene/scene_globals.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void WriteName(std::FILE* out, const std::string& name)
{
    std::fputc('"', out);
    for (const char c : name) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass the test for
        // control characters below; as unsigned it is 195 and is written unchanged, so UTF-8 names
        // stay readable.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            std::fputc('\\', out);
            std::fputc(c, out);
        } else if (byte < 0x20 || byte == 0x7F) {
            std::fprintf(out, "\\x%02X", byte);
        } else {
            std::fputc(c, out);
        }
    }
    std::fputc('"', out);
}

// `depth` counts the top level as 1.
void WriteObject(std::FILE* out, const SceneObject& object, size_t depth)
{
    static const std::string indentation(2 * kDumpIndentedDepth, ' ');
    // Depth 3 gets 6 spaces and depth 64 gets 128; depth 65 also gets 128, followed by "depth=65
    // ".
    if (depth <= kDumpIndentedDepth) {
        std::fwrite(indentation.data(), 1, 2 * depth, out);
    } else {
        std::fwrite(indentation.data(), 1, indentation.size(), out);
        std::fprintf(out, "depth=%zu ", depth);
    }
    std::fprintf(out, "%u ", static_cast<unsigned>(object.GetType()));
    WriteName(out, object.name);
    const Float3& p = object.position;
    const Quat4& r = object.rotation;
    const Float3& s = object.scale;
    std::fprintf(out, " pos=%g,%g,%g rot=%g,%g,%g,%g scale=%g,%g,%g pass=%d visible=%d", double{p.x}, double{p.y},
                 double{p.z}, double{r.w}, double{r.x}, double{r.y}, double{r.z}, double{s.x}, double{s.y}, double{s.z},
                 object.pass, object.visible);
    // The type number alone selects the downcast, so an object that reports one of these types
    // must really be of that class.
    if (object.GetType() == kObjectTypeLight) {
        std::fprintf(out, " kind=%d", static_cast<const Light&>(object).kind);
    } else if (object.GetType() == kObjectTypeCamera) {
        const auto& camera = static_cast<const Camera&>(object);
        std::fprintf(out, " fov=%g aspect=%g near=%g far=%g", double{camera.fovY}, double{camera.aspect},
                     double{camera.near}, double{camera.far});
    } else if (object.GetType() == kObjectTypeEmitter) {
        const auto& emitter = static_cast<const ParticleEmitter&>(object);
        std::fputs(" particle-mesh=", out);
        WriteName(out, emitter.particleMeshName);
        std::fprintf(out, " emitting=%u interval=%d", emitter.emitting, emitter.interval);
    }
    if (object.transient != 0) {
        std::fprintf(out, " alpha=%g life=%d fade=%g born=%d", double{object.color.a}, object.lifeTicks,
                     double{object.fadeRate}, object.birthTime);
    }
    std::fputc('\n', out);
}

// Pre-order without recursion: a tree may be deep.
void WriteTree(std::FILE* out, const SceneObject* root)
{
    struct Entry {
        const SceneObject* object;
        size_t depth;
    };
    // Holds at most one waiting entry per depth, since an object adds only its next sibling and
    // its first child; a long row of siblings does not make it grow.
    std::vector<Entry> pending;
    if (root != nullptr) pending.push_back({root, 1});
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        WriteObject(out, *entry.object, entry.depth);
        // The sibling waits until the children have been written.
        if (entry.object->nextSibling != nullptr) pending.push_back({entry.object->nextSibling, entry.depth});
        // Pushed last, so taken first: for A with child B and sibling C, the order is A at depth
        // 1, B at depth 2, then C at depth 1.
        if (entry.object->firstChild != nullptr) pending.push_back({entry.object->firstChild, entry.depth + 1});
    }
}

} // namespace

bool WriteSceneDump(std::FILE* out, const Scene& scene, bool overlay)
{
    std::fputs("scene ", out);
    WriteName(out, scene.name);
    const Color4& a = scene.ambient;
    std::fprintf(out, " list=%s start=%d end=%d ambient=%g,%g,%g,%g camera=", overlay ? "overlay" : "main", scene.start,
                 scene.end, double{a.r}, double{a.g}, double{a.b}, double{a.a});
    if (scene.camera != nullptr) {
        WriteName(out, scene.camera->name);
    } else {
        // Written without quotes, so a scene without a camera differs from one whose camera is
        // named "-".
        std::fputc('-', out);
    }
    std::fputc('\n', out);
    WriteTree(out, scene.root);
    // The error flag stays set once a write fails, so this one test covers all the writes above,
    // and also earlier failures on the same stream.
    return std::ferror(out) == 0;
}

bool WriteSceneLists(std::FILE* out)
{
    bool ok = true;
    // A failed scene ends this loop and keeps the overlay loop from starting.
    for (const Scene* s = mainScenes; s != nullptr && ok; s = s->next) ok = WriteSceneDump(out, *s, false);
    for (const Scene* s = overlayScenes; s != nullptr && ok; s = s->next) ok = WriteSceneDump(out, *s, true);
    // Buffered text may fail only when it is really written out, so success is known only after
    // the flush.
    return ok && std::fflush(out) == 0;
}
