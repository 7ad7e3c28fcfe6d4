#pragma once
// A headless engine with the render systems added (render world, particle updater, null renderer).

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/linerenderer.h"
#include "engine/render/meshrenderer.h"
#include "engine/render/nullrenderer.h"
#include "engine/render/particlesystem.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"
#include "support/enginefixture.h"

namespace nstest {

class RenderFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        world_ = engine_->add_system(std::make_unique<engine::RenderWorld>());
        updater_ = engine_->add_system(std::make_unique<engine::ParticleSystemUpdater>());
        renderer_ = engine_->add_system(std::make_unique<engine::NullRenderer>());
    }

    // An object with a component of class T.
    template <class T>
    T* add(const std::string& name, engine::GameObject* parent = nullptr) {
        return make(name, parent)->add_component<T>();
    }

    const engine::DrawList& drawn() const { return renderer_->draw_list(); }

    engine::RenderWorld* world_ = nullptr;
    engine::ParticleSystemUpdater* updater_ = nullptr;
    engine::NullRenderer* renderer_ = nullptr;
};

}  // namespace nstest
