#pragma once
// The renderer of headless runs and tests: it draws nothing, but gives each frame's draw list
// (Renderer::draw_list(), built when asked for) so tests can check what would be drawn. It cannot
// take screenshots.

#include "engine/render/renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    bool can_draw() const override { return false; }
    Status write_screenshot(const std::filesystem::path& file) override;
    // Frames rendered so far.
    int64_t frames() const { return frames_; }

protected:
    void draw(const DrawList&) override { ++frames_; }
    bool reads_draw_list() const override { return false; }

private:
    int64_t frames_ = 0;
};

}  // namespace engine
