/*
 * Answers every screenshot request with a failed status that names the file.
 */
#include "engine/render/nullrenderer.h"

namespace engine {

Status NullRenderer::write_screenshot(const std::filesystem::path& file) {
    return Status::fail(file.string() + ": the null renderer draws nothing, so there is no picture to write");
}

}  // namespace engine
