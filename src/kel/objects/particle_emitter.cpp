// The particle emitter's parameters, slots and emission; see particle_emitter.h.
#include "kel/objects/particle_emitter.h"

#include "kel/geometry/indexed_mesh.h"
#include "kel/geometry/mesh_table.h"
#include "kel/kel_base.h"
#include "kel/math/standard_random.h"
#include "kel/objects/hex_name.h"
#include "kel/scene/scene.h"

#include <cmath>
#include <limits>

namespace {

// A weight of a triangle's corner: r * (2/32767) * (1/6) - 1/6 + 0.33, in
// [0.1633, 0.4967], so that the point keeps away from every corner.
float CornerWeight(StandardRandom& random)
{
    return static_cast<float>(random.Next()) * kRandomUnit * (1.0f / 6.0f) - 1.0f / 6.0f + 0.33f;
}

// A coordinate of a random axis: r * (2/32767) - 1, in [-1, 1].
float AxisComponent(StandardRandom& random)
{
    return static_cast<float>(random.Next()) * kRandomUnit - 1.0f;
}

// Whether `time` is a multiple of `interval` (never, for 0); 64 bits, so
// that INT32_MIN % -1 is not asked.
bool IsMultiple(int32_t time, int32_t interval)
{
    return interval != 0 && static_cast<int64_t>(time) % static_cast<int64_t>(interval) == 0;
}

} // namespace

int32_t EmissionCount(float countBase, float countSpread, int32_t r)
{
    const double n = static_cast<double>(countBase) + static_cast<double>(countSpread) +
                     RandomSigned(r, static_cast<double>(countSpread));
    // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
    // values outside the int32 range.
    if (std::isnan(n)) {
        return 0;
    }
    if (n >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (n <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    // The cast drops the fraction: 2.9 gives 2 and -0.5 gives 0. Emit treats a count below 1 as no
    // particles.
    return static_cast<int32_t>(n);
}

ParticleEmitter::~ParticleEmitter()
{
    // The index is unsigned, so the loop counts from the total down to 1 and uses i - 1; testing i
    // >= 0 would never end.
    for (uint32_t i = kSlotCountTotal; i > 0; --i) {
        slotControllers[i - 1].reset();
    }
    // Gives back the emitter's user of the particle mesh, which would otherwise stay counted after
    // the emitter is gone.
    HoldParticleMesh(-1);
}

// Moves the emitter's single user from the held mesh to the new one. Setting the same mesh again,
// with one user, goes 1, 2, 1 and never touches 0.
void ParticleEmitter::HoldParticleMesh(int32_t index)
{
    // The new user before the old one goes: the same mesh is never let go.
    if (index >= 0) {
        ++GetMesh(index).userCount;
    }
    Mesh& old = GetMesh(particleMesh);
    if (particleMesh >= 0 && old.userCount > 0) {
        --old.userCount;
    }
    particleMesh = index;
}

// The lambda runs only for codes that WithSlotField knows, so the array index stays in range: code
// 1000 gives 0 and 1013 gives 13. Other codes yield an empty slot and fall through to the mesh
// object's own slots.
ControllerSlot ParticleEmitter::GetControllerSlot(uint32_t code)
{
    const ControllerSlot slot = WithSlotField(code, [this, code](auto field) {
        return SlotFor(slotControllers[code - kFirstSlot], this->*field);
    });
    return slot.Exists() ? slot : MeshObject::GetControllerSlot(code);
}

uint16_t ParticleEmitter::GetType() const
{
    return kObjectTypeEmitter;
}

void ParticleEmitter::SetString(int32_t code, const char* text)
{
    if (code != kEmitterParticleMesh) {
        MeshObject::SetString(code, text);
        return;
    }
    // A null text counts as an empty name, which drops the held mesh and leaves -1, so Emit
    // returns early.
    particleMeshName = text != nullptr ? text : "";
    HoldParticleMesh(particleMeshName.empty() ? -1 : FindOrLoadMesh(particleMeshName.c_str()));
}

// Values arrive as unsigned words, and the signed fields take them back by cast: 0xFFFFFFFF
// becomes -1.
void ParticleEmitter::SetInt(int32_t code, uint32_t value)
{
    switch (code) {
    case kEmitterEmitting:
        emitting = value;
        break;
    case kEmitterInterval:
        interval = static_cast<int32_t>(value);
        break;
    case kEmitterLife:
        particleLife = static_cast<int32_t>(value);
        break;
    case kEmitterMeshHidden:
        meshHidden = static_cast<int32_t>(value);
        break;
    default:
        MeshObject::SetInt(code, value);
        break;
    }
}

void ParticleEmitter::SetFloat(int32_t code, float value)
{
    switch (code) {
    case kEmitterCount:
        countBase = value;
        break;
    case kEmitterCountSpread:
        countSpread = value;
        break;
    case kEmitterSpeed:
        speed = value;
        break;
    case kEmitterSpeedSpread:
        speedSpread = value;
        break;
    case kEmitterJitter:
        jitter = value;
        break;
    case kEmitterSpinSpread:
        spinSpread = value;
        break;
    case kEmitterFade:
        particleFade = value;
        break;
    case kEmitterFadeExtra:
        particleFadeExtra = value;
        break;
    default:
        MeshObject::SetFloat(code, value);
        break;
    }
}

void ParticleEmitter::Draw()
{
    // Returning here also skips the controllers, so the slot fields keep their last values while
    // the emitter is hidden or has no mesh.
    if (visible == 0 || mesh == -1) {
        return;
    }
    if (meshHidden == 0) {
        GetMesh(mesh).Draw();
    }
    const int32_t t = scene != nullptr ? scene->localTime : 0;
    // Slots 1006, 1012 and 1013 are not evaluated here.
    for (uint32_t code = kSlotEmitting; code <= kSlotFadeExtra; ++code) {
        if (code != kSlotSpare1006) {
            GetControllerSlot(code).Evaluate(t);
        }
    }
    // Tested after the loop because the controller of kSlotEmitting may just have changed it.
    if (emitting != 0) {
        Emit();
    }
}

// Counts up before each try and never steps back, so a taken name costs one number: with the count
// at 9 and "A" in use, the result is "B". The scene must not be null, which Emit has checked.
std::string ParticleEmitter::NextParticleName()
{
    for (;;) {
        std::string candidate = HexName(++scene->particlesNamed);
        if (scene->objects.Find(candidate.c_str()) < 0) {
            return candidate;
        }
    }
}

void ParticleEmitter::Emit()
{
    // Local time 0 is a multiple of every non-zero interval; with an interval of 10, emission
    // falls on 0, 10, 20 and so on.
    if (scene == nullptr || !IsMultiple(scene->localTime, interval) || GetEngineShell().IsClockRunning() == 0 ||
        particleMesh < 0) {
        return;
    }
    StandardRandom& random = SharedRandom();
    // Drawn before the surface is examined. The generator is shared, so moving, adding or skipping
    // a draw in this method changes every random value that follows.
    const int32_t n = EmissionCount(countBase, countSpread, random.Next());
    const Float3 baseVelocity = AbsoluteVelocity();

    // Only a mesh with geometry has triangles to emit from.
    Mesh& surface = GetMesh(mesh);
    // The cast to IndexedMesh below relies on this test.
    if (surface.Kind() == 0) {
        return;
    }
    MeshGeometry& geometry = static_cast<IndexedMesh&>(surface).geometry;
    geometry.BeginEdit();
    const FaceArray& faces = *geometry.Faces();
    const VertexArray& vertices = *geometry.Vertices();
    const FaceNormalArray& faceNormals = *geometry.FaceNormals();
    // Also keeps the modulo below from dividing by zero.
    if (faces.Empty()) {
        return;
    }
    // Picks the triangle by remainder: a draw of 7 over 5 faces gives face 2. It comes before the
    // count test, so an emission of no particles still uses up this draw.
    const uint32_t f = static_cast<uint32_t>(random.Next()) % faces.Count();
    if (n < 1) {
        return;
    }
    const MeshTriangle& face = faces[f];
    for (const MeshCorner& corner : face.corners) {
        if (corner.vertex < 0 || static_cast<uint32_t>(corner.vertex) >= vertices.Count()) {
            return; // the loader never leaves such a face
        }
    }
    const Float3 v1 = vertices[static_cast<uint32_t>(face.corners[0].vertex)];
    const Float3 v2 = vertices[static_cast<uint32_t>(face.corners[1].vertex)];
    const Float3 v3 = vertices[static_cast<uint32_t>(face.corners[2].vertex)];
    // A mesh file without face normals gets the triangle's own, as the
    // mesh loader computes them; a degenerate face launches along nothing.
    Float3 normal = f < faceNormals.Count() ? faceNormals[f] : Cross(Subtract(v2, v1), Subtract(v3, v2));
    const float normalLength = Length(normal);
    normal = normalLength > 0.0f ? Scale(normal, 1.0f / normalLength) : Float3{0, 0, 0};

    // Taken from time, not localTime, because UpdateSelf compares birthTime with scene->time.
    const int32_t born = scene->time;
    // Added to alpha once per tick. The default -0.003 takes an alpha of 1 below 0 on the 334th
    // tick, long before the default life of 1500 ends. UpdateSelf ignores a sum smaller than 0.001
    // in size.
    const float fade = particleFade + particleFadeExtra;
    for (int32_t i = 0; i < n; ++i) {
        const float w1 = CornerWeight(random);
        const float w2 = CornerWeight(random);
        // The remainder makes the weights sum to 1, which keeps the point in the triangle's plane:
        // 0.2 and 0.3 leave 0.5.
        const float w3 = 1.0f - w1 - w2;
        Float3 p{w1 * v1.x + w2 * v2.x + w3 * v3.x, w1 * v1.y + w2 * v2.y + w3 * v3.y,
                 w1 * v1.z + w2 * v2.z + w3 * v3.z};
        // The particle has no parent to place it, so its position must already be in world terms.
        p.TransformPoint(world);

        // A top-level sibling of the root; the script's cursor stays put.
        auto* particle = static_cast<MeshObject*>(
            scene->AddTopLevelObject(kObjectTypeMesh, NextParticleName().c_str()));
        particle->TakeMesh(particleMesh, particleMeshName);

        // Speed and jitter are applied in the emitter's own space, so both turn with it once the
        // direction is transformed. The base velocity is added after that, as it must not be
        // rotated again.
        Float3 d = Scale(normal, speed + static_cast<float>(RandomSigned(random, speedSpread)));
        d.x += static_cast<float>(RandomSigned(random, jitter));
        d.y += static_cast<float>(RandomSigned(random, jitter));
        d.z += static_cast<float>(RandomSigned(random, jitter));
        d.TransformDirection(world);
        // SetVelocity also raises motionChanged, without which UpdateSelf would not start moving
        // the particle.
        particle->SetVelocity(Float3{baseVelocity.x + d.x, baseVelocity.y + d.y, baseVelocity.z + d.z});

        // Braces fix the order of the three draws as x, y, z; function arguments would leave it
        // open.
        Float3 axis{AxisComponent(random), AxisComponent(random), AxisComponent(random)};
        axis = Scale(axis, 1.0f / Length(axis));
        Quat4 spinStep = FromAxisAngle(static_cast<float>(RandomSigned(random, spinSpread)), axis);
        spinStep.Normalize();
        particle->SetSpin(spinStep);

        particle->position = p;
        // UpdateTransform rebuilds the world matrix only for a dirty object.
        particle->dirty = 1;
        // A life of 0 turns off both the countdown and the fade in UpdateSelf; a negative one ends
        // at the first update.
        particle->lifeTicks = particleLife;
        // Makes UpdateSelf remove the particle when its alpha drops below 0, where another object
        // would stay at 0, and lets Render fade it by colour alpha.
        particle->transient = 1;
        particle->birthTime = born;
        particle->fadeRate = fade;
    }
}
