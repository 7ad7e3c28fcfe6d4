// levelgen: writes the lakeside level as scene data - the scene "GamePlay", its templates, models,
// animation clips and interface icons, and the weapon grid's icons. Same output on every run.
//
//   tools/levelgen/build.sh      # rebuilds everything it owns under assets/

#include <cstdio>
#include <exception>
#include <string>

#include "levelgen.h"

namespace lg {
void WriteIcons(const std::string& dir);
void WriteWeaponIcons(const std::string& dir, const std::string& font_path);
}  // namespace lg

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: levelgen ASSETS_DIR\n");
        return 2;
    }
    const std::string assets = argv[1];
    try {
        for (const auto& [name, doc] : lg::Models())
            lg::write_json(assets + "/models/" + name + ".json", doc);
        for (const auto& [name, doc] : lg::Templates())
            lg::write_json(assets + "/templates/" + name + ".json", doc);
        for (const auto& [name, doc] : lg::Anims()) lg::write_json(assets + "/anims/" + name + ".json", doc);
        lg::WriteIcons(assets + "/sprites/level");
        lg::WriteWeaponIcons(assets + "/sprites/weapons", assets + "/fonts/DejaVuSans-Bold.ttf");
        lg::write_json(assets + "/templates/ui/settings.json", lg::SettingsTemplate());
        lg::write_json(assets + "/scenes/GamePlay.json", lg::Scene());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "levelgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
