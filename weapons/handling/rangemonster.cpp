/*
 * Keeps a running total of the hits and logs it at each call.
 */
#include "weapons/handling/rangemonster.h"

#include <string>

NS_REGISTER(RangeMonster) {
    c.field("hits", &RangeMonster::hits);
    c.op("GetHit", &RangeMonster::GetHit);
}

void RangeMonster::GetHit() {
    hits += 1;
    engine::Log::info("GetHit " + std::to_string(hits));
}
