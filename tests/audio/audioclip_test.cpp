// Sound clips: WAV encodings, OGG Vorbis, bad files, asset names and clips in scene data.

#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "audio/audiotest.h"
#include "audio/oggencode.h"
#include "engine/audio/clipprefetch.h"
#include "engine/audio/oggstream.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/assetfiles.h"

namespace {

using engine::AudioClip;

// A file that cannot be opened gives an empty vector, because the stream iterator is at its end
// from the start. A missing test file therefore shows up as a failed decode in the test that uses
// it, not here. Binary mode keeps line-end bytes as they are on every platform.
std::vector<uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The path starts at the source tree, so the test does not depend on the folder it is run from.
std::vector<uint8_t> tone_ogg() {
    return read_file(std::filesystem::path(NS_SOURCE_DIR) / "tests/audio/data/tone.ogg");
}

// Zero crossings of one channel.
int crossings(const AudioClip& c, int channel) {
    // Samples are interleaved, so the previous sample of the same channel lies channels() places
    // back. The loop starts at the second frame, because the first has nothing before it: for
    // channel 1 of a stereo clip it compares index 3 with index 1, then 5 with 3. A sample of
    // exactly zero counts as positive.
    int n = 0;
    const auto& s = c.samples();
    for (size_t i = static_cast<size_t>(channel + c.channels()); i < s.size();
         i += static_cast<size_t>(c.channels()))
        if ((s[i - static_cast<size_t>(c.channels())] < 0) != (s[i] < 0)) n++;
    return n;
}

TEST(AudioClipDecode, ReadsEveryWavEncoding) {
    const std::vector<double> values = {0.0, 0.5, -0.5, 1.0, -1.0, 0.25};
    struct Case {
        const char* what;
        int format, bits, channels;
        int tolerance;  // in 16-bit steps
    } cases[] = {{"pcm 8", 1, 8, 1, 260},
                 {"pcm 16", 1, 16, 2, 1},
                 {"pcm 24", 1, 24, 1, 1},
                 {"pcm 32", 1, 32, 2, 1},
                 {"float 32", 3, 32, 1, 1},
                 {"float 64", 3, 64, 2, 1},
                 {"extensible 16", 0xFFFE, 16, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip_decoded =
            AudioClip::decode("t", nstest::wav_bytes(c.format, c.bits, c.channels, 22050, values), "wav");
        ASSERT_TRUE(clip_decoded) << clip_decoded.message();
        const auto& clip = *clip_decoded;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->rate(), 22050);
        ASSERT_EQ(clip->samples().size(), values.size());
        EXPECT_EQ(clip->frames(), values.size() / static_cast<size_t>(c.channels));
        EXPECT_DOUBLE_EQ(clip->length_precise(), static_cast<double>(clip->frames()) / 22050.0);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(clip->samples()[i], values[i] * 32767.0, c.tolerance) << "sample " << i;
    }
}

TEST(AudioClipDecode, RejectsWhatItCannotPlay) {
    std::vector<double> v(8, 0.1);
    auto no_data = nstest::wav_bytes(1, 16, 1, 8000, v);
    no_data[36] = 'j';  // the data chunk becomes an unknown chunk
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string format;
        const char* message;
    } cases[] = {
        {"empty", {}, "wav", "not a WAV file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "wav", "not a WAV file"},
        {"no data", no_data, "wav", "no data chunk"},
        {"3 channels", nstest::wav_bytes(1, 16, 3, 8000, v), "wav", "3 channels"},
        {"adpcm", nstest::wav_bytes(2, 16, 1, 8000, v), "wav", "unsupported WAV encoding"},
        {"12 bits", nstest::wav_bytes(1, 12, 1, 8000, v), "wav", "unsupported WAV encoding"},
        {"ogg garbage", nstest::wav_bytes(1, 16, 1, 8000, v), "ogg", "not a readable OGG Vorbis file"},
        {"mp3", nstest::wav_bytes(1, 16, 1, 8000, v), "mp3", "unknown sound format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = AudioClip::decode("t", c.bytes, c.format);
        EXPECT_FALSE(decoded);
        EXPECT_NE(decoded.message().find(c.message), std::string::npos) << decoded.message();
    }
}

TEST(AudioClipDecode, TruncatedDataKeepsTheWholeFramesItHas) {
    auto bytes = nstest::wav_bytes(1, 16, 2, 8000, std::vector<double>(100, 0.5));
    bytes.resize(bytes.size() - 3);  // one frame and a half missing
    auto clip_decoded = AudioClip::decode("t", bytes, "wav");
    ASSERT_TRUE(clip_decoded) << clip_decoded.message();
    const auto& clip = *clip_decoded;
    EXPECT_EQ(clip->frames(), 49u);
}

TEST(AudioClipDecode, ReadsOggVorbis) {
    // 0.3 s of stereo at 8000 frames per second: 440 Hz on the left, 660 Hz on the right.
    auto clip_decoded = AudioClip::decode("tone", tone_ogg(), "ogg");
    ASSERT_TRUE(clip_decoded) << clip_decoded.message();
    const auto& clip = *clip_decoded;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->rate(), 8000);
    EXPECT_NEAR(clip->length(), 0.3f, 0.002f);
    EXPECT_NEAR(crossings(*clip, 0), 264, 20);
    EXPECT_NEAR(crossings(*clip, 1), 396, 20);
}

// Points the asset system at a temporary folder with one good WAV, one good OGG and one broken
// OGG. The asset root is static and outlives a test, so it is saved before the change and put back
// afterwards, and the loaded assets are cleared on both sides.
class AudioAssets : public nstest::AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        old_root_ = engine::Assets::root();
        engine::Assets::set_root(dir_.path());
        engine::Assets::clear();
        // 4000 mono samples at 8000 frames per second last 0.5 s, the length the tests below
        // expect of this clip.
        std::vector<double> half_second(4000, 0.25);
        dir_.write("sounds/ui/click.wav", nstest::as_text(nstest::wav_bytes(1, 16, 1, 8000, half_second)));
        dir_.write("sounds/music/theme.ogg", nstest::as_text(tone_ogg()));
        // It begins with the mark of an Ogg page, so a check of the first four bytes alone would
        // let it through.
        dir_.write("sounds/broken.ogg", "OggS but not really");
    }
    void TearDown() override {
        engine::Assets::clear();
        engine::Assets::set_root(old_root_);
        AudioFixture::TearDown();
    }
    nstest::TempDir dir_;
    std::filesystem::path old_root_;
};

// A long OGG clip is streamed: loading looks only at its headers, yet the clip has exactly the
// length a whole decode gives (scenes and traces are timed by it).
TEST_F(AudioAssets, LongOggClipsStreamWithTheirExactLength) {
    std::vector<float> six_seconds(6 * 22050 + 17);
    for (size_t i = 0; i < six_seconds.size(); ++i)
        six_seconds[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    const std::vector<uint8_t> long_ogg = nstest::ogg_bytes(1, 22050, six_seconds);
    dir_.write("sounds/music/long.ogg", nstest::as_text(long_ogg));
    dir_.write("sounds/music/cut.ogg", nstest::as_text({long_ogg.begin(), long_ogg.begin() + 150}));
    auto found = engine::Assets::get<AudioClip>("music/long");
    ASSERT_TRUE(found) << found.message();
    const AudioClip* clip = *found;
    EXPECT_TRUE(clip->streamed());
    EXPECT_EQ(clip->frames(), six_seconds.size());
    auto whole_decoded = AudioClip::decode("whole", long_ogg, "ogg");
    ASSERT_TRUE(whole_decoded) << whole_decoded.message();
    const auto& whole = *whole_decoded;
    EXPECT_EQ(whole->frames(), clip->frames());
    EXPECT_EQ(clip->samples().size(), six_seconds.size());  // still decodable whole on request

    auto theme = engine::Assets::get<AudioClip>("music/theme");
    ASSERT_TRUE(theme) << theme.message();
    EXPECT_FALSE((*theme)->streamed());
    auto cut = engine::Assets::get<AudioClip>("music/cut");
    EXPECT_FALSE(cut);
    EXPECT_NE(cut.message().find("sounds/music/cut.ogg: not a readable OGG"), std::string::npos)
        << cut.message();
}

TEST_F(AudioAssets, NamesFindTheFileWithOrWithoutExtensionAndFolder) {
    for (const char* name : {"ui/click", "ui/click.wav", "sounds/ui/click.wav"}) {
        SCOPED_TRACE(name);
        auto found = engine::Assets::get<AudioClip>(name);
        ASSERT_TRUE(found) << found.message();
        const AudioClip* c = *found;
        EXPECT_EQ(c->name(), name);
        EXPECT_FLOAT_EQ(c->length(), 0.5f);
    }
    auto theme = engine::Assets::get<AudioClip>("music/theme");
    ASSERT_TRUE(theme) << theme.message();
    EXPECT_EQ((*theme)->channels(), 2);

    auto missing = engine::Assets::get<AudioClip>("ui/missing");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message().find("sounds/ui/missing.wav: cannot be read"), std::string::npos)
        << missing.message();
    auto broken = engine::Assets::get<AudioClip>("broken");
    EXPECT_FALSE(broken);
    EXPECT_NE(broken.message().find("sounds/broken.ogg: not a readable OGG"), std::string::npos)
        << broken.message();
}

TEST_F(AudioAssets, SceneSourcesLoadTheirClipAndPlayOnLoad) {
    dir_.write("scenes/Menu.json", R"({ "objects": [
        { "name": "Music", "components": [ { "type": "AudioSource",
            "fields": { "clip": "music/theme", "loop": true, "volume": 0.5 } } ] },
        { "name": "Click", "components": [ { "type": "AudioSource",
            "fields": { "clip": "ui/click", "play_on_awake": false } } ] } ] })");
    ASSERT_TRUE(engine_->load_first_scene("Menu"));
    auto* music = engine::find_object("Music")->get_component<engine::AudioSource>();
    auto* click = engine::find_object("Click")->get_component<engine::AudioSource>();
    ASSERT_TRUE(music && click);
    EXPECT_TRUE(music->is_playing());
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    EXPECT_FALSE(click->is_playing());
    // Music leaves out play_on_awake and still starts, so playing on load is the default. Click
    // turns it off, which leaves a single sound event in the trace.
    ASSERT_EQ(sounds_.size(), 1u);
    EXPECT_EQ(sounds_[0]["clip"], "music/theme");
    EXPECT_EQ(sounds_[0]["path"], "Music");

    dir_.write("scenes/Bad.json", R"({ "objects": [ { "name": "Wolf", "components": [
        { "type": "AudioSource", "fields": { "clip": "monster/howl" } } ] } ] })");
    engine::Status s = engine::validate_scene_file("Bad");
    ASSERT_FALSE(s);
    // The message has to lead a scene's author to the mistake: scene file, object, field and the
    // sound file that was looked for.
    for (const char* part : {"Bad.json", "Wolf", "clip", "sounds/monster/howl.wav"})
        EXPECT_NE(s.message().find(part), std::string::npos) << s.message();
}

// A loaded clip keeps only what it is; its samples come from the file again when asked for, the same
// as at load, or none when the file has changed since (the clip must not change under a voice).
TEST_F(AudioAssets, LoadedClipsDecodeTheirFileAgainWhenTheSamplesAreAskedFor) {
    const AudioClip* c = engine::Assets::get<AudioClip>("ui/click").value_or(nullptr);
    ASSERT_TRUE(c);
    const std::vector<int16_t> first = c->samples();
    ASSERT_EQ(first.size(), 4000u);
    EXPECT_NEAR(first[100], 0.25 * 32767, 2);
    c->drop_samples();
    EXPECT_EQ(c->samples(), first);

    c->drop_samples();
    dir_.write("sounds/ui/click.wav",
               nstest::as_text(nstest::wav_bytes(1, 16, 1, 8000, std::vector<double>(100, 0.5))));
    EXPECT_TRUE(c->samples().empty());
    EXPECT_FLOAT_EQ(c->length(), 0.5f);
    EXPECT_EQ(c->frames(), 4000u);

    // A clip made in code has no file to come back from: it keeps its samples.
    AudioClip made("made", 1, 8000, std::vector<int16_t>(10, 7));
    made.drop_samples();
    EXPECT_EQ(made.samples(), std::vector<int16_t>(10, 7));
}

// A scene change lets go of the clips only the scene left behind used: not those the new scene asks
// for (also through a template first built in the old scene), and not those of an object kept
// across scenes.
TEST_F(AudioAssets, SceneChangeReleasesOnlyTheClipsNothingUsesAnyMore) {
    std::vector<double> short_tone(800, 0.5);
    dir_.write("sounds/world/wind.wav", nstest::as_text(nstest::wav_bytes(1, 16, 1, 8000, short_tone)));
    dir_.write("templates/shot.json", R"({ "root": { "name": "Shot", "components": [
        { "type": "AudioSource", "fields": { "clip": "ui/click", "play_on_awake": false } } ] } })");
    dir_.write("scenes/Menu.json", R"({ "objects": [
        { "name": "Music", "components": [ { "type": "AudioSource", "fields": { "clip": "music/theme" } } ] },
        { "name": "Wind", "components": [ { "type": "AudioSource", "fields": { "clip": "world/wind" } } ] },
        { "template": "shot", "name": "MenuShot" } ] })");
    dir_.write("scenes/Level.json", R"({ "objects": [ { "template": "shot", "name": "LevelShot" } ] })");
    std::vector<std::string> released;
    const int listener =
        engine::Assets::on_release<AudioClip>([&](const AudioClip& c) { released.push_back(c.name()); });

    ASSERT_TRUE(engine_->load_first_scene("Menu"));
    engine::GameObject* wind = engine::find_object("Wind");
    ASSERT_TRUE(wind);
    engine::dont_destroy_on_load(wind);
    const AudioClip* wind_clip = wind->get_component<engine::AudioSource>()->clip();
    ASSERT_TRUE(engine_->load_first_scene("Level"));

    EXPECT_EQ(released, std::vector<std::string>{"music/theme"});
    auto* shot = engine::find_object("LevelShot")->get_component<engine::AudioSource>();
    ASSERT_TRUE(shot->clip());
    EXPECT_EQ(shot->clip(), engine::Assets::get<AudioClip>("ui/click").value_or(nullptr));
    EXPECT_EQ(shot->clip()->name(), "ui/click");
    EXPECT_EQ(wind->get_component<engine::AudioSource>()->clip(), wind_clip);
    EXPECT_EQ(engine::Assets::get<AudioClip>("world/wind").value_or(nullptr), wind_clip);

    // A scene that fails to build changes nothing.
    released.clear();
    EXPECT_FALSE(engine_->load_first_scene("Missing"));
    EXPECT_TRUE(released.empty());
    engine::Assets::remove_release_listener<AudioClip>(listener);
}

// An Ogg file's pages, each header and body as one piece.
std::vector<std::vector<uint8_t>> pages_of(const std::vector<uint8_t>& file) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    std::vector<std::vector<uint8_t>> pages;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        std::vector<uint8_t> bytes(page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
        pages.push_back(std::move(bytes));
    }
    ogg_sync_clear(&sync);
    return pages;
}

// Makes a page's checksum right again after a change.
void fix_checksum(std::vector<uint8_t>& page) {
    const size_t header = 27 + page[26];
    ogg_page p{page.data(), static_cast<long>(header), page.data() + header,
               static_cast<long>(page.size() - header)};
    ogg_page_checksum_set(&p);
}

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& pages) {
    std::vector<uint8_t> out;
    for (const auto& b : pages) out.insert(out.end(), b.begin(), b.end());
    return out;
}

// The file with the body of a middle sound page (neither a header page nor the last) overwritten
// by `fill`; its checksum made right again when `fix`.
std::vector<uint8_t> with_page_damaged(const std::vector<uint8_t>& good, uint8_t fill, bool fix) {
    auto pages = pages_of(good);
    EXPECT_GE(pages.size(), 5u) << "the clip needs sound pages of its own";
    std::vector<uint8_t>& victim = pages[pages.size() / 2 + 1];
    std::fill(victim.begin() + 27 + victim[26], victim.end(), fill);
    if (fix) fix_checksum(victim);
    return joined(pages);
}

// A short clip's loading reads its headers only, yet it has the length a whole decode gives and its
// samples on request. A file damaged past its headers is still found: broken pages at load (then
// decoded whole, as ever), a broken packet inside sound pages when first played (silent, one
// warning, its length kept, so what is timed by it goes on as loaded).
TEST_F(AudioAssets, ShortOggClipsAreCheckedByTheirHeadersAndDecodedWhenAskedFor) {
    // Noise, so that four seconds (short of streaming) fill many pages.
    std::vector<float> four_seconds(4 * 22050);
    uint32_t noise = 12345;
    for (float& v : four_seconds) {
        noise = noise * 1664525u + 1013904223u;
        v = 0.5f * (static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) - 0.5f);
    }
    const std::vector<uint8_t> good = nstest::ogg_bytes(1, 22050, four_seconds);
    const auto whole = AudioClip::decode("whole", good, "ogg");
    ASSERT_TRUE(whole) << whole.message();
    ASSERT_EQ((*whole)->frames(), four_seconds.size());

    dir_.write("sounds/world/hum.ogg", nstest::as_text(good));
    const AudioClip* hum = engine::Assets::get<AudioClip>("world/hum").value_or(nullptr);
    ASSERT_TRUE(hum);
    EXPECT_FALSE(hum->streamed());
    EXPECT_EQ(hum->frames(), four_seconds.size());
    EXPECT_EQ(hum->samples(), (*whole)->samples());

    // Broken pages: a bad checksum, a cut inside a page. Loaded as a whole decode makes them.
    const std::vector<uint8_t> bad_checksum = with_page_damaged(good, 0x5a, false);
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3));
    for (const auto& [name, bytes] : {std::pair{"flipped", bad_checksum}, std::pair{"cut", cut}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::OggStream::pages_intact(bytes));
        dir_.write(std::string("sounds/world/") + name + ".ogg", nstest::as_text(bytes));
        const auto decoded = AudioClip::decode(name, bytes, "ogg");
        ASSERT_TRUE(decoded) << decoded.message();
        const AudioClip* clip =
            engine::Assets::get<AudioClip>(std::string("world/") + name).value_or(nullptr);
        ASSERT_TRUE(clip);
        EXPECT_LT(clip->frames(), four_seconds.size());
        EXPECT_EQ(clip->frames(), (*decoded)->frames());
        EXPECT_EQ(clip->samples(), (*decoded)->samples());
    }

    // Sound pages holding packets that are not sound: the length is the declared one; the first
    // request for the samples finds the fault.
    const std::vector<uint8_t> bad_packets = with_page_damaged(good, 0xff, true);
    ASSERT_TRUE(engine::OggStream::pages_intact(bad_packets));
    const auto bad_decoded = AudioClip::decode("bad", bad_packets, "ogg");
    ASSERT_TRUE(!bad_decoded || (*bad_decoded)->frames() != four_seconds.size())
        << "the damage must change what the file decodes to";
    dir_.write("sounds/world/garbled.ogg", nstest::as_text(bad_packets));
    const AudioClip* garbled = engine::Assets::get<AudioClip>("world/garbled").value_or(nullptr);
    ASSERT_TRUE(garbled);
    EXPECT_EQ(garbled->frames(), four_seconds.size());
    // A chained file whose second part is in stereo: no voice can follow it.
    auto chained = pages_of(good);
    for (auto& page : pages_of(nstest::ogg_bytes(2, 22050, std::vector<float>(2 * 4000, 0.1f)))) {
        page[14] = 2;  // another serial number: a second link of the chain
        fix_checksum(page);
        chained.push_back(std::move(page));
    }
    dir_.write("sounds/world/chained.ogg", nstest::as_text(joined(chained)));
    auto refused = engine::Assets::get<AudioClip>("world/chained");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("sounds/world/chained.ogg: OGG file changes its channels or rate"),
              std::string::npos)
        << refused.message();

    std::vector<std::string> warnings;
    engine::Log::set_listener([&](std::string_view level, std::string_view line) {
        if (level == "warning") warnings.emplace_back(line);
    });
    EXPECT_TRUE(garbled->samples().empty());
    garbled->drop_samples();
    EXPECT_TRUE(garbled->samples().empty());
    engine::Log::set_listener(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("sounds/world/garbled.ogg"), std::string::npos) << warnings[0];
    EXPECT_EQ(garbled->frames(), four_seconds.size());
}

// Clips checked ahead on worker threads load as they do on the game thread alone: the same
// lengths, layouts and faults, and each clip made (its id) in the order the game thread asks.
TEST_F(AudioAssets, ClipsCheckedAheadLoadAsTheyDoAlone) {
    std::vector<float> six_seconds(6 * 22050);
    for (size_t i = 0; i < six_seconds.size(); ++i)
        six_seconds[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    const std::vector<uint8_t> long_ogg = nstest::ogg_bytes(1, 22050, six_seconds);
    const std::vector<uint8_t> tone = tone_ogg();
    dir_.write("sounds/music/long.ogg", nstest::as_text(long_ogg));
    dir_.write("sounds/world/cut.ogg", nstest::as_text({tone.begin(), tone.begin() + tone.size() * 3 / 4}));
    dir_.write("sounds/world/gone.ogg", nstest::as_text(tone));
    const std::vector<std::string> names = {"world/cut", "music/long", "broken", "music/theme",
                                            "world/gone.ogg"};
    struct Seen {
        std::string fault;
        size_t frames = 0;
        int channels = 0, rate = 0;
        bool streamed = false;
        bool operator==(const Seen&) const = default;
    };
    auto load_all = [&] {
        std::vector<Seen> seen;
        uint64_t last_id = 0;
        for (const std::string& n : names) {
            auto r = engine::Assets::get<AudioClip>(n);
            if (!r) {
                seen.push_back({r.message()});
                continue;
            }
            const AudioClip* c = *r;
            EXPECT_GT(c->id(), last_id) << n << ": clips are made in the order they are asked for";
            last_id = c->id();
            seen.push_back({"", c->frames(), c->channels(), c->rate(), c->streamed()});
        }
        return seen;
    };
    std::filesystem::remove(dir_.path() / "sounds/world/gone.ogg");
    const std::vector<Seen> alone = load_all();
    ASSERT_EQ(alone.size(), names.size());
    EXPECT_NE(alone[2].fault.find("sounds/broken.ogg: "), std::string::npos) << alone[2].fault;
    EXPECT_NE(alone[4].fault.find("sounds/world/gone.ogg: cannot be read"), std::string::npos)
        << alone[4].fault;
    EXPECT_TRUE(alone[1].streamed);

    engine::Assets::clear();
    dir_.write("sounds/world/gone.ogg", nstest::as_text(tone));
    std::vector<std::string> files = engine::AssetFiles::list("sounds", ".ogg");
    ASSERT_EQ(files.size(), 5u);
    engine::ClipPrefetch ahead(files);
    // Removed after it was listed (a worker may have read it already, or not): either way it is
    // what a load at that moment could find, and the rest are unchanged.
    std::filesystem::remove(dir_.path() / "sounds/world/gone.ogg");
    std::vector<Seen> prefetched = load_all();
    ASSERT_EQ(prefetched.size(), names.size());
    EXPECT_TRUE(prefetched[4].fault.empty() || prefetched[4].fault == alone[4].fault) << prefetched[4].fault;
    prefetched[4] = alone[4];
    EXPECT_TRUE(prefetched == alone);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(prefetched[i].fault + "/" + std::to_string(prefetched[i].frames),
                  alone[i].fault + "/" + std::to_string(alone[i].frames))
            << names[i];

    // Each listed file is handed over once; others are not the prefetch's.
    engine::OggProbe probe;
    EXPECT_FALSE(engine::ClipPrefetch::take("sounds/music/theme.ogg", &probe)) << "taken by the load above";
    EXPECT_FALSE(engine::ClipPrefetch::take("sounds/ui/click.wav", &probe));
}

// Every clip the game ships loads from its headers alone: its pages are whole and it decodes to
// exactly the length they declare (else it would play silent, and traces are timed by it).
TEST(BundledClips, EachDecodesToTheLengthItsHeadersDeclare) {
    const std::filesystem::path sounds = std::filesystem::path(NS_SOURCE_DIR) / "assets/sounds";
    int checked = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(sounds)) {
        if (e.path().extension() != ".ogg") continue;
        SCOPED_TRACE(e.path().string());
        auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(e.path()));
        EXPECT_TRUE(engine::OggStream::pages_intact(*bytes));
        engine::OggStream probe(bytes);
        ASSERT_TRUE(probe.open());
        const auto decoded = AudioClip::decode("bundled", *bytes, "ogg");
        ASSERT_TRUE(decoded) << decoded.message();
        EXPECT_EQ(probe.frames(), (*decoded)->frames());
        EXPECT_EQ(probe.channels(), (*decoded)->channels());
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no clips under " << sounds;
}

}  // namespace

// A damaged OGG file decodes to an error or to a clip, with everything it allocated freed (the
// sanitizer build checks for leaks), and never asks for more than a clip may hold.
TEST(AudioClipDecode, DamagedOggFilesEndInAnErrorOrAClip) {
    const std::vector<uint8_t> good = tone_ogg();
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
        bool must_fail;  // else either outcome is sound
    };
    std::vector<Damage> cases;
    // Cut inside the headers: nothing to play.
    for (size_t keep : {size_t{4}, size_t{28}, size_t{58}, size_t{200}})
        cases.push_back({"cut in the headers", {good.begin(), good.begin() + static_cast<long>(keep)}, true});
    for (size_t keep : {good.size() / 2, good.size() - 1})
        cases.push_back({"cut in the audio", {good.begin(), good.begin() + static_cast<long>(keep)}, false});
    for (size_t at : {size_t{5}, size_t{90}, size_t{120}, good.size() / 2}) {
        auto b = good;
        b[at] ^= 0xff;
        cases.push_back({"one byte flipped", b, false});
    }
    auto zeroed = good;
    std::fill(zeroed.begin() + 100, zeroed.end(), 0);
    cases.push_back({"setup and audio zeroed", zeroed, false});
    auto huge_rate = good;
    // The identification header's sample rate (the packet starts after the first page's 28-byte
    // header; the rate is its bytes 12 to 15): made 0xffffffff.
    for (size_t i = 28 + 12; i < 28 + 16; ++i) huge_rate[i] = 0xff;
    cases.push_back({"an absurd sample rate", huge_rate, true});
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = AudioClip::decode("t", c.bytes, "ogg");
        if (c.must_fail) {
            EXPECT_FALSE(decoded);
        }
        if (decoded) {
            EXPECT_LE((*decoded)->channels(), 2);
            EXPECT_LE((*decoded)->frames(), good.size() * 1000);
        } else {
            EXPECT_FALSE(decoded.message().empty());
        }
    }
}
