/*
 * Builds and tears down a headless engine for each menu test and turns what the engine does into
 * data to query. SetUp routes log and trace lines into log_ and trace_; load builds a fresh engine
 * and opens a scene, step and run_for advance it, and events filters the parsed trace. The trace
 * keeps growing across loads until a test clears it. Calls to the recording component go to one
 * list shared by the whole process, which SetUp empties.
 */
#include "game/menu_fixture.h"

#include "engine/audio/audiosystem.h"
#include "engine/automation/script.h"
#include "engine/automation/trace.h"
#include "engine/render/renderworld.h"
#include "engine/storage/prefs.h"

namespace menutest {

namespace {

class AdDoorRecorder : public engine::Component {
public:
    void ShowBanner() { AdDoorCalls::list().push_back("ShowBanner"); }
    void ShowLoadingAd() { AdDoorCalls::list().push_back("ShowLoadingAd"); }
    void HideLoadingAd() { AdDoorCalls::list().push_back("HideLoadingAd"); }
};

// Binds the methods under the names by which they are called, so these strings have to match the
// callers' spelling.
void DescribeRecorder(engine::ClassBuilder<AdDoorRecorder>& c) {
    c.op("ShowBanner", &AdDoorRecorder::ShowBanner);
    c.op("ShowLoadingAd", &AdDoorRecorder::ShowLoadingAd);
    c.op("HideLoadingAd", &AdDoorRecorder::HideLoadingAd);
}

}  // namespace

// A static inside the function outlives the recorder component, so the calls can still be read
// after a scene change has destroyed it.
std::vector<std::string>& AdDoorCalls::list() {
    static std::vector<std::string> calls;
    return calls;
}

bool AdDoorCalls::attach_recorder() {
    const engine::ClassInfo* door = engine::Registry::find("RemoteValues");
    // Three cases: another type under this name is the real class, so nothing is attached; no
    // entry means the recorder is registered now; the recorder itself, left by an earlier test in
    // this process, is reused.
    if (door && door->type() != std::type_index(typeid(AdDoorRecorder))) return false;
    if (!door) {
        engine::Registry::add<AdDoorRecorder>("RemoteValues", &DescribeRecorder);
        engine::Registry::finalize();
    }
    engine::create_object("AdDoor")->add_component<AdDoorRecorder>();
    return true;
}

void MenuFixture::SetUp() {
    engine::Log::set_stderr_enabled(false);
    engine::Log::set_listener([this](std::string_view, std::string_view line) { log_.emplace_back(line); });
    engine::Trace::set_listener([this](const std::string& line) { trace_.push_back(Json::parse(line)); });
    engine::Prefs::reset_memory();
    AdDoorCalls::list().clear();
}

void MenuFixture::TearDown() {
    // The engine goes first, while the listeners still work. They capture this fixture, so they
    // have to be removed before it is destroyed.
    engine_.reset();
    engine::Trace::set_listener(nullptr);
    engine::Log::set_listener(nullptr);
    engine::Prefs::reset_memory();
}

void MenuFixture::start_engine(uint64_t seed, double frame_time) {
    // Destroys the old engine before the new one is constructed; the assignment below alone would
    // have both alive for a moment.
    engine_.reset();
    engine::EngineConfig cfg;
    cfg.headless = true;
    cfg.seed = seed;
    cfg.frame_time = frame_time;
    cfg.data_dir = data_.path();
    engine_ = std::make_unique<engine::Engine>(cfg);
    engine::install_core_script_commands();
    engine::AnalyticsOptions a;
    a.data_dir = data_.path();
    // The engine owns its systems. These raw pointers are good only until the next start_engine or
    // TearDown.
    analytics_ = engine_->add_system(std::make_unique<engine::Analytics>(a));
    engine_->add_system(std::make_unique<engine::AudioSystem>());
    ui_ = engine_->add_system(std::make_unique<engine::UiSystem>());
    engine_->add_system(std::make_unique<engine::RenderWorld>());
}

void MenuFixture::load(const std::string& scene, uint64_t seed, double frame_time) {
    start_engine(seed, frame_time);
    engine::Status s = engine_->load_first_scene(scene);
    ASSERT_TRUE(s) << s.message();
}

void MenuFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->step();
}

void MenuFixture::run_for(double seconds) {
    engine_->run_for(seconds);
}

engine::GameObject* MenuFixture::obj(const std::string& name) const {
    engine::GameObject* o = engine::ScriptCommands::find_object(name);
    // Records a failure but does not stop the test, so callers can receive null; active() turns
    // that into false.
    EXPECT_NE(o, nullptr) << "no object " << name;
    return o;
}

bool MenuFixture::active(const std::string& name) const {
    engine::GameObject* o = obj(name);
    return o && o->active_self();
}

void MenuFixture::click(const std::string& name) {
    std::string detail;
    EXPECT_EQ(ui_->click(name, &detail), engine::UiSystem::ClickResult::Clicked) << name << ": " << detail;
}

std::vector<Json> MenuFixture::events(const std::string& ev) const {
    std::vector<Json> out;
    // Every trace line is taken to have "ev". The filter on a key asks contains first, because []
    // on a const Json requires the key to exist. Matches are copied, so they survive
    // trace_.clear().
    for (const Json& j : trace_)
        if (j["ev"] == ev) out.push_back(j);
    return out;
}

std::vector<Json> MenuFixture::events(const std::string& ev, const std::string& key,
                                      const Json& value) const {
    std::vector<Json> out;
    for (const Json& j : events(ev))
        if (j.contains(key) && j[key] == value) out.push_back(j);
    return out;
}

}  // namespace menutest
