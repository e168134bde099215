/*
 * Turns the coverage bitmap from RasteriseText into a flat mesh. Coverage is cut to set or empty
 * pixels, then a scan in reading order covers the set ones with rectangles, each added as a quad
 * with its own four vertices. Marking taken pixels in the bitmap keeps two rectangles from
 * overlapping. The mesh is expected to come in empty, and it is left untouched when rasterising
 * fails.
 */
#include "text_mesh.h"

#include "text_raster.h"

#include <cstddef>
#include <vector>

bool MakeTextMesh(const std::string& fontPath, const std::string& text, int pixels, double cell, ObjMesh* mesh,
                  std::string* error)
{
    TextCoverage raster;
    if (!RasteriseText(fontPath, text, pixels, &raster, error)) {
        return false;
    }
    const int width = raster.width, rows = raster.rows;
    // 1: a set pixel (coverage of half or more), 2: one a rectangle took.
    std::vector<uint8_t> bitmap(raster.coverage.size());
    for (size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = raster.coverage[i] >= 128 ? 1 : 0;

    // Greedy rectangles: a run of set pixels in a row, grown down while the
    // rows below hold the same run.
    const double left = -width * cell / 2, top = -rows * cell / 2;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width;) {
            if (bitmap[static_cast<size_t>(y * width + x)] != 1) { // empty, or in a rectangle already
                ++x;
                continue;
            }
            int end = x;
            while (end < width && bitmap[static_cast<size_t>(y * width + end)] == 1) ++end;
            int bottom = y + 1;
            const auto fullRun = [&](int row) {
                for (int c = x; c < end; ++c) {
                    if (bitmap[static_cast<size_t>(row * width + c)] != 1) return false;
                }
                // The run must also end at the same columns. Below 0110, a row 1110 stops the
                // rectangle and is left whole for a later one.
                return (x == 0 || bitmap[static_cast<size_t>(row * width + x - 1)] != 1) &&
                       (end == width || bitmap[static_cast<size_t>(row * width + end)] != 1);
            };
            while (bottom < rows && fullRun(bottom)) ++bottom;
            for (int row = y; row < bottom; ++row) {
                for (int c = x; c < end; ++c) bitmap[static_cast<size_t>(row * width + c)] = 2;
            }
            // With width 4 and cell 0.5, `left` is -1, and a run over pixels 1 and 2 spans -0.5 to
            // 0.5.
            const double x0 = left + x * cell, x1 = left + end * cell;
            const double z0 = top + y * cell, z1 = top + bottom * cell;
            const uint32_t a = mesh->AddVertex({x0, 0, z0});
            const uint32_t b = mesh->AddVertex({x0, 0, z1});
            const uint32_t c = mesh->AddVertex({x1, 0, z1});
            const uint32_t d = mesh->AddVertex({x1, 0, z0});
            // Same corner order as a, b, c, d, because AddQuad uses each vertex index as the
            // texture index too. The texture spans the whole text, not each rectangle.
            for (const Vec3& v : {Vec3{x0, 0, z0}, Vec3{x0, 0, z1}, Vec3{x1, 0, z1}, Vec3{x1, 0, z0}}) {
                mesh->AddTexCoord((v.x - left) / (width * cell), (v.z - top) / (rows * cell));
            }
            mesh->AddQuad(a, b, c, d); // seen from +y: counter-clockwise
            x = end;
        }
    }
    // Reached by text without visible pixels, such as an empty string.
    if (mesh->corners.empty()) {
        *error = "the text draws no pixel";
        return false;
    }
    return true;
}
