// The image size caps; see image_limits.h.
#include "image/image_limits.h"

#include <atomic>

namespace {

std::atomic<int64_t> pixelBudget{kDefaultImagePixelBudget};

} // namespace

int64_t ImagePixelBudget()
{
    return pixelBudget.load(std::memory_order_relaxed);
}

void SetImagePixelBudget(int64_t pixels)
{
    pixelBudget.store(pixels, std::memory_order_relaxed);
}

// The sides are checked before the product is formed, which therefore stays within 16384 x 16384 =
// 268435456 and cannot overflow 64 bits.
bool ImageSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= ImagePixelBudget();
}
