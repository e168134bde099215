// The texture table and its operations; see texture_table.h.
#include "kel/materials/texture_table.h"

#include "kel/materials/texture_binding.h"
#include "kel/materials/texture_file.h"
#include "kel/materials/texture_loader.h"
#include "kel/named_table.h"

#include <memory>

namespace {

// Keeps the program's textures in one table and finds, creates, loads, counts and rebuilds them by
// index. A name not yet known goes from FindOrLoadTexture through the file check to CreateTexture,
// which builds the class for the file's kind, and then to that texture's Load. User counts decide
// when GL objects are released, while the entry itself stays. A separate atomic flag tells other
// threads whether mirrors need attention.
Texture theNullTexture;

// Kind 0 and unknown kinds both give the plain base class, so the result is never null.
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
    // Built on the first call; the language makes that initialization happen once even if threads
    // race to it.
    static TextureTable table;
    return table;
}

int32_t FindTexture(const char* name)
{
    return FindNamed(GetTextureTable(), NameOrEmpty(name));
}

int32_t CreateTexture(const char* name, int32_t kind)
{
    const char* wanted = NameOrEmpty(name);
    // A texture whose entry is taken over may be bound right now on the
    // drawing thread: it is retired, and its GL objects stay.
    return CreateNamed(
        GetTextureTable(), wanted, SameName::Keep,
        [&] {
            std::unique_ptr<Texture> texture = MakeTexture(kind);
            texture->name = wanted;
            // The new object is asked, not the argument. The flag goes up before the texture is
            // handed over, so before the mirror can enter the table; only ResetTextures lowers it.
            if (texture->Kind() == texture_file::kKindMirror) {
                mirrorsExist.store(true, std::memory_order_release);
            }
            return texture;
        },
        "texture", "textures");
}

int32_t FindOrLoadTexture(const char* name)
{
    const char* wanted = NameOrEmpty(name);
    if (const int32_t found = FindTexture(wanted); found >= 0) {
        return found;
    }
    // Fetched and checked once: the kind picks the class, which loads the rest.
    const TextureFileResource file(wanted);
    // The lookup above found no such name, so this makes a new texture of the file's own kind, and
    // the Load below suits its layout.
    const int32_t index = CreateTexture(wanted, static_cast<int32_t>(file.Layout().kind));
    GetTexture(index).Load(file);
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
    // The zero test keeps surplus drops from running the count below zero or releasing twice.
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
    // This pass finishes before any Reload starts, so no texture reloads while another still holds
    // names of the old context.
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
    // Pairs with the release stores in CreateTexture and ResetTextures.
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
        // Owner and camera are tested separately, since the object may be either or both. Only
        // addresses are compared; the object is not read.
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
    // The binding is cleared while the textures still exist. The flag and the shared update mark
    // then return to their starting values.
    ClearTextureBinding();
    GetTextureTable().Reset();
    mirrorsExist.store(false, std::memory_order_release);
    CubeMapTexture::lastSharedUpdate = -1;
}
