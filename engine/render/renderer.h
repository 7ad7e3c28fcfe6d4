#pragma once
// Renderers: the last engine system of a frame. Each frame a renderer takes the frame's draw list
// from the render world and draws it; the null renderer draws nothing, the desktop build's renderer
// draws with OpenGL. The renderer made last is the active one (the one scripts' "screenshot FILE"
// and --screenshot use); making one installs the "screenshot" script command.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/status.h"
#include "engine/render/drawlist.h"

namespace engine {

class Renderer : public System {
public:
    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The active renderer, or null.
    static Renderer* active();

    // Builds the frame's draw list from the render world (an empty list without one; later, when this
    // renderer does not read it), draws it, then writes the screenshots asked for during the frame.
    void render() final;
    // The draw list of the last frame rendered. A renderer that does not look at it (the null renderer)
    // has it built when it is first asked for, from the render world as it is then.
    const DrawList& draw_list() const;

    // Whether this renderer puts pixels anywhere (and so can take screenshots).
    virtual bool can_draw() const = 0;
    // Writes the last frame drawn as a PNG.
    virtual Status write_screenshot(const std::filesystem::path& file) = 0;
    // Asks for a PNG of this frame, written once it is drawn (a failure then is logged). Fails at
    // once when this renderer cannot draw.
    Status request_screenshot(const std::filesystem::path& file);
    // Builds, a few each frame from the next on, the programs the scene `scene` (a name under
    // scenes/) may draw with, and draws each once unseen, so that its frames do not wait for a
    // driver's compilation. For frames in which a slower frame does not show: a splash or loading
    // screen. Nothing for a renderer that compiles nothing.
    virtual void prepare_programs(std::string_view /*scene*/) {}

protected:
    virtual void draw(const DrawList& list) = 0;
    // Whether draw() reads the list; when it does not, the list is built only for those who ask.
    virtual bool reads_draw_list() const { return true; }

private:
    void build_list() const;

    mutable DrawList list_;
    mutable bool list_pending_ = false;  // the last frame's list is still to be built
    int64_t pending_frame_ = 0;
    std::vector<std::filesystem::path> pending_screenshots_;
    Renderer* previous_ = nullptr;
};

// Registers the "screenshot FILE" script command with the active renderer (done by every renderer's
// constructor; harmless to repeat).
void install_render_script_commands();

}  // namespace engine
