// Texture and its kinds: named, shared GL texture objects of the texture
// table (texture_table.h), told apart by Kind(), which gives the numbers
// that texture files store (texture_file::Kind):
//   0  Texture          no image; every operation does nothing (the table's
//                       stand-in for indices outside it)
//   1  ImageTexture     one 2-D image, stored in the texture file or decoded
//                       from the JPEG or PNG resource it names
//   2  AnimatedTexture  2-D frames; Bind picks the frame from the scene's
//                       local time, rate and loop mode
//   3  CubeMapTexture   a reflection map: six stored faces, or rendered each
//                       clock value from the object that wears it
//   4  MirrorTexture    the picture of a flat mirror, rendered from the
//                       viewer's camera reflected in the mirror's plane
//
// Lifecycle: a texture is made by CreateTexture, filled by Load (which
// releases what it had first, so loading again leaks nothing) and gains
// users through materials. Release deletes its GL objects; the entry stays,
// and Reload fills it again from its file. Kinds 3 and 4 without stored
// pixels get their pictures from the scene, which renders itself into them
// before it draws (scene/rendered_textures.h: those renders draw the scene).
//
// Texture files are outside input: Load checks the whole file
// (CheckTextureFile) before it reads it, and a fault ends the program
// through FatalError naming the file and the fault; so does an image
// resource that is missing or does not decode.
//
// Threads: created and loaded by the thread that runs the scripts (with the
// loader's GL context during threaded loading, which shares texture objects
// with the main one); Bind, Unbind and the renders by the drawing thread.
#pragma once

#include "kel/materials/texture_binding.h"
#include "kel/materials/texture_file.h"
#include "kel/math/matrix44.h"

#include <GL/gl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class SceneObject;
class TextureFileResource;

class Texture {
public:
    Texture() = default;
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    virtual int16_t Kind() const { return 0; }
    virtual void Bind(const RenderState&) {}
    // Uploads what the checked texture file holds (texture_loader.cpp).
    virtual void Load(const TextureFileResource&) {}
    // Fetches its file again and loads it.
    virtual void Reload() {}
    // Deletes the GL objects, if any.
    virtual void Release() {}
    virtual void Unbind() {}

    // The GL objects are gone with the context that held them: nothing is
    // deleted, the next Load or Update makes new ones.
    void ForgetGLObjects() { created = false; }

    std::string name = "__empty__";
    int32_t userCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    GLenum pixelFormat = GL_RGB;
    GLenum internalFormat = GL_RGB;
    bool mipmap = false;
    GLuint glName = 0;
    bool created = false;

protected:
    // The shared upload of kinds 1 to 3: rescaled to powers of two (rounded
    // up) unless compressed, mipmaps by the driver when asked; see
    // texture_upload.cpp.
    void UploadImage(GLenum parameterTarget, GLenum imageTarget, const uint8_t* data, uint32_t byteCount);
    // Width, height, formats and mipmap flag from a checked file.
    void TakeHeader(const TextureFileLayout& layout);
    // Load of the texture file of its own name, for the kinds read from one.
    void LoadOwnFile();
    // The release of kinds 1 and 4: the GL texture deleted if it still is one.
    void ReleaseSingleTexture();
};

class ImageTexture : public Texture {
public:
    int16_t Kind() const override { return 1; }
    void Bind(const RenderState& render) override;
    void Load(const TextureFileResource& file) override;
    void Reload() override { LoadOwnFile(); }
    void Release() override;
};

class AnimatedTexture : public Texture {
public:
    int16_t Kind() const override { return 2; }
    // Binds the frame of the render's local time.
    void Bind(const RenderState& render) override;
    void Load(const TextureFileResource& file) override;
    void Reload() override { LoadOwnFile(); }
    void Release() override;

    // The frame shown at `localTime` (clock ticks): rate x time / 5,
    // truncated, then held, run back and forth or wrapped past the end by
    // the loop mode, never below 0.
    int32_t FrameAt(int32_t localTime) const;

    int32_t frameCount = 0;
    int32_t rate = 0;
    int32_t loopMode = 0;
    // One GL name per frame; `created` covers them all.
    std::vector<GLuint> frameNames;
};

class CubeMapTexture : public Texture {
public:
    int16_t Kind() const override { return 3; }
    // Reflection mapping, the texture matrix turning eye-space reflections
    // back into world directions.
    void Bind(const RenderState& render) override;
    void Load(const TextureFileResource& file) override;
    void Reload() override { LoadOwnFile(); }
    void Release() override;
    void Unbind() override;

    // The scene time of the last dynamic render, shared by all cube maps so
    // that at most one renders per clock value (the first in table order
    // whose object is seen; a cube map with stored faces takes no part); -1
    // at start. Drawing thread.
    static int32_t lastSharedUpdate;

    bool hasFileData = false;
    // Kept from the file; renders are not limited by it.
    uint16_t updateInterval = 0;
    float nearDistance = 0;
    float farDistance = 0;
};

class MirrorTexture : public Texture {
public:
    int16_t Kind() const override { return 4; }
    void Bind(const RenderState& render) override;
    void Release() override;

    // The mesh object that shows the mirror; set when the flat mirror mesh
    // attaches, cleared when that object leaves its scene. Atomic: the
    // drawing thread reads it while the loader may be attaching.
    std::atomic<SceneObject*> owner{nullptr};
    int32_t lastUpdate = -1;
    // The camera (type 2) the mirror is rendered from: made on first use in
    // the owner's scene, cleared when it leaves the scene.
    SceneObject* mirrorCamera = nullptr;
    // Where each corner of the owner's mesh (3 x face + corner) samples the
    // picture, as the last render placed them; empty before the first. Kept
    // here, not in the mesh, because objects that share one flat mirror mesh
    // each have a mirror of their own. Drawing thread only.
    std::vector<std::array<float, 2>> cornerCoords;
};
