#include "scene_dump.h"

#include "kel_base.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Append(std::string* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        std::vector<char> text(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        out->append(text.data(), static_cast<size_t>(length));
    }
    va_end(again);
}

void AppendName(std::string* out, const std::string& name)
{
    out->push_back('"');
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            Append(out, "\\x%02X", byte);
        } else {
            out->push_back(c);
        }
    }
    out->push_back('"');
}

void AppendObject(std::string* out, const SceneObject& object, int depth)
{
    out->append(static_cast<size_t>(2 * (depth + 1)), ' ');
    Append(out, "%u ", static_cast<unsigned>(object.GetType()));
    AppendName(out, object.name);
    const Float3& p = object.position;
    const Quat4& r = object.rotation;
    const Float3& s = object.scale;
    Append(out, " pos=%g,%g,%g rot=%g,%g,%g,%g scale=%g,%g,%g pass=%d visible=%d", double{p.x}, double{p.y},
           double{p.z}, double{r.w}, double{r.x}, double{r.y}, double{r.z}, double{s.x}, double{s.y}, double{s.z},
           object.pass, object.visible);
    if (object.GetType() == kObjectTypeLight) {
        Append(out, " kind=%d", static_cast<const Light&>(object).kind);
    } else if (object.GetType() == kObjectTypeCamera) {
        const auto& camera = static_cast<const Camera&>(object);
        Append(out, " fov=%g aspect=%g near=%g far=%g", double{camera.fovY}, double{camera.aspect}, double{camera.near},
               double{camera.far});
    } else if (object.GetType() == kObjectTypeEmitter) {
        const auto& emitter = static_cast<const ParticleEmitter&>(object);
        out->append(" particle-mesh=");
        AppendName(out, emitter.particleMeshName);
        Append(out, " emitting=%u interval=%d", emitter.emitting, emitter.interval);
    }
    if (object.transient != 0) {
        Append(out, " alpha=%g life=%d fade=%g born=%d", double{object.color.a}, object.lifeTicks,
               double{object.fadeRate}, object.birthTime);
    }
    out->push_back('\n');
}

// Pre-order without recursion: a tree may be deep.
void AppendTree(std::string* out, const SceneObject* root)
{
    struct Entry {
        const SceneObject* object;
        int depth;
    };
    std::vector<Entry> pending;
    if (root != nullptr) pending.push_back({root, 0});
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        AppendObject(out, *entry.object, entry.depth);
        // The sibling waits until the children have been written.
        if (entry.object->nextSibling != nullptr) pending.push_back({entry.object->nextSibling, entry.depth});
        if (entry.object->firstChild != nullptr) pending.push_back({entry.object->firstChild, entry.depth + 1});
    }
}

} // namespace

std::string DumpScene(const Scene& scene, bool overlay)
{
    std::string out = "scene ";
    AppendName(&out, scene.name);
    const Color4& a = scene.ambient;
    Append(&out, " list=%s start=%d end=%d ambient=%g,%g,%g,%g camera=", overlay ? "overlay" : "main", scene.start,
           scene.end, double{a.r}, double{a.g}, double{a.b}, double{a.a});
    if (scene.camera != nullptr) {
        AppendName(&out, scene.camera->name);
    } else {
        out.push_back('-');
    }
    out.push_back('\n');
    AppendTree(&out, scene.root);
    return out;
}

std::string DumpSceneLists()
{
    std::string out;
    for (const Scene* s = mainScenes; s != nullptr; s = s->next) out += DumpScene(*s, false);
    for (const Scene* s = overlayScenes; s != nullptr; s = s->next) out += DumpScene(*s, true);
    return out;
}
