/*
 * Finds the component and its operation by name at each call and reports false when no component
 * is found.
 */
#include "game/servicecall.h"

#include "common/weaponlinks.h"

bool CallIfPresent(std::string_view class_name, std::string_view operation, const engine::Value& arg) {
    engine::Component* c = FindComponentOfClass(class_name);
    return c && engine::call_operation(*c, operation, arg);
}
