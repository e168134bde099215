// A texture file told readably, one field a line:
//
//   # texture file, 47 bytes
//   kind 1 image
//   size 2 x 2
//   mipmap no
//   pixel-format GL_RGB
//   internal-format GL_RGB
//   pixels 12 bytes
//
// Animated textures add `frames`, `rate` and `loop` and a line per frame;
// cube maps a line per face, or `dynamic` with `near`, `far` and
// `update-interval`; a texture that names its image gives `image "NAME"`.
//
// Comments point out what would upload wrongly: a block that holds another
// number of bytes per pixel than its pixel format takes, or an image (found
// beside the texture file) that decodes to another number of bytes per
// pixel than the file names.
#pragma once

#include "image_import.h"
#include "kel/materials/texture_file.h"

#include <cstddef>
#include <string>

// `referenced` is the decoded image the texture names, or null when it was
// not found (then `lookedFor` says where it was looked for).
std::string DumpTextureFile(const TextureFileData& texture, size_t fileSize, const ImportedImage* referenced,
                            const std::string& lookedFor);
