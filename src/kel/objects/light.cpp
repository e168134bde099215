/*
 * Holds a light's settings and turns them into fixed-function GL state. Codes it knows fill its
 * own fields and other codes go on to SceneObject; one message enters the light in its scene's
 * list. Those fields are only stored, so a change reaches GL when Setup next runs, which also
 * reads the world matrix.
 */
#include "kel/objects/light.h"

#include "kel/scene/scene.h"

#include <GL/gl.h>

Light::Light() = default;

uint16_t Light::GetType() const
{
    return kObjectTypeLight;
}

void Light::SetInt(int32_t code, uint32_t value)
{
    switch (code) {
    case kLightKind:
        kind = static_cast<int32_t>(value);
        break;
    case kLightDiffuse:
        diffuse = UnpackColor(value);
        break;
    case kLightSpecular:
        specular = UnpackColor(value);
        break;
    default:
        SceneObject::SetInt(code, value);
        break;
    }
}

void Light::SetFloat(int32_t code, float value)
{
    switch (code) {
    case kLightSpotExponent:
        spotExponent = value;
        break;
    case kLightSpotCutoff:
        spotCutoff = value;
        break;
    case kLightConstantAttenuation:
        constantAttenuation = value;
        break;
    case kLightLinearAttenuation:
        linearAttenuation = value;
        break;
    case kLightQuadraticAttenuation:
        quadraticAttenuation = value;
        break;
    default:
        SceneObject::SetFloat(code, value);
        break;
    }
}

int32_t Light::GetInt(int32_t code) const
{
    return code == kLightKind ? kind : SceneObject::GetInt(code);
}

bool Light::HandleMessage(int16_t code, MessageArgs args)
{
    // Answered without the base class, and with true even when there is no scene to register in.
    if (code == kMsgRegisterLight) {
        if (scene != nullptr) {
            scene->RegisterLight(this);
        }
        return true;
    }
    return SceneObject::HandleMessage(code, args);
}

void Light::Setup(int number) const
{
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + number);
    glEnable(id);
    if (kind != kLightDirectional) {
        glLightf(id, GL_CONSTANT_ATTENUATION, constantAttenuation);
        glLightf(id, GL_LINEAR_ATTENUATION, linearAttenuation);
        glLightf(id, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);
        glLightf(id, GL_SPOT_EXPONENT, spotExponent);
        if (kind == kLightSpot) {
            glLightf(id, GL_SPOT_CUTOFF, spotCutoff);
            Float3 direction{0, -1, 0};
            direction.TransformDirection(world);
            glLightfv(id, GL_SPOT_DIRECTION, &direction.x);
        } else {
            // GL keeps state per light number, so a cutoff left there by an earlier spot light has
            // to be reset.
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
    }
    const GLfloat black[4] = {0, 0, 0, 0};
    glLightfv(id, GL_AMBIENT, black);
    glLightfv(id, GL_DIFFUSE, &diffuse.r);
    glLightfv(id, GL_SPECULAR, &specular.r);
    if (kind != kLightDirectional) {
        const Float3 at = GetTranslation(world);
        // GL applies the current modelview matrix during this call, so world coordinates go in; w
        // = 1 marks a position.
        const GLfloat position4[4] = {at.x, at.y, at.z, 1.0f};
        glLightfv(id, GL_POSITION, position4);
    } else {
        // With w = 0 GL expects the direction toward the light, hence +Y, opposite to where it
        // shines: an identity world matrix gives (0, 1, 0, 0).
        Float3 toward{0, 1, 0};
        toward.TransformDirection(world);
        const GLfloat direction4[4] = {toward.x, toward.y, toward.z, 0.0f};
        glLightfv(id, GL_POSITION, direction4);
    }
}
