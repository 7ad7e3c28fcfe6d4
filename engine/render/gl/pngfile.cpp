// The one place the image writer's implementation is compiled in.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "engine/render/gl/pngfile.h"

#include <stb_image_write.h>

namespace engine {

Status write_png(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba) {
    // The sign tests come first, so the casts to size_t see positive numbers. A buffer longer than
    // the picture needs is accepted and its tail is ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return Status::fail("no picture to write");
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        rgb[i * 3] = rgba[i * 4];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    // The last argument is the row stride in bytes: three per pixel, no padding. stb returns 0 on
    // failure.
    if (!stbi_write_png(file.string().c_str(), width, height, 3, rgb.data(), width * 3))
        return Status::fail("cannot write " + file.string());
    return Status::ok();
}

}  // namespace engine
