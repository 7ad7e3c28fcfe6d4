/*
 * Hands out GL texture ids, making each on its first request and remembering it in one of three
 * maps: by asset name, by sprite address or by a caller's key. Images go through upload(), which
 * falls back to the shared white texture when the pixel data does not match the image's size, so
 * one id can stand in several entries. Code that deletes textures has to allow for that sharing.
 * release() empties everything, and later requests build the textures again.
 */
#include "engine/render/gl/gltexturecache.h"

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/ui/sprite.h"

namespace engine {

GlTextureCache::GlTextureCache() {
    // The map is keyed by address, so an entry left behind could give its texture to a later
    // sprite at the same address. The white texture is spared because other entries may hold it.
    release_listener_ = Assets::on_release<Sprite>([this](const Sprite& sprite) {
        auto it = by_sprite_.find(&sprite);
        if (it == by_sprite_.end()) return;
        if (it->second && it->second != white_) glDeleteTextures(1, &it->second);
        by_sprite_.erase(it);
    });
}

// The listener captures this, so it must not outlive the cache. Textures are freed by release(),
// not here.
GlTextureCache::~GlTextureCache() {
    Assets::remove_release_listener<Sprite>(release_listener_);
}

unsigned GlTextureCache::white() {
    if (white_) return white_;
    const unsigned char pixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return white_;
}

unsigned GlTextureCache::upload(const Sprite& sprite, bool world) {
    const auto& pixels = sprite.pixels();
    const int w = sprite.width(), h = sprite.height();
    // Four bytes a pixel are expected: a 2 x 3 image needs 24.
    if (pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return white();
    const unsigned char* data = pixels.data();
    std::vector<unsigned char> flipped;
    if (world) {
        // Image rows run top to bottom; texture rows run up from v = 0.
        flipped.resize(pixels.size());
        const size_t row = static_cast<size_t>(w) * 4;
        // With h = 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
        for (int y = 0; y < h; ++y)
            std::memcpy(flipped.data() + row * static_cast<size_t>(h - 1 - y),
                        data + row * static_cast<size_t>(y), row);
        data = flipped.data();
    }
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    if (world) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return id;
}

unsigned GlTextureCache::material_texture(const std::string& name) {
    auto it = by_name_.find(name);
    if (it != by_name_.end()) return it->second;
    Result<const Sprite*> found = Assets::get<Sprite>(name);
    const Sprite* sprite = found.value_or(nullptr);
    unsigned id = 0;
    if (!sprite) {
        Log::error("texture " + name + ": " + found.message() + " (drawn untextured)");
        id = white();
    } else {
        id = upload(*sprite, true);
    }
    // The white fallback is stored too, so a failed name is neither looked up nor logged again
    // until release().
    by_name_.emplace(name, id);
    return id;
}

unsigned GlTextureCache::sprite_texture(const Sprite& sprite) {
    auto it = by_sprite_.find(&sprite);
    if (it != by_sprite_.end()) return it->second;
    unsigned id = upload(sprite, false);
    by_sprite_.emplace(&sprite, id);
    return id;
}

unsigned GlTextureCache::alpha_texture(const void* key, int width, int height, const unsigned char* pixels) {
    // A new key starts at 0 and gets a texture; a known key keeps its id and only its image is
    // replaced.
    unsigned& id = alpha_[key];
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // With GL's default alignment of 4, a one-channel image 5 wide would be read as 8 bytes a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

void GlTextureCache::drop_alpha_texture(const void* key) {
    auto it = alpha_.find(key);
    if (it == alpha_.end()) return;
    if (it->second) glDeleteTextures(1, &it->second);
    alpha_.erase(it);
}

void GlTextureCache::release() {
    auto drop = [](unsigned id) {
        if (id) glDeleteTextures(1, &id);
    };
    // A set, because white_ may stand in several entries and each id is to be deleted once.
    std::set<unsigned> ids;
    for (auto& [k, id] : by_name_) ids.insert(id);
    for (auto& [k, id] : by_sprite_) ids.insert(id);
    for (auto& [k, id] : alpha_) ids.insert(id);
    ids.insert(white_);
    for (unsigned id : ids) drop(id);
    by_name_.clear();
    by_sprite_.clear();
    alpha_.clear();
    white_ = 0;
}

}  // namespace engine
