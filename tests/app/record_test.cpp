// Recording a run and playing it back: the replay's trace is the recorded run's byte for byte, with
// the files the run read gone; damaged and foreign recordings are refused; a cut-short recording
// plays as far as it goes; a replay that parts from the recording names the frame; a recording
// turns into a script that plays.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/automation/recording.h"
#include "support/enginefixture.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using nstest::run_nightshore;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < s.size()) {
        size_t nl = s.find('\n', at);
        if (nl == std::string::npos) nl = s.size();
        out.push_back(s.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

// A walk in the level: the radio answered, forwards with the view turning, a shot, a jump.
constexpr const char* kWalk =
    "0.5 click TextOkBtn\n"
    "17 click TextOkBtn\n"
    "17.2 axis Vertical 1\n"
    "17.5 axis Mouse_X 0.4\n"
    "18.5 axis Mouse_X 0\n"
    "19 tap Fire1\n"
    "19.5 tap Jump\n"
    "20 axis Horizontal -1\n"
    "20.8 axis Horizontal 0\n"
    "21 axis Vertical 0\n"
    "21.5 probe playerController\n";

class Recordings : public ::testing::Test {
protected:
    // Records the walk on seed `seed`, reading settings and ads from files of its own.
    fs::path record(uint64_t seed = 3) {
        const fs::path rec = dir_.path() / "walk.rec";
        const auto script = dir_.write("in/walk.script", kWalk);
        const auto settings =
            dir_.write("in/settings.json", "{\"Android_Priority\": 2, \"Android_Ads\": true}");
        const auto ads = dir_.write("in/ads.json", read_file("assets/settings/ads.json"));
        auto r = run_nightshore({"--headless", "--scene", "GamePlay", "--seed", std::to_string(seed),
                                 "--script", script.string(), "--settings", settings.string(), "--ads",
                                 ads.string(), "--data-dir", (dir_.path() / "data").string(), "--trace",
                                 (dir_.path() / "recorded.jsonl").string(), "--record", rec.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return rec;
    }
    nstest::RunResult replay(const fs::path& rec, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--replay", rec.string(), "--trace",
                                         (dir_.path() / "replayed.jsonl").string()};
        args.insert(args.end(), more.begin(), more.end());
        return run_nightshore(args);
    }
    std::string recorded() const { return read_file(dir_.path() / "recorded.jsonl"); }
    std::string replayed() const { return read_file(dir_.path() / "replayed.jsonl"); }
    engine::Recording decoded(const fs::path& rec) {
        engine::Recording r;
        EXPECT_TRUE(engine::Recording::load(rec.string(), &r));
        return r;
    }
    nstest::TempDir dir_;
};

TEST_F(Recordings, AHeadlessRunReplaysToTheSameTraceWithItsFilesAndDataGone) {
    const fs::path rec = record();
    // The recording holds what the run read: the script, the ads, the settings' answer, the keys.
    fs::remove_all(dir_.path() / "in");
    fs::remove_all(dir_.path() / "data");
    auto r = replay(rec);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("parts from the recording"), std::string::npos) << r.err;
    ASSERT_GT(recorded().size(), 1000u);
    EXPECT_TRUE(recorded() == replayed()) << "the replay's trace differs from the recorded one";
    // The player walked, so the comparison says something about play.
    const auto probes = nstest::only(nstest::read_trace((dir_.path() / "replayed.jsonl").string()), "probe");
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_FALSE(fs::exists(dir_.path() / "data"))
        << "a replay writes nothing where the recorded run kept its data";
}

TEST_F(Recordings, StoredKeysAtTheStartAreTheRecordedOnes) {
    // A revive flag in the store changes how the level starts; the replay must start the same way.
    const fs::path data = dir_.path() / "data";
    auto seed = run_nightshore(
        {"--headless", "--scene", "EngineCheck", "--frames", "1", "--data-dir", data.string()});
    ASSERT_EQ(seed.status, 0) << seed.err;
    const fs::path rec = dir_.path() / "keys.rec";
    // The menu's sound toggle is stored; a run that starts with it off plays no menu music.
    auto sound_off = dir_.write("off.script", "0.1 click MenuSoundOff\n2 quit\n");
    auto r = run_nightshore({"--headless", "--scene", "MainMenu", "--script", sound_off.string(),
                             "--data-dir", data.string(), "--frames", "30"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_nightshore({"--headless", "--scene", "MainMenu", "--seconds", "2", "--data-dir", data.string(),
                        "--trace", (dir_.path() / "recorded.jsonl").string(), "--record", rec.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(decoded(rec).header["prefs"].empty());
    fs::remove_all(data);
    r = replay(rec);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(recorded() == replayed());
}

TEST_F(Recordings, DamagedForeignAndMisusedRecordingsAreRefusedWithOneLine) {
    const fs::path rec = record();
    const std::string bytes = read_file(rec);
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x10;
    const auto damaged = dir_.write("damaged.rec", flipped);
    engine::Recording other = decoded(rec);
    other.header["version"] = "0.0-other";
    const auto foreign = dir_.write("foreign.rec", other.encode());
    const auto text = dir_.write("text.rec", kWalk);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--replay", damaged.string()}, "damaged.rec: damaged"},
        {{"--replay", foreign.string()}, "recorded by nightshore 0.0-other"},
        {{"--replay", text.string()}, "text.rec: not a recording"},
        {{"--replay", (dir_.path() / "missing.rec").string()}, "missing.rec: cannot be read"},
        {{"--to-script", (dir_.path() / "out.script").string()}, "--to-script"},
        {{"--replay", rec.string(), "--record", (dir_.path() / "again.rec").string()}, "--record"},
    };
    for (const auto& c : cases) {
        auto r = run_nightshore(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        const auto lines = r.err_lines();
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}

TEST_F(Recordings, AHeaderWithoutItsFilesOrWithKeysOutOfRangeIsNoCrash) {
    const fs::path rec = record();
    engine::Recording odd = decoded(rec);
    odd.header.erase("files");
    odd.header["prefs"] = {{"MenuSound", 5000000000LL}, {"Quality", "high"}, {"Vibration", -7}};
    auto r = replay(dir_.write("odd.rec", odd.encode()));
    // Without its kept script the replay reads the script's path, which this test removed first.
    EXPECT_TRUE(r.status == 0 || r.status == 2 || r.status == 3) << r.status << " " << r.err;
    fs::remove_all(dir_.path() / "in");
    r = replay(dir_.path() / "odd.rec");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("walk.script"), std::string::npos) << r.err;
}

TEST_F(Recordings, ACutShortRecordingPlaysAsFarAsItGoes) {
    const fs::path rec = record();
    const std::string bytes = read_file(rec);
    // The game was killed while it wrote: the end and part of the last second are missing.
    const auto cut = dir_.write("cut.rec", bytes.substr(0, bytes.size() * 2 / 3));
    auto r = replay(cut);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("cut short"), std::string::npos) << r.err;
    const auto whole = lines_of(recorded()), part = lines_of(replayed());
    ASSERT_GT(part.size(), 10u);
    ASSERT_LT(part.size(), whole.size());
    for (size_t i = 0; i < part.size(); ++i) ASSERT_EQ(part[i], whole[i]) << "line " << i + 1;
}

TEST_F(Recordings, AReplayThatPartsFromTheRecordingSaysAtWhichFrame) {
    const fs::path rec = record();
    engine::Recording changed = decoded(rec);
    // Move the player's noted position at the probe after frame 1200 (20 s in) by a metre.
    bool moved = false;
    for (auto& f : changed.frames)
        for (auto& e : f.events)
            if (e.kind == engine::RecordedEvent::Kind::Probe && !moved &&
                &f - changed.frames.data() == 1200) {
                e.x += 1.0f;
                moved = true;
            }
    ASSERT_TRUE(moved);
    auto r = replay(dir_.write("changed.rec", changed.encode()));
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("parts from the recording at frame 1200"), std::string::npos) << r.err;
}

TEST_F(Recordings, ARecordingBecomesAScriptThatWalksTheSameWay) {
    const fs::path rec = record();
    const fs::path out = dir_.path() / "converted.script";
    auto r = replay(rec, {"--to-script", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string script = read_file(out);
    for (const char* piece : {"axis Vertical 1", "press Fire1", "release Fire1", "press Jump",
                              "click TextOkBtn", "probe playerController"})
        EXPECT_NE(script.find(piece), std::string::npos) << piece << "\n" << script;
    // Played as a script, it ends where the recorded run ended.
    r = run_nightshore({"--headless", "--scene", "GamePlay", "--seed", "3", "--script", out.string(),
                        "--data-dir", (dir_.path() / "data2").string(), "--trace",
                        (dir_.path() / "script.jsonl").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto a = nstest::only(nstest::read_trace((dir_.path() / "recorded.jsonl").string()), "probe");
    const auto b = nstest::only(nstest::read_trace((dir_.path() / "script.jsonl").string()), "probe");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[0]["pos"][i].get<double>(), b[0]["pos"][i].get<double>(), 0.05) << i;
}

}  // namespace
