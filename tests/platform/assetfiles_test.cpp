// The game's file layer: asset names, reading and listing from a folder and from the archive the
// build makes of the same folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/jsonfile.h"
#include "engine/core/scene.h"
#include "engine/platform/assetfiles.h"
#include "engine/ui/sprite.h"
#include "support/enginefixture.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetFiles;

// The archive test compares these two name by name and content by content, so a package built
// before the last change to the assets can fail it.
const fs::path kSourceAssets = fs::path(NS_SOURCE_DIR) / "assets";
const fs::path kPackage = fs::path(NS_BUILD_DIR) / "nightshore.pak";

// Puts the bundled assets back for the tests that follow.
class AssetSource : public ::testing::Test {
protected:
    // The mounted source is shared by the whole process. TearDown also runs after a failed ASSERT,
    // so a test that stops early does not leave its own source mounted.
    void TearDown() override { engine::Assets::set_root(kSourceAssets); }
};

TEST(AssetNames, OnlyRelativeNamesInsideTheSourcePass) {
    struct Case {
        const char* name;
        bool ok;
    };
    // The check is on the form of the name: non-empty parts joined by single forward slashes, none
    // of them "." or "..". So "scenes/" fails by its empty last part, while "a" passes with
    // neither folder nor extension.
    const Case cases[] = {
        {"scenes/MainMenu.json", true},
        {"sounds/shot.wav", true},
        {"a", true},
        {"", false},
        {"/etc/passwd", false},
        {"../secret", false},
        {"scenes/../../x", false},
        {"scenes/./x.json", false},
        {"scenes//x.json", false},
        {"scenes/", false},
        {"scenes\\x.json", false},
        {"C:/x", false},
        {"..", false},
        {"scenes/..", false},
    };
    for (const Case& c : cases) {
        engine::Status s = AssetFiles::check_name(c.name);
        EXPECT_EQ(s.is_ok(), c.ok) << "'" << c.name << "': " << s.message();
        // Reading and looking up must refuse a bad name themselves, without the caller checking
        // first. Good names are not read here, as finding them depends on what is mounted.
        if (!c.ok) {
            std::string bytes;
            EXPECT_FALSE(AssetFiles::read(c.name, &bytes)) << c.name;
            EXPECT_FALSE(AssetFiles::exists(c.name)) << c.name;
        }
    }
}

// Everything asked of the folder is kept in locals first, because mounting the package replaces
// the source; the same questions are then put to the package and the answers compared.
TEST_F(AssetSource, TheArchiveHoldsWhatTheFolderHolds) {
    ASSERT_TRUE(fs::is_regular_file(kPackage)) << "the build makes " << kPackage;
    ASSERT_TRUE(AssetFiles::mount(kSourceAssets));
    EXPECT_FALSE(AssetFiles::archive());
    const auto scenes = AssetFiles::list("scenes", ".json");
    const auto templates = AssetFiles::list("templates", ".json");
    const auto everything = AssetFiles::list("");
    std::string menu, icon;
    ASSERT_TRUE(AssetFiles::read("scenes/MainMenu.json", &menu));
    ASSERT_TRUE(AssetFiles::read("icons/nightshore.png", &icon));
    EXPECT_EQ(menu, nstest::read_file(kSourceAssets / "scenes/MainMenu.json"));
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "scenes/GamePlay.json"), scenes.end());
    // Nested folders are listed with their path, and only files with the extension asked for.
    EXPECT_NE(std::find(templates.begin(), templates.end(), "templates/services/Services.json"),
              templates.end());
    for (const auto& t : templates) EXPECT_EQ(t.substr(t.size() - 5), ".json") << t;

    // The package leaves out only the walking routes (the tests read them from the source tree) and
    // the fonts' subsetting script: the game reads neither.
    std::vector<std::string> shipped;
    // rfind with position 0 matches only at the start of the name. The order of the listing is
    // kept, which the comparison with the package's listing relies on.
    for (const auto& f : everything)
        if (f.rfind("demo/walk-seed", 0) != 0 && f != "fonts/subset.sh") shipped.push_back(f);
    // Fails if neither exclusion matched a file, which would leave the filter above testing
    // nothing.
    EXPECT_LT(shipped.size(), everything.size());

    ASSERT_TRUE(AssetFiles::mount(kPackage));
    EXPECT_TRUE(AssetFiles::archive());
    // Comparing vectors compares order as well, so both sources must list the same names in the
    // same sequence.
    EXPECT_EQ(AssetFiles::list("scenes", ".json"), scenes);
    EXPECT_EQ(AssetFiles::list("templates", ".json"), templates);
    EXPECT_EQ(AssetFiles::list(""), shipped);
    std::string packed_menu, packed_icon;
    ASSERT_TRUE(AssetFiles::read("scenes/MainMenu.json", &packed_menu));
    ASSERT_TRUE(AssetFiles::read("icons/nightshore.png", &packed_icon));
    // JSON is packed without its indentation, on the same lines; fonts and sounds as they are.
    EXPECT_LT(packed_menu.size(), menu.size());
    // Parsing ignores white space, so this proves equal content only; the newline count below is
    // what holds the line layout.
    EXPECT_EQ(nlohmann::json::parse(packed_menu), nlohmann::json::parse(menu));
    EXPECT_EQ(std::count(packed_menu.begin(), packed_menu.end(), '\n'),
              std::count(menu.begin(), menu.end(), '\n'));
    // Pictures are recompressed: every one decodes to the same pixels, in fewer bytes all told.
    EXPECT_LT(packed_icon.size(), icon.size());
    size_t png_bytes = 0, packed_png_bytes = 0;
    for (const auto& f : shipped) {
        // The length test comes first: for a name under four characters, size() - 4 would wrap
        // around and substr would throw.
        if (f.size() < 4 || f.substr(f.size() - 4) != ".png") continue;
        std::string packed;
        ASSERT_TRUE(AssetFiles::read(f, &packed)) << f;
        // The package is mounted by now, so the original is read straight from the source folder,
        // past the asset layer.
        const std::string source = nstest::read_file(kSourceAssets / f);
        auto a = engine::Sprite::decode(f, source);
        auto b = engine::Sprite::decode(f, packed);
        ASSERT_TRUE(a) << a.message();
        ASSERT_TRUE(b) << b.message();
        // Size is checked apart from the pixels, since equal data does not fix the shape: 2 by 8
        // and 4 by 4 hold the same number of pixels.
        EXPECT_EQ((*b)->width(), (*a)->width()) << f;
        EXPECT_EQ((*b)->height(), (*a)->height()) << f;
        EXPECT_TRUE((*b)->pixels() == (*a)->pixels()) << f << ": the packed picture's pixels differ";
        png_bytes += source.size();
        packed_png_bytes += packed.size();
    }
    EXPECT_LT(packed_png_bytes, png_bytes);
    auto font = AssetFiles::map("fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font) << font.message();
    // The string is built with an explicit size because a font holds zero bytes, at which a plain
    // C string would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>((*font)->data()), (*font)->size()),
              nstest::read_file(kSourceAssets / "fonts/DejaVuSans.ttf"));
    // Every scene and template of the package passes the start's check.
    EXPECT_TRUE(engine::validate_all_assets()) << engine::validate_all_assets().message();
}

TEST_F(AssetSource, FaultsNameTheAssetAndTheSource) {
    nstest::TempDir dir;
    dir.write("settings/broken.json", "{\n  \"a\": 1,\n}\n");
    dir.write("empty.bin", "");
    ASSERT_TRUE(AssetFiles::mount(dir.path()));
    const std::string top = dir.path().filename().string();
    std::string bytes;
    engine::Status missing = AssetFiles::read("settings/none.json", &bytes);
    EXPECT_EQ(missing.message(), top + "/settings/none.json: cannot be read");
    nlohmann::json doc;
    engine::Status broken = engine::read_json_asset("settings/broken.json", &doc);
    // Only the start of the message is compared, leaving the rest of its wording free.
    EXPECT_EQ(broken.message().rfind(top + "/settings/broken.json:3: malformed JSON", 0), 0u)
        << broken.message();
    // Mapping an empty file is an error, though reading one succeeds and gives an empty string, as
    // empty.json shows in the folder test.
    auto empty = AssetFiles::map("empty.bin");
    EXPECT_FALSE(empty);
    EXPECT_NE(empty.message().find("empty.bin: is empty"), std::string::npos) << empty.message();
    EXPECT_TRUE(AssetFiles::list("nothing").empty());

    engine::Status gone = AssetFiles::mount(dir.path() / "no-such.pak");
    EXPECT_FALSE(gone);
    EXPECT_NE(gone.message().find("no-such.pak"), std::string::npos) << gone.message();
    // This file is still on disk in the folder mounted before, so not finding it shows that the
    // failed mount also dropped the earlier source.
    EXPECT_FALSE(AssetFiles::exists("settings/broken.json"));
    EXPECT_FALSE(AssetFiles::exists("scenes/MainMenu.json"))
        << "a failed mount falls back to no other source";
}

// A folder is listed from its directory entries and its files read directly: the same names,
// links followed, as the package layer gives for a folder.
TEST_F(AssetSource, AFolderListsFollowsLinksAndReadsOnlyFiles) {
    // Only lib gets mounted. The folder shared lies beside it, so the links to it lead out of the
    // mounted folder and must still be followed.
    nstest::TempDir dir;
    dir.write("shared/door.json", "{}");
    dir.write("lib/templates/b.json", "{\"b\": 1}");
    dir.write("lib/templates/notes.txt", "x");
    dir.write("lib/templates/deep/c.json", "[]");
    dir.write("lib/empty.json", "");
    // A folder whose name ends in .json, to show that matching the extension is not enough to be
    // listed or read.
    fs::create_directories(dir.path() / "lib/templates/folder.json");
    fs::create_directory_symlink(dir.path() / "shared", dir.path() / "lib/templates/linked");
    fs::create_symlink(dir.path() / "shared/door.json", dir.path() / "lib/templates/alias.json");
    fs::create_symlink(dir.path() / "nowhere.json", dir.path() / "lib/templates/dangling.json");
    ASSERT_TRUE(AssetFiles::mount(dir.path() / "lib"));

    // In order of full name, with linked files under the link's path and not the target's. The
    // dangling link and folder.json are absent.
    const std::vector<std::string> json = {"templates/alias.json", "templates/b.json",
                                           "templates/deep/c.json", "templates/linked/door.json"};
    EXPECT_EQ(AssetFiles::list("templates", ".json"), json);
    EXPECT_EQ(AssetFiles::list("templates", ".txt"), std::vector<std::string>{"templates/notes.txt"});
    // Four under templates plus empty.json make five; door.json does not count again under shared,
    // which is above the mounted folder.
    EXPECT_EQ(AssetFiles::list("", ".json").size(), json.size() + 1) << "empty.json at the top";
    EXPECT_TRUE(AssetFiles::list("missing", ".json").empty());

    struct Case {
        const char* name;
        bool exists;
        const char* content;  // nullptr: cannot be read
    };
    const Case cases[] = {
        {"templates/b.json", true, "{\"b\": 1}"},
        {"templates/linked/door.json", true, "{}"},
        {"templates/alias.json", true, "{}"},
        {"empty.json", true, ""},
        {"templates/dangling.json", false, nullptr},
        {"templates/folder.json", false, nullptr},
        {"templates", false, nullptr},
        {"templates/none.json", false, nullptr},
    };
    const std::string top = "lib";
    for (const Case& c : cases) {
        EXPECT_EQ(AssetFiles::exists(c.name), c.exists) << c.name;
        // Starts non-empty so that reading empty.json has to replace the old content, not leave it
        // or append to it.
        std::string bytes = "old";
        engine::Status s = AssetFiles::read(c.name, &bytes);
        if (c.content) {
            EXPECT_TRUE(s) << c.name << ": " << s.message();
            EXPECT_EQ(bytes, c.content) << c.name;
        } else {
            // A folder, a dangling link and an absent file all give this same message.
            EXPECT_EQ(s.message(), top + "/" + c.name + ": cannot be read");
        }
    }
}

}  // namespace
