// The texture table and its operations; see texture_table.h.
#include "materials/texture_table.h"

#include "engine_shell.h"
#include "materials/texture_binding.h"
#include "materials/texture_file.h"
#include "materials/texture_loader.h"
#include "rpk.h"

#include <memory>

namespace {

Texture theNullTexture;

std::unique_ptr<Texture> MakeTexture(int32_t kind)
{
    switch (kind) {
    case texture_file::kKindImage:
        return std::make_unique<ImageTexture>();
    case texture_file::kKindAnimated:
        return std::make_unique<AnimatedTexture>();
    case texture_file::kKindCubeMap:
        return std::make_unique<CubeMapTexture>();
    case texture_file::kKindMirror:
        return std::make_unique<MirrorTexture>();
    default:
        return std::make_unique<Texture>();
    }
}

const char* NameOrEmpty(const char* name)
{
    return name != nullptr ? name : "__empty__";
}

// Set once a mirror texture exists; read by the drawing thread.
std::atomic<bool> mirrorsExist{false};

} // namespace

Texture& nullTexture = theNullTexture;

TextureTable& GetTextureTable()
{
    static TextureTable table;
    return table;
}

int32_t FindTexture(const char* name)
{
    const char* wanted = NameOrEmpty(name);
    TextureTable& table = GetTextureTable();
    const int32_t count = table.Count();
    for (int32_t i = 0; i < count; ++i) {
        if (table.At(i)->name == wanted) {
            return i;
        }
    }
    return -1;
}

int32_t CreateTexture(const char* name, int32_t kind)
{
    if (const int32_t found = FindTexture(name); found >= 0) {
        return found;
    }
    std::unique_ptr<Texture> texture = MakeTexture(kind);
    texture->name = NameOrEmpty(name);
    if (texture->Kind() == texture_file::kKindMirror) {
        mirrorsExist.store(true, std::memory_order_release);
    }
    TextureTable& table = GetTextureTable();
    const int32_t count = table.Count();
    for (int32_t i = 0; i < count; ++i) {
        if (table.At(i)->userCount == 0) {
            // The texture it replaces may be bound right now on the drawing
            // thread: it is retired, and its GL objects stay.
            table.Replace(i, std::move(texture));
            return i;
        }
    }
    const int32_t index = table.Append(std::move(texture));
    if (index < 0) {
        FatalError("Too many textures: the texture table holds " + std::to_string(TextureTable::kCapacity));
    }
    return index;
}

int32_t FindOrLoadTexture(const char* name)
{
    const char* wanted = NameOrEmpty(name);
    if (const int32_t found = FindTexture(wanted); found >= 0) {
        return found;
    }
    uint32_t size = 0;
    const auto* bytes = static_cast<const uint8_t*>(GetRes(wanted, &size));
    if (bytes == nullptr) {
        TextureFileMissing(wanted);
    }
    // The kind decides the class: the file is checked before it is trusted.
    TextureFileLayout layout;
    char fault[texture_file::kFaultSize];
    if (!CheckTextureFile(bytes, size, &layout, fault, sizeof fault)) {
        ReleaseRes(wanted);
        TextureFileFault(wanted, fault);
    }
    const int32_t index = CreateTexture(wanted, static_cast<int32_t>(layout.kind));
    GetTexture(index).Load(wanted);
    ReleaseRes(wanted);
    ForgetTextureBinding();
    return index;
}

Texture& GetTexture(int32_t index)
{
    Texture* texture = GetTextureTable().At(index);
    return texture != nullptr ? *texture : nullTexture;
}

int32_t TextureCount()
{
    return GetTextureTable().Count();
}

void AddTextureUser(int32_t index)
{
    if (Texture* texture = GetTextureTable().At(index)) {
        ++texture->userCount;
    }
}

void DropTextureUser(int32_t index)
{
    Texture* texture = GetTextureTable().At(index);
    if (texture == nullptr || texture->userCount == 0) {
        return;
    }
    if (--texture->userCount == 0) {
        texture->Release();
    }
}

void RebuildTextures()
{
    TextureTable& table = GetTextureTable();
    for (int32_t i = 0; i < table.Count(); ++i) {
        table.At(i)->ForgetGLObjects();
    }
    for (int32_t i = 0; i < table.Count(); ++i) {
        table.At(i)->Reload();
    }
    ForgetTextureBinding();
}

bool AnyMirrorTextures()
{
    return mirrorsExist.load(std::memory_order_acquire);
}

void ForgetMirrorObject(const SceneObject* object)
{
    TextureTable& table = GetTextureTable();
    for (int32_t i = 0; i < table.Count(); ++i) {
        Texture* texture = table.At(i);
        if (texture->Kind() != texture_file::kKindMirror) {
            continue;
        }
        auto* mirror = static_cast<MirrorTexture*>(texture);
        if (mirror->owner.load(std::memory_order_relaxed) == object) {
            mirror->owner.store(nullptr, std::memory_order_release);
        }
        if (mirror->mirrorCamera == object) {
            mirror->mirrorCamera = nullptr;
        }
    }
}

void ResetTextures()
{
    ClearTextureBinding();
    GetTextureTable().Reset();
    mirrorsExist.store(false, std::memory_order_release);
    CubeMapTexture::lastSharedUpdate = -1;
}
