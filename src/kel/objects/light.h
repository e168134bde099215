// Light (type 1): one fixed-function GL light, offered to the lit objects
// that it affects most.
//
// A light registers with its scene on message 5. Whenever it has moved (was
// dirty in a tick) the scene re-ranks it on every object (RelightFor, through
// Scene::RelightObjects); an object that is dirty and lit rebuilds its whole
// list (RelightAll). A point or spot
// light sits at its own origin; spot and directional lights shine along
// their local -Y axis. It draws nothing itself.
#pragma once

#include "kel/kel_vocabulary.h"
#include "kel/objects/scene_object.h"

class Light : public SceneObject {
public:
    Light();

    uint16_t GetType() const override;
    void SetInt(int32_t code, uint32_t value) override;
    void SetFloat(int32_t code, float value) override;
    int32_t GetInt(int32_t code) const override;
    bool HandleMessage(int16_t code, MessageArgs args) override;

    // The GL state of light GL_LIGHT0 + number; the modelview matrix holds
    // the drawing camera's view.
    void Setup(int number) const;

    int32_t kind = kLightDirectional;
    float spotExponent = 0;
    float spotCutoff = 180.0f; // half-angle of the cone in degrees, as GL takes it; 180: no cone
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0;
    float quadraticAttenuation = 0;
    Color4 diffuse{1, 1, 1, 1};
    Color4 specular{1, 1, 1, 1};
};
