#pragma once
// A headless engine with the input and interface systems and one canvas of 1280 x 720 units on
// a 1280 x 720 screen, and helpers to build interface trees in code.

#include <string>
#include <vector>

#include "engine/input/inputsystem.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvasgroup.h"
#include "engine/ui/image.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/text.h"
#include "engine/ui/uisystem.h"
#include "support/enginefixture.h"

namespace uitest {

using engine::math::Vec2;

// Operations for buttons to call; every call is recorded.
class UiTarget : public engine::Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Count(int i) { calls.push_back("Count " + std::to_string(i)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
};

class UiFixture : public nstest::EngineFixture {
protected:
    void SetUp() override;

    // An object with a RectTransform anchored at `anchor` of its parent, its centre `pos` canvas
    // units from there.
    engine::GameObject* rect(const std::string& name, engine::GameObject* parent, Vec2 pos, Vec2 size,
                             Vec2 anchor = Vec2(0.5f, 0.5f));
    // An image button calling UiTarget.Ping on `target_` (the binding is left out when `bind` is false).
    engine::Button* button(const std::string& name, engine::GameObject* parent, Vec2 pos,
                           Vec2 size = Vec2(100, 50), bool bind = true);
    // Centre of an object's rectangle in screen pixels.
    Vec2 centre(const engine::GameObject* o) const;
    void tap_at(Vec2 screen, int id = 0);
    size_t log_count(const std::string& fragment) const;

    engine::InputSystem* input_ = nullptr;
    engine::UiSystem* ui_ = nullptr;
    engine::GameObject* canvas_ = nullptr;
    UiTarget* target_ = nullptr;
};

// The same, with the assets folder in a fresh temporary folder (scenes and images written by the
// test).
class UiAssetsFixture : public UiFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    nstest::TempDir dir_;
};

}  // namespace uitest
