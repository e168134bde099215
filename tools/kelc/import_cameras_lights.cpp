// Cameras and lights for the import; see import_cameras_lights.h.
#include "import_cameras_lights.h"

#include "file_names.h"

#include <assimp/camera.h>
#include <assimp/light.h>
#include <assimp/matrix3x3.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

Float3 ToFloat3(const aiVector3D& v)
{
    return {v.x, v.y, v.z};
}

Quat4 ToQuat4(const aiQuaternion& q)
{
    return {q.w, q.x, q.y, q.z};
}

bool Finite(const aiVector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Rounds to nearest, so 0.5 becomes 128. The clamp does not catch NaN: callers must pass a finite
// number.
uint8_t Byte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

aiQuaternion EngineFrame(aiVector3D look, aiVector3D up)
{
    // A direction that is zero or not finite can't be normalised; straight ahead along -Z stands
    // in.
    if (!Finite(look) || look.SquareLength() < 1e-12f) look = aiVector3D(0, 0, -1);
    look.Normalize();
    // `look` has length 1, so the cross product's squared length is that of `up` times the squared
    // sine of the angle between them: the test catches angles below about 0.0001 radians. The
    // 1e-30 floor makes a zero `up` fail too.
    if (!Finite(up) || (up ^ look).SquareLength() < 1e-8f * std::max(up.SquareLength(), 1e-30f)) {
        // Y serves unless `look` is itself close to it; then Z is far enough from parallel.
        up = std::fabs(look.y) < 0.9f ? aiVector3D(0, 1, 0) : aiVector3D(0, 0, 1);
    }
    // The file's frame: -Z along `look`, +Y toward `up`.
    const aiVector3D z = -look;
    aiVector3D x = up ^ z;
    x.Normalize();
    // z and x are perpendicular and of length 1, so y needs no normalising.
    const aiVector3D y = z ^ x;
    // The constructor takes its numbers row by row, so the three axes end up as columns.
    const aiMatrix3x3 frame(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    // Then the quarter turn about X that carries the engine's -Y onto -Z
    // and its -Z onto +Y.
    const aiQuaternion quarter(aiVector3D(1, 0, 0), kPi / 2);
    // The right-hand factor acts on a vector first: the quarter turn takes the engine's -Y to -Z,
    // and the frame then takes -Z to `look`. Swapping the factors would give another orientation.
    aiQuaternion q = aiQuaternion(frame) * quarter;
    q.Normalize();
    return q;
}

CameraConventions ConventionsFor(const std::string& modelPath)
{
    // The flags all start false, which is the case for every other extension. The conversions
    // below do not read aimAtRoot; it is there for the code that places the camera.
    CameraConventions c;
    if (EndsWithNoCase(modelPath, ".gltf") || EndsWithNoCase(modelPath, ".glb")) {
        c.fovIsVerticalTimesAspect = c.positionRepeatsNode = c.frameIsFormats = true;
    } else if (EndsWithNoCase(modelPath, ".3ds")) {
        c.positionRepeatsNode = c.aimAtRoot = true;
    }
    return c;
}

ImportedObject ConvertCamera(const aiCamera& camera, const CameraConventions& conventions, const std::string& name,
                             ImportNotes* notes)
{
    ImportedObject out;
    out.kind = ImportedObject::Kind::kCamera;
    out.name = name;
    // The result becomes a child of the node's object, so a position that repeats the node's would
    // move it twice.
    if (Finite(camera.mPosition) && !conventions.positionRepeatsNode) out.position = ToFloat3(camera.mPosition);
    out.rotation = conventions.frameIsFormats ? ToQuat4(EngineFrame(aiVector3D(0, 0, -1), aiVector3D(0, 1, 0)))
                                              : ToQuat4(EngineFrame(camera.mLookAt, camera.mUp));
    const float aspect = std::isfinite(camera.mAspect) && camera.mAspect > 0 ? camera.mAspect : 4.0f / 3.0f;
    float wide = camera.mHorizontalFOV;
    if (camera.mOrthographicWidth > 0) {
        notes->Add("an orthographic camera is shown in perspective (the engine has no other)");
        wide = kPi / 4 * aspect;
    }
    if (conventions.fovIsVerticalTimesAspect) {
        // The angle was multiplied by the aspect, so a plain division gives the vertical one back;
        // the tangent formula would give a wrong angle here.
        out.fovY = wide / aspect;
    } else {
        // The aspect relates the tangents of the half angles, not the angles: 90 degrees wide at
        // 4:3 gives tan 45 / 1.333 = 0.75, so about 73.7 degrees high.
        out.fovY = 2.0f * std::atan(std::tan(wide / 2) / aspect);
    }
    // Angles near 0 or 180 degrees give no usable projection; 45 degrees replaces them.
    if (!std::isfinite(out.fovY) || out.fovY <= 0.001f || out.fovY >= kPi - 0.01f) out.fovY = kPi / 4;
    const float nearPlane = camera.mClipPlaneNear;
    out.nearPlane = std::isfinite(nearPlane) && nearPlane > 0 ? nearPlane : 0.1f;
    const float farPlane = camera.mClipPlaneFar;
    // The far plane has to lie beyond the near one; the default keeps that true for any near
    // distance, such as 10000 for 0.1.
    out.farPlane = std::isfinite(farPlane) && farPlane > out.nearPlane ? farPlane : out.nearPlane * 100000.0f;
    return out;
}

bool ConvertLight(const aiLight& light, const CameraConventions& conventions, const std::string& name, float ambient[3],
                  ImportNotes* notes, ImportedObject* out)
{
    float color[3] = {light.mColorDiffuse.r, light.mColorDiffuse.g, light.mColorDiffuse.b};
    // Cleaned before the ambient sum, so one bad channel can't spoil the total that `ambient`
    // gathers over several lights.
    for (float& c : color) c = std::isfinite(c) ? std::max(c, 0.0f) : 0.0f;
    if (light.mType == aiLightSource_AMBIENT) {
        for (int i = 0; i < 3; ++i) ambient[i] = std::min(ambient[i] + color[i], 1.0f);
        // `out` is left untouched here; callers must not use it after false.
        return false;
    }
    *out = ImportedObject{};
    out->kind = ImportedObject::Kind::kLight;
    out->name = name;
    if (Finite(light.mPosition) && !conventions.positionRepeatsNode) out->position = ToFloat3(light.mPosition);
    out->rotation = conventions.frameIsFormats ? ToQuat4(EngineFrame(aiVector3D(0, 0, -1), aiVector3D(0, 1, 0)))
                                               : ToQuat4(EngineFrame(light.mDirection, light.mUp));
    // lightKind is 0 for directional, 1 for point and 2 for spot; types without a case of their
    // own become point lights.
    switch (light.mType) {
    case aiLightSource_DIRECTIONAL:
        out->lightKind = 0;
        break;
    case aiLightSource_SPOT:
        out->lightKind = 2;
        break;
    case aiLightSource_AREA:
        notes->Add("area lights are shown as point lights");
        out->lightKind = 1;
        break;
    default:
        out->lightKind = 1;
        break;
    }
    const float brightest = std::max({color[0], color[1], color[2]});
    // Colour (4, 2, 1) gives 4: the bytes become 255, 128, 64 and a constant attenuation of 1
    // becomes 0.25, which multiplies the light by 4 again. Colours up to 1 are left alone.
    const float over = brightest > 1 ? brightest : 1;
    for (int i = 0; i < 3; ++i) out->color[i] = Byte(color[i] / over);
    // GL does not attenuate directional lights, so the terms matter only for the other kinds.
    if (out->lightKind != 0) {
        float c = light.mAttenuationConstant, l = light.mAttenuationLinear, q = light.mAttenuationQuadratic;
        if (!std::isfinite(c) || c < 0) c = 0;
        if (!std::isfinite(l) || l < 0) l = 0;
        if (!std::isfinite(q) || q < 0) q = 0;
        // With all three terms zero GL would divide by zero; a constant of 1 means no falloff.
        if (c + l + q <= 0) c = 1;
        out->constantAttenuation = c / over;
        out->linearAttenuation = l / over;
        out->quadraticAttenuation = q / over;
    }
    if (out->lightKind == 2) {
        float outer = light.mAngleOuterCone, inner = light.mAngleInnerCone;
        if (!std::isfinite(outer) || outer <= 0) outer = kPi / 4;
        // GL takes a spot cutoff of at most 90 degrees, apart from the special value 180.
        outer = std::min(outer, kPi / 2);
        out->spotCutoff = outer * 180.0f / kPi;
        // GL has no inner cone: an exponent that darkens toward the edge
        // as much as the cone's inner part is narrower.
        if (std::isfinite(inner) && inner >= 0 && inner < outer) out->spotExponent = 16.0f * (1.0f - inner / outer);
    }
    return true;
}

ImportedObject FramingCamera(const aiVector3D& boxMin, const aiVector3D& boxMax, const std::string& name)
{
    ImportedObject out;
    out.kind = ImportedObject::Kind::kCamera;
    out.name = name;
    out.fovY = kPi / 4;
    const aiVector3D center = (boxMin + boxMax) * 0.5f;
    // The floor keeps the distance and both clip planes above zero for a box shrunk to a point.
    const float radius = std::max((boxMax - boxMin).Length() * 0.5f, 1e-3f);
    // Far enough that the box's sphere fits the vertical angle of view.
    const float distance = radius / std::sin(out.fovY / 2) * 1.05f;
    // Tilted a little downwards; stepping back along it from the centre puts the eye above the box
    // on its +Z side.
    aiVector3D look(0, -0.35f, -1);
    look.Normalize();
    const aiVector3D eye = center - look * distance;
    out.position = ToFloat3(eye);
    out.rotation = ToQuat4(EngineFrame(look, aiVector3D(0, 1, 0)));
    // For radius 1 the distance is about 2.74, so the planes lie at 0.74 and 6.74, while the
    // sphere spans 1.74 to 3.74.
    out.nearPlane = std::max(distance - 2 * radius, distance * 0.01f);
    out.farPlane = distance + 4 * radius;
    return out;
}

ImportedObject DefaultLight(const std::string& name)
{
    ImportedObject out;
    out.kind = ImportedObject::Kind::kLight;
    out.name = name;
    out.lightKind = 0;
    // The vector is the way the light travels, not where it stands; EngineFrame brings it to
    // length 1.
    out.rotation = ToQuat4(EngineFrame(aiVector3D(0.4f, -0.7f, -0.6f), aiVector3D(0, 1, 0)));
    return out;
}
