// The recording file: every kind of event comes back as it went in, a recording cut short between
// chunks still reads, and damage or another format is refused with the file's name.

#include <gtest/gtest.h>

#include "engine/automation/recording.h"

namespace {

using engine::RecordedEvent;
using engine::RecordedFrame;
using engine::Recording;
using Kind = RecordedEvent::Kind;

RecordedEvent ev(Kind k) {
    RecordedEvent e;
    e.kind = k;
    return e;
}

// One event of each kind, with values that need their full width (fractions, negatives, large ids).
std::vector<RecordedEvent> one_of_each() {
    std::vector<RecordedEvent> out;
    RecordedEvent e = ev(Kind::Key);
    e.name = "Left Shift";
    e.alt = "Right Shift";
    e.on = true;
    out.push_back(e);
    e = ev(Kind::MouseButton);
    e.id = 3;
    e.on = true;
    e.x = 640;
    e.y = 359.5f;
    out.push_back(e);
    e = ev(Kind::MouseMove);
    e.x = 12;
    e.y = -4;
    e.z = -37;
    e.w = 0.25f;
    out.push_back(e);
    for (Kind k : {Kind::TouchDown, Kind::TouchMove, Kind::TouchUp}) {
        e = ev(k);
        e.id = 1234567890123;
        e.x = 0.125f;
        e.y = 0.9f;
        out.push_back(e);
    }
    e = ev(Kind::Stick);
    e.id = 1;
    e.x = -0.75f;
    e.y = 0.3f;
    out.push_back(e);
    e = ev(Kind::Trigger);
    e.name = "Pad Right Trigger";
    e.x = 0.6f;
    out.push_back(e);
    e = ev(Kind::PadButton);
    e.name = "Pad A";
    out.push_back(e);
    out.push_back(ev(Kind::PadReset));
    out.push_back(ev(Kind::ReleaseAll));
    e = ev(Kind::Screen);
    e.id = 2560;
    e.x = 1080;
    e.y = 2;
    e.z = 2;
    out.push_back(e);
    e = ev(Kind::Pause);
    e.on = true;
    out.push_back(e);
    out.push_back(ev(Kind::Quit));
    e = ev(Kind::Delivery);
    e.id = 42;
    e.value = 0.51234567890123;
    out.push_back(e);
    e = ev(Kind::SourceRead);
    e.on = false;
    e.text = std::string("connection refused\0 and more", 28);
    out.push_back(e);
    e = ev(Kind::WallClock);
    e.value = 1780344000.123456;
    out.push_back(e);
    e = ev(Kind::Probe);
    e.x = -31.8f;
    e.y = 1.05f;
    e.z = 29.4f;
    out.push_back(e);
    return out;
}

Recording sample(size_t frames) {
    Recording r;
    r.header["version"] = "test";
    r.header["args"] = {"--headless", "--scene", "GamePlay"};
    const auto events = one_of_each();
    for (size_t i = 0; i < frames; ++i) {
        RecordedFrame f;
        f.dt = (i % 7 == 3) ? 0.0213 : 1.0 / 60.0;  // a window's uneven frames
        if (i % 5 == 0) f.events = {events[i % events.size()]};
        if (i == 1) f.events = events;
        r.frames.push_back(f);
    }
    RecordedFrame last;  // the window closed after the last step
    last.stepped = false;
    last.events = {ev(Kind::Quit)};
    r.frames.push_back(last);
    return r;
}

TEST(RecordingFile, EveryEventAndTimeStepComesBackAsItWentIn) {
    const Recording r = sample(200);  // several chunks
    Recording back;
    ASSERT_TRUE(Recording::decode(r.encode(), "r.rec", &back));
    EXPECT_TRUE(back.complete);
    EXPECT_EQ(back.header, r.header);
    ASSERT_EQ(back.frames.size(), r.frames.size());
    for (size_t i = 0; i < r.frames.size(); ++i) {
        EXPECT_EQ(back.frames[i].stepped, r.frames[i].stepped) << i;
        EXPECT_EQ(back.frames[i].dt, r.frames[i].dt) << i;
        EXPECT_EQ(back.frames[i].events, r.frames[i].events) << i;
    }
}

TEST(RecordingFile, AQuietSecondTakesAFewBytesAFrame) {
    Recording r;
    r.header["version"] = "test";
    for (int i = 0; i < 600; ++i) {
        RecordedFrame f;
        f.dt = 1.0 / 60.0;
        RecordedEvent m = ev(Kind::MouseMove);  // the mouse moving every frame: the common case
        m.x = static_cast<float>(400 + i % 50);
        m.y = 300;
        m.z = 3;
        m.w = -1;
        f.events = {m};
        r.frames.push_back(f);
    }
    // Ten seconds of a moving mouse stay under the kilobyte a second the format is made for.
    EXPECT_LT(r.encode().size(), 10u * 1024u);
}

TEST(RecordingFile, ACutShortRecordingReadsUpToItsLastWholeChunk) {
    const std::string whole = sample(200).encode();
    Recording back;
    // The end chunk and half of the last frames chunk are gone: the game was killed.
    ASSERT_TRUE(Recording::decode(whole.substr(0, whole.size() - 40), "r.rec", &back));
    EXPECT_FALSE(back.complete);
    EXPECT_EQ(back.frames.size() % Recording::kFramesPerChunk, 0u);
    EXPECT_GE(back.frames.size(), Recording::kFramesPerChunk);
}

TEST(RecordingFile, DamageAndOtherFilesAreRefusedNamingTheFile) {
    const std::string whole = sample(100).encode();
    std::string flipped = whole;
    flipped[whole.size() / 2] ^= 0x20;
    std::string format = whole;
    format[5] = 9;
    std::string header_only_magic = whole.substr(0, 7);
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a flipped bit", flipped, "damaged"},
        {"another format", format, "format 9"},
        {"a text file", "0 quit\n", "not a recording"},
        {"no header", header_only_magic, "no header"},
        {"empty", "", "not a recording"},
    };
    for (const auto& c : cases) {
        Recording back;
        engine::Status s = Recording::decode(c.bytes, "bad.rec", &back);
        ASSERT_FALSE(s) << c.what;
        EXPECT_EQ(s.message().rfind("bad.rec: ", 0), 0u) << s.message();
        EXPECT_NE(s.message().find(c.says), std::string::npos) << c.what << ": " << s.message();
    }
}

}  // namespace
