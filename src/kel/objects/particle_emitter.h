// ParticleEmitter (type 4): a mesh object whose mesh is the surface that
// particles leave from.
//
// Each time the emitter is drawn for a camera that sees it, it evaluates the
// controllers of its slots and, while `emitting` is non-zero, emits: on
// every scene local time that is a multiple of `interval`, while the clock
// runs, it adds countBase + countSpread + RandomSigned(countSpread)
// particles (truncated toward zero) to the scene. All of one emission leave
// one random triangle of the emitting surface, each from a random point well
// inside it (never near a corner), along the triangle's normal at `speed`
// give or take `speedSpread`, with `jitter` added to each axis, spinning by
// up to `spinSpread` radians per tick about a random axis, plus the
// emitter's own velocity (AbsoluteVelocity). Random values come from the
// shared StandardRandom (math/standard_random.h), so two runs of the same
// content emit the same particles.
//
// A particle is an ordinary top-level MeshObject of the scene showing the
// mesh named by `particleMeshName`, added without moving the script's cursor
// (Scene::AddTopLevelObject). The mesh is found, or loaded, when the script
// names it, on the thread that runs the scripts, and the emitter holds one
// user of it, so its slot is never taken over: emitting, on the drawing
// thread, searches and fills no table, and may run while the loader thread
// builds the content. A particle lives `particleLife` ticks, fades by
// particleFade + particleFadeExtra of alpha per tick, is drawn in the
// transparent pass while its alpha lies in [0, 1] and is removed when its
// life ends, its alpha goes below 0 or the clock goes back before its birth
// (SceneObject::UpdateTree). Particles are named by a count kept per scene,
// in upper-case hexadecimal ("1", "2", ... "A", ...), skipping names the
// scene already holds, so the scene's name-sorted table is the same from
// run to run.
//
// An emitter that no camera sees, that is hidden, has no mesh, or whose mesh
// has no triangles emits nothing; so does an `interval` of 0 and an emitter
// without a particle mesh name. With `meshHidden` (the default) the
// emitting surface itself is not drawn.
//
// Controller slots 1000-1013 (EmitterSlot) animate the fields below; each
// writes at most its field's size (SlotFieldSize, which the script compiler
// uses too). Slots 1006, 1009, 1012 and 1013 hold controllers whose values
// take no part in emission.
//
// Threads: built by the thread that runs the scripts; drawn, and so
// emitting, on the frame loop's thread.
#pragma once

#include "kel/kel_vocabulary.h"
#include "kel/objects/mesh_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// Particles of one emission: countBase + countSpread + RandomSigned(r,
// countSpread) truncated toward zero, with r the random value drawn for it.
// In double precision, so that countBase 2 and countSpread 1 give 2 or 3,
// never 4; beyond the int32 range the count saturates, and NaN gives 0.
int32_t EmissionCount(float countBase, float countSpread, int32_t r);

class ParticleEmitter : public MeshObject {
public:
    static constexpr uint32_t kFirstSlot = kSlotEmitting;
    static constexpr uint32_t kSlotCountTotal = kSlotSpare1013 - kSlotEmitting + 1;

    ParticleEmitter() = default;
    // The slot controllers go in reverse slot order, then the mesh object.
    ~ParticleEmitter() override;

    ControllerSlot GetControllerSlot(uint32_t code) override;
    uint16_t GetType() const override;
    void SetString(int32_t code, const char* text) override;
    void SetInt(int32_t code, uint32_t value) override;
    void SetFloat(int32_t code, float value) override;
    // The surface (unless hidden), the slot controllers at the scene's local
    // time, then Emit while emitting.
    void Draw() override;

    // One emission, if the local time, the clock and the particle mesh allow.
    void Emit();

    // Bytes of the field that slot `code` animates; 0 for a code that is not
    // an emitter slot. Header-only, for the tools.
    static uint32_t SlotFieldSize(uint32_t code);

    // ---- fields, in order; a slot's controller is slotControllers[code - 1000] ----
    std::string particleMeshName; // empty: not set
    int32_t meshHidden = 1;
    int32_t interval = 1;
    uint32_t emitting = 1;
    float countBase = 1.0f;
    float countSpread = 0.0f;
    float speed = 0.5f;
    float speedSpread = 0.1f;
    float jitter = 0.0f;
    float spare1006 = 0.0f;
    float spinSpread = 0.05f;
    int32_t particleLife = 1500;
    float spare1009 = 0.0f;
    float particleFade = -0.003f;
    float particleFadeExtra = 0.0f;
    float spare1012 = 0.0f;
    float spare1013 = 0.0f;
    std::unique_ptr<Controller> slotControllers[kSlotCountTotal];
    // The mesh table index of the particle mesh, held by the emitter; -1:
    // none (no name set).
    int32_t particleMesh = -1;

private:
    // particleMesh = `index` (-1: none), moving the emitter's user of it.
    void HoldParticleMesh(int32_t index);
    // visit(pointer to the field of slot `code`); the one list of which field
    // each slot animates. A code outside the slots gives visit's result type
    // default-constructed (no slot, size 0).
    template <typename Visit>
    static auto WithSlotField(uint32_t code, Visit visit)
    {
        switch (code) {
        case kSlotEmitting:
            return visit(&ParticleEmitter::emitting);
        case kSlotCount:
            return visit(&ParticleEmitter::countBase);
        case kSlotCountSpread:
            return visit(&ParticleEmitter::countSpread);
        case kSlotSpeed:
            return visit(&ParticleEmitter::speed);
        case kSlotSpeedSpread:
            return visit(&ParticleEmitter::speedSpread);
        case kSlotJitter:
            return visit(&ParticleEmitter::jitter);
        case kSlotSpare1006:
            return visit(&ParticleEmitter::spare1006);
        case kSlotSpinSpread:
            return visit(&ParticleEmitter::spinSpread);
        case kSlotParticleLife:
            return visit(&ParticleEmitter::particleLife);
        case kSlotSpare1009:
            return visit(&ParticleEmitter::spare1009);
        case kSlotFade:
            return visit(&ParticleEmitter::particleFade);
        case kSlotFadeExtra:
            return visit(&ParticleEmitter::particleFadeExtra);
        case kSlotSpare1012:
            return visit(&ParticleEmitter::spare1012);
        case kSlotSpare1013:
            return visit(&ParticleEmitter::spare1013);
        default:
            return decltype(visit(&ParticleEmitter::emitting)){};
        }
    }

    // The name of the next particle of `scene`: its count in hexadecimal.
    std::string NextParticleName();
};

inline uint32_t ParticleEmitter::SlotFieldSize(uint32_t code)
{
    return WithSlotField(code, [](auto field) {
        return static_cast<uint32_t>(sizeof(std::declval<ParticleEmitter&>().*field));
    });
}
