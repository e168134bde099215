#include "kel/objects/camera.h"

#include "kel/engine_shell.h"
#include "kel/scene/scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

Camera::Camera()
    : aspect(static_cast<float>(GetEngineShell().WindowWidth()) / static_cast<float>(GetEngineShell().WindowHeight()))
    , viewportWidth(GetEngineShell().WindowWidth())
    , viewportHeight(GetEngineShell().WindowHeight())
{
}

Camera::~Camera() = default;

uint16_t Camera::GetType() const
{
    return kObjectTypeCamera;
}

void Camera::SetString(int32_t code, const char* text)
{
    if (code == kCameraTargetName) {
        targetName = text != nullptr ? text : "";
        target = nullptr;
    }
}

void Camera::SetFloat(int32_t code, float value)
{
    switch (code) {
    case kCameraFovY:
        fovY = value;
        break;
    case kCameraAspect:
        aspect = value;
        break;
    case kCameraNear:
        near = value;
        break;
    case kCameraFar:
        far = value;
        break;
    default:
        SceneObject::SetFloat(code, value);
        break;
    }
}

void Camera::SetInt(int32_t code, uint32_t value)
{
    switch (code) {
    case kCameraUseTarget:
        useTarget = static_cast<int32_t>(value);
        break;
    case kCameraViewportWidth:
        viewportWidth = static_cast<int32_t>(value);
        break;
    case kCameraViewportHeight:
        viewportHeight = static_cast<int32_t>(value);
        break;
    default:
        SceneObject::SetInt(code, value);
        break;
    }
}

float Camera::GetFloat(int32_t code) const
{
    switch (code) {
    case kCameraFovY:
        return fovY;
    case kCameraAspect:
        return aspect;
    case kCameraNear:
        return near;
    case kCameraFar:
        return far;
    default:
        return 0.0f;
    }
}

int32_t Camera::GetInt(int32_t code) const
{
    switch (code) {
    case kCameraUseTarget:
        return useTarget;
    case kCameraViewportWidth:
        return viewportWidth;
    case kCameraViewportHeight:
        return viewportHeight;
    default:
        return SceneObject::GetInt(code);
    }
}

bool Camera::HandleMessage(int16_t code, MessageArgs args)
{
    const bool ok = SceneObject::HandleMessage(code, args);
    switch (code) {
    case kMsgApplyView:
        glViewport(0, 0, viewportWidth, viewportHeight);
        view = BuildView();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(view.m);
        break;
    case kMsgApplyProjection: {
        glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        glClearDepth(1.0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const Matrix44 projection = ProjectionMatrix();
        glMultMatrixf(projection.m);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        break;
    }
    case kMsgAspectFromViewport:
        aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
        break;
    case kMsgLoadProjection: {
        glMatrixMode(GL_PROJECTION);
        const Matrix44 projection = ProjectionMatrix();
        glLoadMatrixf(projection.m);
        glMatrixMode(GL_MODELVIEW);
        break;
    }
    default:
        break;
    }
    return ok;
}

Matrix44 Camera::BuildView()
{
    const Float3 eye = GetTranslation(world);
    Float3 aim{0, -1, 0};
    if (useTarget != 0) {
        if (target == nullptr && scene != nullptr) {
            target = scene->FindObject(targetName.c_str());
        }
        if (target != nullptr) {
            aim = GetTranslation(target->world);
        } else {
            aim.TransformPoint(world); // no scene to look the name up in
        }
    } else {
        aim.TransformPoint(world);
    }
    Float3 up{0, 0, -1};
    up.TransformDirection(FromQuat4(rotation));
    Matrix44 result = Matrix44::Identity();
    result.LookAt(eye, aim, up);
    return result;
}

Matrix44 Camera::ProjectionMatrix() const
{
    Matrix44 projection;
    projection.Perspective(fovY, aspect, near, far);
    return projection;
}

void Camera::CopySettings(const Camera& other)
{
    fovY = other.fovY;
    aspect = other.aspect;
    clearColor = other.clearColor;
    near = other.near;
    far = other.far;
    viewportHeight = other.viewportHeight;
    viewportWidth = other.viewportWidth;
}

namespace {

// The up-cone test: it holds unless the whole sphere lies within the angle
// limit around the camera's local -Z axis, its up direction. It keeps
// everything behind the camera (an emitter there goes on emitting), but on its
// own it would skip large or near objects high in the picture.
bool ClearOfUpCone(const SceneObject& object, const Camera& k)
{
    const float product = k.fovY * k.aspect;
    const float limit = product >= k.fovY ? product : k.fovY;
    const float d = std::sqrt(SquaredDistanceFromSquares(object.bounds.worldCenter, k.bounds.worldCenter,
                                                         object.bounds.worldCenterSquared,
                                                         k.bounds.worldCenterSquared));
    if (d < object.bounds.radius) {
        return true; // the camera is inside the object's sphere
    }
    Float3 axis{0, 0, -1};
    axis.TransformDirection(k.world);
    const Float3 toward = Subtract(object.bounds.worldCenter, k.bounds.worldCenter);
    const float angle = std::acos(CosAngle(axis, toward));
    const float spread = std::atan2(object.bounds.radius / d, 1.0f);
    return angle - spread >= limit;
}

// Whether the sphere reaches into the viewing cone: the cone around the view
// direction (local -Y) whose half-angle reaches the picture's corners. The
// sphere subtends asin(r / d) around the direction to its centre, so the two
// cones meet when the angle between their axes is below the sum of their
// half-angles. Worked in double, so that a sphere just touching the cone is
// judged by the geometry rather than by rounding.
bool ReachesViewCone(const SceneObject& object, const Camera& k)
{
    Float3 viewDirection{0, -1, 0};
    viewDirection.TransformDirection(k.world);
    const double ax = viewDirection.x, ay = viewDirection.y, az = viewDirection.z;
    const double tx = static_cast<double>(object.bounds.worldCenter.x) - k.bounds.worldCenter.x;
    const double ty = static_cast<double>(object.bounds.worldCenter.y) - k.bounds.worldCenter.y;
    const double tz = static_cast<double>(object.bounds.worldCenter.z) - k.bounds.worldCenter.z;
    const double d = std::sqrt(tx * tx + ty * ty + tz * tz);
    const double axisLength = std::sqrt(ax * ax + ay * ay + az * az);
    const double radius = object.bounds.radius;
    if (d <= radius) {
        return radius > 0; // the camera is inside or on the sphere
    }
    if (axisLength == 0) {
        return false; // a camera scaled to nothing looks nowhere
    }
    const double halfHeight = std::tan(static_cast<double>(k.fovY) / 2);
    const double halfAngle = std::atan(halfHeight * std::sqrt(1 + static_cast<double>(k.aspect) * k.aspect));
    const double cosAngle = std::clamp((ax * tx + ay * ty + az * tz) / (axisLength * d), -1.0, 1.0);
    return std::acos(cosAngle) - std::asin(radius / d) < halfAngle;
}

} // namespace

bool Camera::IsSeenBy(const SceneObject& object, const SceneObject& camera)
{
    if (camera.GetType() != kObjectTypeCamera) {
        return false;
    }
    const auto& k = static_cast<const Camera&>(camera);
    return ClearOfUpCone(object, k) || ReachesViewCone(object, k);
}
