// The typewriter of the dialog lines: timing, restarts, stopped time and characters of every size.

#include <gtest/gtest.h>

#include "game/uitypingeffect.h"
#include "support/enginefixture.h"

namespace {

class Typing : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::GameObject* line = make("DialogText");
        text_ = line->add_component<engine::Text>();
        typer_ = line->add_component<UiTypingEffect>();
        typer_->speed = 0.1f;  // six frames a character
        step();
    }
    // Steps frame by frame for `seconds` and returns the text after each frame.
    std::vector<std::string> watch(double seconds) {
        std::vector<std::string> seen;
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            step();
            seen.push_back(text_->text());
        }
        return seen;
    }
    engine::Text* text_ = nullptr;
    UiTypingEffect* typer_ = nullptr;
};

TEST_F(Typing, ShowsTheFirstCharacterAtOnceThenOneEverySpeedSeconds) {
    // A text referenced elsewhere does not matter: the typer takes its own object's text.
    engine::Text* other = make("Other")->add_component<engine::Text>();
    typer_->txt = other;
    text_->set_text("old line");

    typer_->CallTxt("Run!");
    EXPECT_EQ(text_->text(), "R");
    EXPECT_EQ(typer_->txt, text_);
    EXPECT_EQ(typer_->story, "Run!");
    auto seen = watch(0.5);
    // seen[i] is (i + 1) / 60 s after the call: checked halfway between two characters.
    EXPECT_EQ(seen[3], "R");
    EXPECT_EQ(seen[9], "Ru");
    EXPECT_EQ(seen[15], "Run");
    EXPECT_EQ(seen[21], "Run!");
    EXPECT_EQ(seen.back(), "Run!");
    EXPECT_TRUE(other->text().empty());
    EXPECT_FALSE(typer_->is_routine_running("PlayText")) << "ends after the wait behind the last character";
}

TEST_F(Typing, ANewLineCutsTheOldOneOffAndStartsFromEmpty) {
    typer_->CallTxt("abcdefgh");
    watch(0.25);
    ASSERT_EQ(text_->text(), "abc");
    typer_->CallTxt("XY");
    EXPECT_EQ(text_->text(), "X");
    for (const std::string& t : watch(1.0)) EXPECT_EQ(t.find_first_of("abcdefgh"), std::string::npos) << t;
    EXPECT_EQ(text_->text(), "XY");
}

TEST_F(Typing, StandsStillWhileTimeIsStoppedAndGoesOnAfter) {
    typer_->CallTxt("abcd");
    watch(0.15);
    ASSERT_EQ(text_->text(), "ab");
    engine::Time::set_time_scale(0);
    for (const std::string& t : watch(2.0)) EXPECT_EQ(t, "ab");
    engine::Time::set_time_scale(1);
    watch(0.3);
    EXPECT_EQ(text_->text(), "abcd");
}

TEST_F(Typing, AnEmptyLineClearsTheText) {
    text_->set_text("left over");
    typer_->CallTxt("");
    EXPECT_EQ(text_->text(), "");
    watch(0.5);
    EXPECT_EQ(text_->text(), "");
    EXPECT_FALSE(typer_->is_routine_running("PlayText"));
}

TEST_F(Typing, CharactersAreNeverSplitAndTakeTheTimeOfTheirUnits) {
    // "é" is one unit, the face two (it lies beyond the basic plane), "a" one.
    typer_->CallTxt(
        "\xC3\xA9\xF0\x9F\x98\x80"
        "a");
    EXPECT_EQ(text_->text(), "\xC3\xA9");
    auto seen = watch(0.5);
    EXPECT_EQ(seen[9], "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(seen[15], "\xC3\xA9\xF0\x9F\x98\x80") << "the second unit only waits";
    EXPECT_EQ(seen[21],
              "\xC3\xA9\xF0\x9F\x98\x80"
              "a");
    // A stray byte is a character of its own, kept as it is.
    typer_->CallTxt("\xFFz");
    EXPECT_EQ(text_->text(), "\xFF");
    watch(0.2);
    EXPECT_EQ(text_->text(), "\xFFz");
}

}  // namespace
