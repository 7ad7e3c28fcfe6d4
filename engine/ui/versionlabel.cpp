/*
 * Copies the line from BuildInfo into the object's Text on waking; without a Text nothing happens.
 */
#include "engine/ui/versionlabel.h"

#include "engine/core/registry.h"
#include "engine/platform/buildinfo.h"
#include "engine/ui/text.h"

namespace engine {

void VersionLabel::awake() {
    if (Text* t = get_component<Text>()) t->load_text(BuildInfo::line());
}

NS_REGISTER_AS(engine::VersionLabel, "VersionLabel") {}

}  // namespace engine
