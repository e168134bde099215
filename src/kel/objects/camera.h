// Camera (type 2): the viewport, projection and view of a scene, and the set
// of objects it sees.
//
// A camera looks along its local -Y axis with its local -Z axis up, or aims at
// the object that `targetName` names. The first camera a scene creates is the
// scene's camera; others serve rendered textures. Messages 1000 to 1003 issue
// the GL calls; everything else is plain state. A camera that moved (was
// dirty in a tick) has its sight worked out again by its scene.
#pragma once

#include "kel/kel_vocabulary.h"
#include "kel/objects/scene_object.h"

class Camera : public SceneObject {
public:
    // Aspect and viewport from the render window's size (EngineShell).
    Camera();
    ~Camera() override;

    uint16_t GetType() const override;
    void SetString(int32_t code, const char* text) override;
    void SetFloat(int32_t code, float value) override;
    void SetInt(int32_t code, uint32_t value) override;
    float GetFloat(int32_t code) const override;
    int32_t GetInt(int32_t code) const override;
    bool HandleMessage(int16_t code, MessageArgs args) override;

    // LookAt from the world position toward the target's position, or one
    // unit along the camera's own -Y; up is -Z turned by the local rotation.
    Matrix44 BuildView();
    Matrix44 ProjectionMatrix() const;
    // fovY, aspect, clearColor, near, far and the viewport size.
    void CopySettings(const Camera& other);
    // The visibility test of `object` against camera `camera` (false when
    // `camera` is no camera). It holds when the object's sphere does not lie
    // wholly within the angle limit (fovY x aspect, at least fovY) around the
    // camera's local -Z axis, or when the sphere reaches into the viewing
    // cone: the cone around local -Y whose half-angle reaches the corners of
    // the picture. So everything on screen is seen, and so is everything
    // behind the camera; a camera aimed at a target keeps its own -Y as the
    // axis of that cone.
    static bool IsSeenBy(const SceneObject& object, const SceneObject& camera);

    float fovY = 0.7853981f; // whole vertical angle of view, radians (pi/4)
    float aspect;
    float near = 0.5f; // clip planes, world units
    float far = 1000.0f;
    Color4 clearColor{0, 0, 0, 1};
    int32_t useTarget = 0;
    SceneObject* target = nullptr;
    std::string targetName; // empty: none
    int32_t viewportWidth;
    int32_t viewportHeight;
    Matrix44 view = Matrix44::Identity();
    // The scene's updateCount when UpdateVisibility last ran for this camera.
    uint32_t visibilityUpdate = 0;
};
