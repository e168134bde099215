// The image library: JPEG and PNG files to plain pixel rows and back.
//
// What it does: recognises JPEG and PNG data by its first bytes, decodes a
// whole image into an ImageData record (image_data.h) and encodes a record
// back to either format. All input and output goes through StreamHandle, so
// a source is either bytes in memory (the texture path: a resource of the
// archive) or a file.
//
// What it does not do: scale, convert or flip pixels; keep metadata; decode
// part of an image.
//
// Lifecycle of a read:
//   MImageIO* codec = OpenImageReader(bytes, 1, size);   // null: not an image
//   if (codec && codec->Reset(0) && codec->Read() > 0) {
//       ImageData* image = codec->GetImage();           // width, height,
//       ...                                             // format.bytesPerPixel, pixels
//   }
//   ReleaseImageIO(codec);                               // frees the pixels too
//
// Readers deliver 3 bytes per pixel (R, G, B) for JPEG and for PNG files
// without alpha, 4 (R, G, B, A) for PNG files with an alpha channel or tRNS.
// Images over the size caps of image_limits.h fail to decode. Failures are
// results (null, 0); nothing is printed and nothing ends the program.
//
// Threads: the formats are static and constant; one codec is used by one
// thread at a time.
#pragma once

#include "image/image_data.h"
#include "image/image_format.h"
#include "image/image_io.h"
#include "image/image_limits.h"
#include "image/jpeg_image_io.h"
#include "image/png_image_io.h"
