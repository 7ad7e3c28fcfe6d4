// A scene's baked navigation mesh kept in a file: loaded, it answers as the mesh baked at load; a
// file that no longer matches its scene, or a damaged or foreign one, is reported once and the
// mesh baked at load instead; a file whose checksum holds but whose indices do not is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/nav/navmeshfile.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/physicsworld.h"
#include "support/enginefixture.h"

namespace {

using engine::math::Vec3;

// A floor with a wall across it at `wall_x`; the settings block is the scene's "navigation".
std::string level(float wall_x, const std::string& navigation = "{}") {
    // The floor's top is at y = 0 and it runs from -15 to 15. The wall covers wall_x - 6 to wall_x
    // + 6, so at 0 it leaves 9 units free at either end, and at 6 it stands from x 0 to 12.
    return R"({"settings": {"navigation": )" + navigation + R"(}, "objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 30]}}]},
      {"name": "Wall", "static": true, "position": [)" +
           std::to_string(wall_x) + R"(, 1.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [12, 3, 1]}}]}]})";
}

// Loads scenes through the engine from a temporary asset folder, so each test decides whether
// nav/Level.nav exists beside the scene and what is in it.
class NavFile : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The root is set before any load, and the clear drops whatever was cached under the
        // previous root.
        engine::Assets::set_root(dir_.path());
        engine::Assets::clear();
        engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        nav_ = engine_->add_system(std::make_unique<engine::NavMeshSystem>());
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // The asset root is static and outlives this fixture, so it goes back to the source tree's
        // assets for the tests that run after.
        engine::Assets::set_root(std::filesystem::path(NS_SOURCE_DIR) / "assets");
        engine::Assets::clear();
    }
    void load(const std::string& scene_text) {
        dir_.write("scenes/Level.json", scene_text);
        // Emptying the log here makes warnings() count the latest load only. A failed ASSERT below
        // leaves just this helper, and the calling test carries on.
        log_.clear();
        ASSERT_TRUE(engine_->load_first_scene("Level").is_ok());
    }
    // The file a fresh bake of the loaded scene gives.
    std::string baked() {
        std::string bytes;
        // EXPECT rather than ASSERT, since ASSERT can only return from a void function.
        EXPECT_TRUE(nav_->baked_file(&bytes).is_ok());
        return bytes;
    }
    // Corners of paths across the floor, around the wall and to points off the mesh.
    std::vector<std::vector<Vec3>> answers() {
        std::vector<std::vector<Vec3>> out;
        // The first pair has the wall straight between its ends, and the fourth ends at z = 40,
        // well off the floor that stops at 15.
        const Vec3 ends[][2] = {{{0, 0, -8}, {0, 0, 8}},
                                {{-12, 0, -3}, {12, 0, 3}},
                                {{5, 0, -1}, {-5, 0, 1}},
                                {{0, 0, -8}, {0, 0, 40}},
                                {{14, 0, 14}, {-14, 0, -14}}};
        for (const auto& e : ends) {
            std::vector<Vec3> corners;
            // A failed query becomes an empty list, so two meshes must also agree on which queries
            // fail.
            if (!nav_->calculate_path(e[0], e[1], &corners)) corners.clear();
            out.push_back(corners);
        }
        Vec3 p;
        out.push_back(nav_->sample_position({3, 1, 4}, 1.5f, &p) ? std::vector<Vec3>{p}
                                                                 : std::vector<Vec3>{});
        return out;
    }
    size_t warnings() const {
        size_t n = 0;
        // Each comparison adds 0 or 1, so this counts log lines that name the file, whatever else
        // they say.
        for (const std::string& l : log_) n += l.find("nav/Level.nav") != std::string::npos;
        return n;
    }

    nstest::TempDir dir_;
    engine::NavMeshSystem* nav_ = nullptr;
};

TEST_F(NavFile, TheLoadedMeshAnswersAsTheMeshBakedAtLoad) {
    load(level(0));
    ASSERT_TRUE(nav_->has_mesh());
    // The temporary folder holds no mesh file yet, so these answers come from a mesh baked at
    // load.
    const auto baked_answers = answers();
    const int polygons = nav_->polygon_count(), tiles = nav_->tile_count();
    dir_.write("nav/Level.nav", baked());

    load(level(0));
    EXPECT_EQ(warnings(), 0u);
    EXPECT_EQ(nav_->polygon_count(), polygons);
    EXPECT_EQ(nav_->tile_count(), tiles);
    // Compared exactly, with no tolerance: the file has to give back the same corners to the last
    // bit.
    EXPECT_EQ(answers(), baked_answers);
    ASSERT_FALSE(baked_answers[0].empty());
    EXPECT_GT(baked_answers[0].size(), 2u);  // around the wall, not through it
}

TEST_F(NavFile, AMatchingFileIsWhatTheSceneLoads) {
    // Tiles baked with coarser cells, under the hash of the scene as it is: the file's mesh is the
    // one used, so its polygon count shows.
    load(level(0, R"({"cell_size": 1.0, "agent_radius": 1.0})"));
    // This file carries the hash of the coarse settings, so as it stands it would not match the
    // scene loaded next.
    std::string coarse = baked();
    const int coarse_polygons = nav_->polygon_count();
    load(level(0));
    const int fine_polygons = nav_->polygon_count();
    // Without this difference the final count could not tell the file's mesh from a fresh bake.
    ASSERT_NE(coarse_polygons, fine_polygons);
    engine::NavMeshFileData data;
    ASSERT_TRUE(engine::NavMeshFile::decode(coarse, "x", &data).is_ok());
    // Taken after the default scene is loaded, because the hash covers the geometry and settings
    // the system holds at that moment.
    data.inputs = engine::NavMeshFile::inputs_hash(nav_->collect_geometry(), nav_->settings());
    dir_.write("nav/Level.nav", engine::NavMeshFile::encode(data));

    load(level(0));
    EXPECT_EQ(warnings(), 0u);
    EXPECT_EQ(nav_->polygon_count(), coarse_polygons);
}

TEST_F(NavFile, AStaleFileIsReportedOnceAndTheMeshBakedAtLoad) {
    struct Case {
        const char* what;
        std::string scene;
    };
    const Case cases[] = {{"the wall moved", level(6)},
                          {"the bake settings changed", level(0, R"({"agent_radius": 0.8})")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed at the end of each round, so this load bakes afresh and baked()
        // describes the original level, not the changed one.
        load(level(0));
        dir_.write("nav/Level.nav", baked());
        load(c.scene);
        const auto fresh = answers();
        EXPECT_EQ(warnings(), 1u);
        ASSERT_FALSE(log_.empty());
        // Reads the last log line, so the warning must be the final thing the load logs.
        EXPECT_NE(log_.back().find("other geometry or settings"), std::string::npos) << log_.back();
        EXPECT_NE(log_.back().find("baked at load"), std::string::npos) << log_.back();
        // What a scene without a file bakes.
        std::filesystem::remove(dir_.path() / "nav/Level.nav");
        load(c.scene);
        // A scene without a file is normal and bakes without a warning.
        EXPECT_EQ(warnings(), 0u);
        EXPECT_EQ(answers(), fresh);
    }
}

TEST_F(NavFile, ADamagedOrForeignFileIsReportedOnceAndTheMeshBakedAtLoad) {
    load(level(0));
    const std::string good = baked();
    const auto fresh = answers();
    std::string flipped = good;
    // Flips a single bit in the middle and keeps the length, so only the contents can give it
    // away.
    flipped[flipped.size() / 2] ^= 0x10;
    std::string version = good;
    // Byte 8 takes part in the version, and 7 must differ from what encode writes there or this
    // case would load as a good file. The expected message is about the version, not the checksum.
    version[8] = 7;
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The two cuts fail differently: 12 bytes are too few to get past the header, while half the
    // file gets as far as the checksum.
    const Case cases[] = {
        {"empty", "", "not a navigation mesh file"},
        {"foreign", R"({"objects": []})", "not a navigation mesh file"},
        {"cut to its header", good.substr(0, 12), "cut short"},
        {"cut in half", good.substr(0, good.size() / 2), "checksum"},
        {"one bit changed", flipped, "checksum"},
        {"another version", version, "another version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir_.write("nav/Level.nav", c.bytes);
        load(level(0));
        EXPECT_EQ(warnings(), 1u);
        ASSERT_FALSE(log_.empty());
        EXPECT_NE(log_.back().find(c.message), std::string::npos) << log_.back();
        EXPECT_EQ(answers(), fresh);
    }
}

TEST_F(NavFile, IndicesOutOfRangeAreRefusedThoughTheChecksumHolds) {
    load(level(0));
    engine::NavMeshFileData good;
    ASSERT_TRUE(engine::NavMeshFile::decode(baked(), "nav/Level.nav", &good).is_ok());
    ASSERT_FALSE(good.tiles.empty());
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must capture nothing.
        void (*spoil)(engine::NavMeshFileData&);
        const char* message;
    };
    const Case cases[] = {
        {"a polygon naming a missing vertex", [](auto& d) { d.tiles[0].polys[0] = 60000; }, "missing vertex"},
        {"a polygon naming a missing neighbour",
         [](auto& d) {
             auto& t = d.tiles[0];
             // A polygon's vertex slots come first and its neighbour slots after them, so index
             // verts_per_poly is the first neighbour of polygon 0. With 10 polygons the value is
             // 13, past the end whether counting starts at 0 or 1.
             t.polys[static_cast<size_t>(t.verts_per_poly)] = static_cast<uint16_t>(t.polygons() + 3);
         },
         "missing neighbour"},
        {"a polygon of two vertices", [](auto& d) { d.tiles[0].polys[2] = 0xffff; }, "fewer than 3"},
        {"polygon arrays of different sizes", [](auto& d) { d.tiles[0].flags.pop_back(); },
         "sizes do not match"},
        {"seven vertices a polygon", [](auto& d) { d.tiles[0].verts_per_poly = 7; }, "vertices per polygon"},
        {"height detail without its polygons",
         [](auto& d) {
             d.tiles[0].detail_verts = {0, 0, 0};
         },
         "height detail"},
        {"a cell size of zero", [](auto& d) { d.tiles[0].cell_size = 0; }, "cell sizes"},
        {"a tile box at infinity", [](auto& d) { d.tiles[0].bmax[1] = 1e30f; }, "outside the world"},
        {"more tile bits than a reference holds", [](auto& d) { d.layout.tile_bits = 20; }, "tile bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case spoils its own copy, so damage from one does not carry into the next.
        engine::NavMeshFileData d = good;
        c.spoil(d);
        engine::NavMeshFileData out;
        // Encoding after the damage gives the bytes a checksum that fits them, so decode has to
        // find the fault in the values themselves.
        engine::Status s = engine::NavMeshFile::decode(engine::NavMeshFile::encode(d), "nav/Level.nav", &out);
        ASSERT_FALSE(s.is_ok());
        // The name passed to decode must lead the message, so a log line tells which file was
        // refused.
        EXPECT_NE(s.message().find("nav/Level.nav: "), std::string::npos) << s.message();
        EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    }
}

}  // namespace
