#pragma once
// An image file of the package ("sprites/knob.png"), as images and raw images show it. Loading
// reads only the image's size; the pixels are read on first use (the desktop build's renderer).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/status.h"

namespace engine {

class Sprite {
public:
    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }  // the asset's file in the package
    int width() const { return width_; }                         // pixels
    int height() const { return height_; }

    // RGBA, 8 bits a channel, rows from the top; empty if the file can no longer be read.
    const std::vector<uint8_t>& pixels() const;

    // An image from encoded bytes (PNG and the other formats the decoder knows), decoded at once;
    // null, with the reason, when they are no image. For pictures that are not assets (screenshots).
    static Result<std::unique_ptr<Sprite>> decode(std::string name, const std::string& bytes);

private:
    friend struct AssetLoader<Sprite>;
    std::string name_;
    std::filesystem::path file_;
    int width_ = 0;
    int height_ = 0;
    mutable std::once_flag pixels_once_;
    mutable std::vector<uint8_t> pixels_;
};

template <>
struct AssetLoader<Sprite> {
    static constexpr bool kSceneScoped = true;
    static Result<std::unique_ptr<Sprite>> load(const std::filesystem::path& file, const std::string& name);
};

}  // namespace engine
