#pragma once
// The GPU copies of images: a white texture for untextured surfaces, material textures by asset
// name (repeating, mipmapped, rows flipped so that v runs up the picture), and interface sprites
// (clamped, rows as in the file so that v runs down the screen). Made on first use.

#include <map>
#include <set>
#include <string>

namespace engine {

class Sprite;

class GlTextureCache {
public:
    // Interface images the assets let go of lose their textures.
    GlTextureCache();
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    unsigned white();
    // A material's texture; the white one, with one log line, when the asset cannot be read.
    unsigned material_texture(const std::string& name);
    // An interface image's texture; the white one when the file can no longer be read.
    unsigned sprite_texture(const Sprite& sprite);
    // A one-channel texture (glyph atlases) of w x h bytes, made or replaced under `key`.
    unsigned alpha_texture(const void* key, int width, int height, const unsigned char* pixels);
    void drop_alpha_texture(const void* key);
    size_t size() const { return by_name_.size() + by_sprite_.size() + alpha_.size(); }
    void release();

private:
    unsigned upload(const Sprite& sprite, bool world);
    unsigned white_ = 0;
    int release_listener_ = 0;
    std::map<std::string, unsigned> by_name_;
    std::map<const Sprite*, unsigned> by_sprite_;
    std::map<const void*, unsigned> alpha_;
};

}  // namespace engine
