#pragma once
// Runs one of a component's hooks so that an exception it throws is logged (naming the hook, the
// class and the object) and stops nothing else: no exception crosses the frame loop.

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

template <class F>
void guarded(Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(std::string(hook) + " of " + c.class_name() + " on '" + c.game_object().path() +
                   "' failed: " + e.what());
    }
}

}  // namespace engine
