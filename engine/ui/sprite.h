#pragma once
// An image file under assets/ ("sprites/knob.png"), as images and raw images show it. Loading
// reads only the image's size; the pixels are read on first use (the desktop build's renderer).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

class Sprite {
public:
    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }
    int width() const { return width_; }  // pixels
    int height() const { return height_; }

    // RGBA, 8 bits a channel, rows from the top; empty if the file can no longer be read.
    const std::vector<uint8_t>& pixels() const;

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
    static std::unique_ptr<Sprite> load(const std::filesystem::path& file, const std::string& name,
                                        std::string* error);
};

}  // namespace engine
