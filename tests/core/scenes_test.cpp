// Scene and template data: building, references, spawning, loading by name, and the errors.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "support/enginefixture.h"

namespace {

// Test component with fields of many kinds, so one scene file can try how each is read from JSON
// and how paths become pointers. The object pointers are references into the scene, not owned
// here.
class Holder : public engine::Component {
public:
    float speed = 1;
    int count = 0;
    bool flag = false;
    std::string text;
    engine::math::Vec3 offset{0};
    engine::Color tint;
    engine::LayerMask mask;
    // The three pointer kinds take the same sort of path in JSON. What is stored depends on the
    // field's type: the object, its transform, or the Holder on it.
    engine::GameObject* target = nullptr;
    engine::Transform* anchor = nullptr;
    Holder* peer = nullptr;
    std::vector<engine::GameObject*> list;
    const engine::Template* spawn = nullptr;
    // Not registered below, so scene data can't set it. It records what the engine called on this
    // copy.
    std::vector<std::string> events;

    void awake() override { events.push_back("awake"); }
    // Places the copy at a fixed (1, 2, 3), which the test looks for afterwards. Without a
    // template it does nothing.
    void Spawn() {
        if (spawn) engine::instantiate(spawn, engine::math::Vec3(1, 2, 3), engine::math::identity());
    }
};

// These strings are the keys a scene's "fields" may use. A key that isn't registered is refused
// with "no such field", so a renamed key must change in the JSON of the tests too.
NS_REGISTER(Holder) {
    c.field("speed", &Holder::speed);
    c.field("count", &Holder::count);
    c.field("flag", &Holder::flag);
    c.field("text", &Holder::text);
    c.field("offset", &Holder::offset);
    c.field("tint", &Holder::tint);
    c.field("mask", &Holder::mask);
    c.field("target", &Holder::target);
    c.field("anchor", &Holder::anchor);
    c.field("peer", &Holder::peer);
    c.field("list", &Holder::list);
    c.field("spawn", &Holder::spawn);
    c.op("Spawn", &Holder::Spawn);
}

// Counts the copies made, so a test can tell how often a scene was built.
class Counted : public engine::Component {
public:
    // Shared by all copies and never set back to zero, so a test must compare it with the value it
    // read beforehand.
    static inline int made = 0;
    Counted() { ++made; }
    // Set by awake and not by the constructor, which lets a test tell a copy that was merely built
    // from one that was started.
    bool woke = false;
    void awake() override { woke = true; }
};

// There are no fields to set, but the type must be registered for scene data to name it.
NS_REGISTER(Counted) {}

class Scenes : public nstest::EngineFixture {
protected:
    // Assets are read from the temporary folder, and the cache is emptied so that nothing loaded
    // under an earlier root is found by the same name.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Assets::set_root(dir_.path());
        engine::Assets::clear();
    }
    // The engine goes down first, while the test's assets are still in place. Then the root
    // returns to the source tree's assets and the cache is emptied, so later tests don't see this
    // folder's files.
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Assets::set_root(std::filesystem::path(NS_SOURCE_DIR) / "assets");
        engine::Assets::clear();
    }
    nstest::TempDir dir_;
};

// Both references are paths from the template's own root: "." is the crate itself and "Lid" its
// child. An instance or copy must therefore point at its own parts, whatever it is named.
const char* kCrate = R"({"root": {"name": "Crate", "tag": "wood", "components": [
    {"type": "Holder", "fields": {"target": ".", "anchor": "Lid", "text": "crate"}}],
  "children": [{"name": "Lid", "position": [0, 1, 0]}]}})";

TEST_F(Scenes, LoadsEveryFieldKindAndResolvesReferences) {
    dir_.write("templates/props/crate.json", kCrate);
    // "A" refers to "B" and "B/C", which come later in the file, so references can be resolved
    // only once those objects exist. Box then changes its template through overrides: the "path"
    // picks a part of the instance, and "peer" names an object of the scene.
    dir_.write("scenes/Level.json", R"({"settings": {"fog": 0.5}, "objects": [
      {"name": "A", "tag": "Player", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Holder", "fields": {
          "speed": 2.5, "count": 7, "flag": true, "text": "hi", "offset": [1, 0, -1],
          "tint": "#ff000080", "mask": [0, 3], "target": "B/C", "anchor": "B", "peer": "B/C",
          "list": ["B", null, "B/C"], "spawn": "props/crate"}}],
       "children": [{"name": "Child", "active": false}]},
      {"name": "B", "children": [{"name": "C", "components": [{"type": "Holder", "enabled": false}]}]},
      {"template": "props/crate", "name": "Box", "position": [5, 0, 0],
       "overrides": [{"path": "Lid", "active": false}, {"path": ".", "component": "Holder",
                      "fields": {"text": "box", "peer": "A"}}]}
    ]})");
    ASSERT_TRUE(engine_->load_first_scene("Level").is_ok());
    auto* a = engine::find_object("A");
    ASSERT_NE(a, nullptr);
    auto* h = a->get_component<Holder>();
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), 9);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->count, 7);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->text, "hi");
    EXPECT_EQ(h->offset, engine::math::Vec3(1, 0, -1));
    // The last two hex digits are alpha: 80 is 128, so about 0.502 after dividing by 255.
    EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
    // The mask lists layer numbers, not a ready value: [0, 3] sets bits 0 and 3, which makes 9.
    EXPECT_EQ(h->mask.value, (1u << 0) | (1u << 3));
    auto* c = engine::find_object("C");
    EXPECT_EQ(h->target, c);
    EXPECT_EQ(h->anchor, &engine::find_object("B")->transform());
    // The Holder on C is disabled, and the reference still finds it.
    EXPECT_EQ(h->peer, c->get_component<Holder>());
    EXPECT_FALSE(h->peer->enabled());
    ASSERT_EQ(h->list.size(), 3u);
    // A null entry keeps its place, so the list has three elements and "B/C" stays at index 2.
    EXPECT_EQ(h->list[1], nullptr);
    EXPECT_NEAR(a->transform().euler_angles().y, 90.0f, 1e-3);
    EXPECT_EQ(engine_->active_scene()->settings()["fog"], 0.5);

    auto* box = engine::find_object("Box");
    auto* bh = box->get_component<Holder>();
    // The instance gives no tag of its own, so the template's "wood" stays, while the name and
    // text are replaced.
    EXPECT_EQ(box->tag(), "wood");
    EXPECT_EQ(bh->text, "box");
    EXPECT_EQ(bh->target, box);                           // "." is the template's root
    EXPECT_EQ(bh->anchor, box->transform().find("Lid"));  // relative to the instance
    EXPECT_EQ(bh->peer, h);                               // the override resolves in the scene
    EXPECT_FALSE(box->transform().find("Lid")->game_object().active_self());

    // A spawned copy resolves its references inside itself.
    h->Spawn();
    auto crates = engine::find_objects_with_tag("wood");
    ASSERT_EQ(crates.size(), 2u);
    // Box carries the tag as well and was made first. The test relies on the search listing
    // objects in that order, so index 1 is the new copy.
    auto* spawned = crates[1];
    EXPECT_EQ(spawned->get_component<Holder>()->target, spawned);
    EXPECT_EQ(spawned->transform().position(), engine::math::Vec3(1, 2, 3));
    // Awake has already run, exactly once, when instantiate returns.
    EXPECT_EQ(spawned->get_component<Holder>()->events, std::vector<std::string>{"awake"});
}

// A template's later copies are built from what its first build read: each copy starts from the
// template's own values (not a scene's overrides, not changes made to an earlier copy) and its
// references point inside itself.
TEST_F(Scenes, EachSpawnedCopyStartsFromTheTemplate) {
    // This covers short forms too: a color without alpha digits is opaque, and a single number as
    // scale applies to all three axes. The second Holder is disabled so that the enabled state is
    // checked on the copies.
    dir_.write("templates/props/lamp.json", R"({"root": {"name": "Lamp", "tag": "wood", "layer": 4,
      "components": [{"type": "Holder", "fields": {"text": "lamp", "tint": "#ff8000", "offset": [1, 2, 3],
                      "target": ".", "anchor": "Bulb", "list": [".", "Bulb", null]}},
                     {"type": "Holder", "enabled": false}],
      "children": [{"name": "Bulb", "position": [0, 1, 0], "scale": 2}]}})");
    // The overrides change text, color and the bulb's position on the placed instance. The copies
    // made below must show none of them.
    dir_.write("scenes/Room.json", R"({"objects": [{"template": "props/lamp", "name": "Placed",
       "overrides": [{"path": ".", "component": "Holder", "fields": {"text": "placed", "tint": [0, 0, 1]}},
                     {"path": "Bulb", "position": [5, 5, 5]}]}]})");
    ASSERT_TRUE(engine_->load_first_scene("Room").is_ok());
    auto* placed = engine::find_object("Placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->get_component<Holder>()->text, "placed");
    EXPECT_EQ(placed->transform().find("Bulb")->local_position(), engine::math::Vec3(5, 5, 5));

    // A failed load becomes null here, so the check below stops the test before the pointer is
    // used.
    const engine::Template* lamp = engine::Assets::get<engine::Template>("props/lamp").value_or(nullptr);
    ASSERT_NE(lamp, nullptr);
    // The first copy could show leftovers of the scene's overrides, the second and third also
    // those of the copy before. One copy would not be enough to find shared values.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("copy " + std::to_string(i));
        engine::GameObject* copy = engine::instantiate(lamp, engine::math::Vec3(static_cast<float>(i), 0, 0),
                                                       engine::math::identity());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name(), "Lamp");
        EXPECT_EQ(copy->tag(), "wood");
        EXPECT_EQ(copy->layer(), 4);
        EXPECT_EQ(copy->transform().position(), engine::math::Vec3(static_cast<float>(i), 0, 0));
        engine::Transform* bulb = copy->transform().find("Bulb");
        ASSERT_NE(bulb, nullptr);
        EXPECT_EQ(bulb->local_position(), engine::math::Vec3(0, 1, 0));
        EXPECT_EQ(bulb->local_scale(), engine::math::Vec3(2, 2, 2));
        auto holders = copy->get_components<Holder>();
        // The test relies on components coming back in the template's order: index 0 is the lamp's
        // filled Holder, index 1 the disabled one.
        ASSERT_EQ(holders.size(), 2u);
        Holder* h = holders[0];
        EXPECT_EQ(h->text, "lamp");
        EXPECT_EQ(h->tint, engine::Color(1, 128 / 255.0f, 0, 1));
        EXPECT_EQ(h->offset, engine::math::Vec3(1, 2, 3));
        EXPECT_EQ(h->target, copy);
        EXPECT_EQ(h->anchor, bulb);
        // The same path must give new pointers each time: this copy, its own bulb, and the null
        // kept in third place.
        EXPECT_EQ(h->list, (std::vector<engine::GameObject*>{copy, &bulb->game_object(), nullptr}));
        EXPECT_EQ(h->events, std::vector<std::string>{"awake"});
        EXPECT_TRUE(h->enabled());
        EXPECT_FALSE(holders[1]->enabled());

        // Everything changed on this copy must stay on it.
        h->text = "changed";
        h->tint = engine::Color(0, 0, 0, 0);
        h->offset = engine::math::Vec3(9);
        h->list.clear();
        // The next round expects this Holder disabled again, so the enabled state must come from
        // the template and not from this copy.
        holders[1]->set_enabled(true);
        copy->set_tag("Untagged");
        copy->set_layer(0);
        bulb->set_local_position(engine::math::Vec3(7, 7, 7));
        bulb->set_local_scale(engine::math::Vec3(1));
    }
}

TEST_F(Scenes, ErrorsNameTheFileTheObjectAndTheField) {
    struct Case {
        const char* json;
        // Pieces that must all occur in the message. Their order and the words between them are
        // not checked.
        std::vector<std::string> expect;
    };
    std::vector<Case> cases = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"speed": "fast"}}]}]})",
         {"scenes/Bad.json", "object 'A'", "field 'speed'", "expected a number"}},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
            {"type": "Holder", "fields": {"target": "Nowhere/X"}}]}]}]})",
         {"scenes/Bad.json", "object 'A/B'", "field 'target'", "Nowhere/X"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})",
         {"scenes/Bad.json", "object 'A'", "NoSuchThing"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"sped": 1}}]}]})",
         {"object 'A'", "field 'sped'", "no such field"}},
        {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", {"object 'A'", "field 'positon'"}},
        {R"({"objects": [{"name": "A", "position": [0, 0]}]})", {"object 'A'", "field 'position'"}},
        {R"({"objects": [{"template": "missing/thing", "name": "T"}]})",
         {"scenes/Bad.json", "object 'T'", "field 'template'", "templates/missing/thing.json"}},
        {"{\"objects\": [\n{\"name\": \"A\",,}\n]}", {"scenes/Bad.json:2", "malformed JSON"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"spawn": "nope"}}]}]})",
         {"object 'A'", "field 'spawn'", "templates/nope.json"}},
    };
    for (auto& c : cases) {
        dir_.write("scenes/Bad.json", c.json);
        // Each case writes the same file name again, so the cache is emptied to keep an earlier
        // case's data from being used.
        engine::Assets::clear();
        engine::Status s = engine::validate_scene_file("Bad");
        ASSERT_FALSE(s.is_ok()) << c.json;
        for (auto& piece : c.expect) EXPECT_NE(s.message().find(piece), std::string::npos) << s.message();
        // The same file fails the same way when the engine loads it, and nothing is left half-built.
        engine::Status load = engine_->load_first_scene("Bad");
        EXPECT_FALSE(load.is_ok());
        // Checking and loading must report the same words, so a fault found by the check reads the
        // same when the game runs.
        EXPECT_EQ(load.message(), s.message());
        EXPECT_EQ(engine::find_object("A"), nullptr);
    }
}

TEST_F(Scenes, TemplateErrorsNameTheTemplateFile) {
    // The fault is 1.5 given to an int field, which is refused and not rounded. The message must
    // name the template's file and the path inside it, "R/K", though the check began at the scene.
    dir_.write("templates/broken.json", R"({"root": {"name": "R", "children": [{"name": "K", "components": [
        {"type": "Holder", "fields": {"count": 1.5}}]}]}})");
    dir_.write("scenes/Uses.json", R"({"objects": [{"template": "broken"}]})");
    engine::Status s = engine::validate_scene_file("Uses");
    ASSERT_FALSE(s.is_ok());
    EXPECT_NE(s.message().find("templates/broken.json"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("object 'R/K'"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("field 'count'"), std::string::npos) << s.message();
}

TEST_F(Scenes, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsSurvivors) {
    dir_.write("scenes/One.json", R"({"objects": [{"name": "Keep", "components": [{"type": "Holder"}]},
                                                 {"name": "Gone", "components": [{"type": "Holder"}]}]})");
    dir_.write("scenes/Two.json", R"({"objects": [{"name": "Fresh"}]})");
    ASSERT_TRUE(engine_->load_first_scene("One").is_ok());
    auto* keep = engine::find_object("Keep");
    auto* gone = engine::find_object("Gone");
    engine::dont_destroy_on_load(keep);
    // Half a second passes first, at 60 steps a second, so that the time since the load is not
    // already zero when the new scene comes in.
    step(30);
    engine::SceneManager::load_scene("Two");
    EXPECT_EQ(engine::SceneManager::active_scene_name(), "One");  // not before the frame ends
    step();
    EXPECT_EQ(engine::SceneManager::active_scene_name(), "Two");
    EXPECT_NE(engine::find_object("Fresh"), nullptr);
    // The survivor must be the same object at the same address, not a copy built again in the new
    // scene.
    EXPECT_EQ(engine::find_object("Keep"), keep);
    EXPECT_TRUE(keep->active_in_hierarchy());
    EXPECT_EQ(engine::find_object("Gone"), nullptr);
    (void)gone;  // freed with its scene
    // The clock starts over with the frame that swaps the scenes, and the 60 steps after it make
    // one second.
    EXPECT_NEAR(engine::Time::time_since_level_load(), 0.0f, 1e-6);
    step(60);
    EXPECT_NEAR(engine::Time::time_since_level_load(), 1.0f, 1e-4);
}

TEST_F(Scenes, ValidatesTheWholeAssetsFolder) {
    dir_.write("templates/props/crate.json", kCrate);
    dir_.write("scenes/Good.json", R"({"objects": [{"template": "props/crate"}]})");
    EXPECT_TRUE(engine::validate_all_assets().is_ok());
    // No scene uses this template, yet the check must still find it. It was also written after a
    // check that passed, so the folder has to be looked through again.
    dir_.write("templates/props/worse.json", R"({"root": {"name": "W", "components": [{"type": "Nope"}]}})");
    engine::Status s = engine::validate_all_assets();
    ASSERT_FALSE(s.is_ok());
    EXPECT_NE(s.message().find("templates/props/worse.json"), std::string::npos) << s.message();
}

TEST_F(Scenes, TheSceneTheRunStartsInIsBuiltOnceWhileCheckedAndStartedAsBuilt) {
    const char* counted = R"({"name": "C", "components": [{"type": "Counted"}]})";
    dir_.write("scenes/A.json", std::string(R"({"objects": [)") + counted + "]}");
    dir_.write("scenes/Start.json", std::string(R"({"objects": [)") + counted + R"(, {"name": "D",
        "components": [{"type": "Counted"}]}]})");
    dir_.write("scenes/Z.json", std::string(R"({"objects": [)") + counted + "]}");
    // Other tests may have made copies already, so only the difference from here counts.
    const int before = Counted::made;
    std::unique_ptr<engine::BuiltScene> kept;
    ASSERT_TRUE(engine::validate_all_assets("Start", &kept).is_ok());
    // Building Start once for the check and again to keep it would give 6: one for A, two for
    // Start twice over, one for Z.
    EXPECT_EQ(Counted::made - before, 4);  // A, Start's two, Z: Start only once
    ASSERT_NE(kept, nullptr);
    // The built scene is handed over to the engine, and kept is empty afterwards. The count must
    // stay at 4, as the engine starts these objects and doesn't build them again.
    engine_->load_built_scene(std::move(kept));
    EXPECT_EQ(Counted::made - before, 4);
    EXPECT_EQ(engine::SceneManager::active_scene_name(), "Start");
    engine::GameObject* d = engine::find_object("D");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->get_component<Counted>()->woke);
}

TEST_F(Scenes, AFaultIsTheFirstInTheFilesOrderWhicheverSceneTheRunStartsIn) {
    const std::string bad = R"({"objects": [{"name": "B", "components": [{"type": "Nope"}]}]})";
    const std::string good = R"({"objects": [{"name": "G"}]})";
    struct Case {
        const char* what;
        // Files written over three good scenes, by path under the assets folder. A scene not
        // listed here stays good.
        std::map<std::string, std::string> files;
        const char* fault;  // the file the message names
    };
    // Files are taken by name, scenes before templates. With A and Start both bad, A must be
    // named, even though Start is the one to be built and kept.
    const Case cases[] = {
        {"a scene before the starting one",
         {{"scenes/A.json", bad}, {"scenes/Start.json", bad}},
         "scenes/A.json"},
        {"the starting scene before another",
         {{"scenes/Start.json", bad}, {"scenes/Z.json", bad}},
         "scenes/Start.json"},
        {"a scene after the starting one", {{"scenes/Z.json", bad}}, "scenes/Z.json"},
        {"a template",
         {{"templates/T.json", R"({"root": {"name": "T", "components": [{"type": "Nope"}]}})"}},
         "templates/T.json"},
        // Documents are parsed ahead on other threads: the first malformed one in the files'
        // order is still the one named.
        {"malformed text in two scenes and a template",
         {{"scenes/A.json", "{\"objects\": ["}, {"scenes/Z.json", "{"}, {"templates/T.json", "]"}},
         "scenes/A.json:1: malformed JSON"},
        {"malformed text in a later scene and a template",
         {{"scenes/Z.json", "{"}, {"templates/T.json", "]"}},
         "scenes/Z.json:1: malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so a bad file from one case can't cause the fault of the
        // next.
        nstest::TempDir dir;
        // The good scenes go first because the loop after it replaces some of them. In the other
        // order the faults would be overwritten.
        for (const char* f : {"scenes/A.json", "scenes/Start.json", "scenes/Z.json"}) dir.write(f, good);
        for (const auto& [file, text] : c.files) dir.write(file, text);
        engine::Assets::set_root(dir.path());
        engine::Assets::clear();
        const engine::Status checked = engine::validate_all_assets();
        std::unique_ptr<engine::BuiltScene> kept;
        const engine::Status built = engine::validate_all_assets("Start", &kept);
        ASSERT_FALSE(built.is_ok());
        EXPECT_NE(built.message().find(c.fault), std::string::npos) << built.message();
        // Asking to keep the starting scene must not change which fault is reported, so both ways
        // of checking give the same message.
        EXPECT_EQ(built.message(), checked.message());
    }
}

}  // namespace
