// The one place the image decoder's implementation is compiled in.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include "engine/ui/sprite.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/jsonfile.h"
#include "engine/core/log.h"
#include "engine/platform/assetfiles.h"

namespace engine {

namespace {
const stbi_uc* bytes_of(const std::string& s) {
    return reinterpret_cast<const stbi_uc*>(s.data());
}
// The decoder takes its length as an int; the cap keeps a huge size from turning negative.
int length_of(const std::string& s) {
    return static_cast<int>(std::min<size_t>(s.size(), static_cast<size_t>(INT32_MAX)));
}
}  // namespace

// Reads the file's bytes but decodes no pixels: the size comes from the image's header. The path
// is kept so that pixels() can read the file again later.
Result<std::unique_ptr<Sprite>> AssetLoader<Sprite>::load(const std::filesystem::path& file,
                                                          const std::string& name) {
    int w = 0, h = 0, channels = 0;
    std::string bytes;
    if (Status s = AssetFiles::read(file.generic_string(), &bytes); !s) return s;
    if (!stbi_info_from_memory(bytes_of(bytes), length_of(bytes), &w, &h, &channels) || w <= 0 || h <= 0) {
        const char* why = stbi_failure_reason();
        return Status::fail(asset_label(file) + ": not an image (" + (why ? why : "unknown format") + ")");
    }
    auto s = std::make_unique<Sprite>();
    s->name_ = name;
    s->file_ = file;
    s->width_ = w;
    s->height_ = h;
    return s;
}

const std::vector<uint8_t>& Sprite::pixels() const {
    // Concurrent first callers wait here for one decode. A failed one counts as done too: the
    // result stays empty and is not tried again.
    std::call_once(pixels_once_, [this] {
        int w = 0, h = 0, channels = 0;
        std::string bytes;
        stbi_uc* data = nullptr;
        if (AssetFiles::read(file_.generic_string(), &bytes))
            data = stbi_load_from_memory(bytes_of(bytes), length_of(bytes), &w, &h, &channels, 4);
        // width() and height() have already been handed out, so an image whose size has changed
        // since loading is refused rather than returned with a mismatched buffer.
        if (!data || w != width_ || h != height_) {
            Log::error("sprite " + name_ + ": the image can no longer be read");
        } else {
            // Four bytes a pixel, as the decoder was asked for four channels: 100 x 50 gives 20000
            // bytes.
            pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        }
        if (data) stbi_image_free(data);
    });
    return pixels_;
}

Result<std::unique_ptr<Sprite>> Sprite::decode(std::string name, const std::string& bytes) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes_of(bytes), length_of(bytes), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        return Status::fail(name + ": not an image (" + (why ? why : "unknown format") + ")");
    }
    auto s = std::make_unique<Sprite>();
    s->name_ = std::move(name);
    s->width_ = w;
    s->height_ = h;
    // Uses up the flag, so that pixels() returns this buffer instead of trying to read file_,
    // which is empty here.
    std::call_once(s->pixels_once_, [&] {
        s->pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    });
    stbi_image_free(data);
    return s;
}

}  // namespace engine
