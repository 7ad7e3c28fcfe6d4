#pragma once
// Calls into components that other parts of the game provide (the ad door "RemoteValues", say) by
// class and operation name, so the caller needs neither their headers nor their presence: when no
// such component is loaded, or it has no such operation, nothing happens.

#include <string_view>

#include "engine/core/core.h"

// Calls `operation` on the first live component of that class in the loaded scenes; returns whether
// a component took the call.
bool CallIfPresent(std::string_view class_name, std::string_view operation, const engine::Value& arg = {});
