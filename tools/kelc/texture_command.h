// `kelc texture` and the texture half of `kelc dump`.
//
//   kelc texture IMAGE -o OUT [--mipmap] [--dxt1|--dxt5]
//   kelc texture IMAGE --reference NAME -o OUT [--mipmap]
//   kelc texture --frames IMAGE... --rate R --loop hold|pingpong|wrap -o OUT [--mipmap] [--dxt1|--dxt5]
//   kelc texture --cube +X -X +Y -Y +Z -Z -o OUT [--mipmap] [--dxt1|--dxt5]
//   kelc texture --dynamic --near N --far F [--size S] [--interval TICKS] -o OUT
//
// Images are PNG or JPEG files, decoded by the engine's own readers: their
// pixels are stored in the texture file as GL_RGB (3 bytes a pixel) or
// GL_RGBA (4), or compressed to S3TC with libsquish. With --reference the
// file stores only NAME, the archive entry of the image, and the pixel
// format that IMAGE decodes to. OUT is written whole or not at all and never
// over an input. Errors go to standard error with exit status 1 and name the
// file; a wrong command line exits with status 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int TextureCommand(const std::vector<std::string>& args);

// True for files that start with the signature kelc writes into texture
// files, or whose name ends in .tex (any letter case).
bool IsTextureFileToDump(const std::string& path, const std::vector<uint8_t>& bytes);
// Prints the dump; the exit status.
int DumpTexture(const std::string& path, const std::vector<uint8_t>& bytes);
