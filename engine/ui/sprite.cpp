// The one place the image decoder's implementation is compiled in.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include "engine/ui/sprite.h"

#include <stb_image.h>

#include "engine/core/log.h"

namespace engine {

namespace {
// Shortens the path in messages to one below the folder that holds the assets root; a path that
// fails or would start with '..' is given whole.
std::string label(const std::filesystem::path& file) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, Assets::root().parent_path(), ec);
    if (ec || rel.empty() || rel.native().rfind("..", 0) == 0) return file.string();
    return rel.string();
}
}  // namespace

std::unique_ptr<Sprite> AssetLoader<Sprite>::load(const std::filesystem::path& file, const std::string& name,
                                                  std::string* error) {
    int w = 0, h = 0, channels = 0;
    if (!std::filesystem::is_regular_file(file)) {
        if (error) *error = label(file) + ": cannot be read";
        return nullptr;
    }
    // Only the header is read, so an image with damaged pixel data can pass here and fail later in
    // pixels().
    if (!stbi_info(file.string().c_str(), &w, &h, &channels) || w <= 0 || h <= 0) {
        const char* why = stbi_failure_reason();
        if (error) *error = label(file) + ": not an image (" + (why ? why : "unknown format") + ")";
        return nullptr;
    }
    auto s = std::make_unique<Sprite>();
    s->name_ = name;
    s->file_ = file;
    s->width_ = w;
    s->height_ = h;
    return s;
}

const std::vector<uint8_t>& Sprite::pixels() const {
    // Decodes once even when several threads ask together; a failed try is not repeated, so
    // pixels_ then stays empty.
    std::call_once(pixels_once_, [this] {
        int w = 0, h = 0, channels = 0;
        stbi_uc* data = stbi_load(file_.string().c_str(), &w, &h, &channels, 4);
        // A size other than the loaded one counts as a failure, since the pixels must agree with
        // width() and height().
        if (!data || w != width_ || h != height_) {
            Log::error("sprite " + name_ + ": the image can no longer be read");
        } else {
            pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        }
        if (data) stbi_image_free(data);
    });
    return pixels_;
}

}  // namespace engine
