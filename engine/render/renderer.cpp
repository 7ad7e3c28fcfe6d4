/*
 * Keeps track of the active renderer and runs the steps of a frame shared by renderers: gather the
 * draw list, draw, then write the requested screenshots. A renderer that does not read the list
 * only marks it as pending, and draw_list() builds it when somebody asks.
 */
#include "engine/render/renderer.h"

#include "engine/automation/script.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/renderworld.h"

namespace engine {

namespace {
Renderer* g_active = nullptr;

Status screenshot_command(const ScriptCommand& c) {
    Renderer* r = Renderer::active();
    if (!r) return Status::fail("screenshot: there is no renderer");
    return r->request_screenshot(c.args.at(0)).prefixed("screenshot " + c.args.at(0) + ": ");
}
}  // namespace

Renderer::Renderer() : previous_(g_active) {
    g_active = this;
    install_render_script_commands();
}

Renderer::~Renderer() {
    if (g_active == this) g_active = previous_;
}

Renderer* Renderer::active() {
    return g_active;
}

void Renderer::build_list() const {
    if (RenderWorld* w = RenderWorld::current())
        w->build_draw_list(list_);
    else
        list_.clear();
    // A list built late carries the number of the frame that was rendered, not of the frame in
    // which it was asked for.
    if (list_pending_) list_.frame = pending_frame_;
    list_pending_ = false;
}

const DrawList& Renderer::draw_list() const {
    if (list_pending_) build_list();
    return list_;
}

void Renderer::render() {
    if (reads_draw_list()) {
        build_list();
    } else {
        list_pending_ = true;
        pending_frame_ = Time::frame_count();
    }
    draw(list_);
    // The queue is emptied before writing, so a file that fails is logged once and not tried again
    // next frame.
    auto pending = std::move(pending_screenshots_);
    pending_screenshots_.clear();
    for (const auto& file : pending) {
        Status s = write_screenshot(file);
        if (!s) Log::error("screenshot " + file.string() + ": " + s.message());
    }
}

Status Renderer::request_screenshot(const std::filesystem::path& file) {
    if (!can_draw()) return Status::fail("this renderer draws nothing, so there is no picture to write");
    pending_screenshots_.push_back(file);
    return Status::ok();
}

void install_render_script_commands() {
    ScriptCommands::set("screenshot", screenshot_command);
}

}  // namespace engine
