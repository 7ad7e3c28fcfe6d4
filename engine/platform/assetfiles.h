#pragma once
// The game's files: every asset (scenes, templates, models, clips, sounds, images, fonts, settings,
// the demo script) is read through here, never from a path on disk. The assets come from one
// source, a folder or a zip archive (nightshore.pak), mounted read-only; the same calls work on a
// phone, where the package is not a folder the program can walk.
//
//   std::string bytes;
//   if (Status s = AssetFiles::read("settings/links.json", &bytes); !s) return s;   // whole file
//   for (const std::string& name : AssetFiles::list("scenes", ".json")) ...          // a folder
//
// Asset names are relative, '/'-separated paths under the source's top ("sounds/shot.wav"). Every
// name is checked in one place, check_name, before it reaches the file system.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/status.h"
#include "engine/platform/mappedfile.h"

namespace engine {

class AssetFiles {
public:
    // Makes `source` (a folder or an archive) the only place assets come from; when it cannot be
    // opened there is no source at all (every read fails), never a default one.
    static Status mount(const std::filesystem::path& source);
    // The source in use; the default one is mounted on first use.
    static const std::filesystem::path& source();
    // True when the source is an archive rather than a folder.
    static bool archive();
    // Where this executable's assets are, in this order: the NS_ASSETS variable (a folder or an
    // archive); the source tree's assets/ when the executable runs in the folder it was built in;
    // nightshore.pak beside the executable; <prefix>/share/nightshore/nightshore.pak for an
    // executable in <prefix>/bin. Fails, saying where it looked, when none is there.
    static Result<std::filesystem::path> find_default();

    // A valid asset name: not empty, relative, '/'-separated, no empty, "." or ".." parts, no '\'.
    static Status check_name(std::string_view name);
    // The whole file. Fails with "assets/NAME: cannot be read" (or why the name is refused).
    static Status read(std::string_view name, std::string* bytes);
    static bool exists(std::string_view name);
    // Every file below `folder` (recursively), as sorted asset names; only those ending in
    // `extension` when one is given.
    static std::vector<std::string> list(std::string_view folder, std::string_view extension = {});
    // A large file of which little is used (a font): mapped when the source is a folder, read in
    // whole from an archive. Null, with the reason, when it cannot be read or is empty.
    static Result<std::unique_ptr<MappedFile>> map(std::string_view name);
    // An asset's name as messages show it: "assets/scenes/Menu.json".
    static std::string label(std::string_view name);
};

}  // namespace engine
