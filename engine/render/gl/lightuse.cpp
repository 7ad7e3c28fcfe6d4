/*
 * Counts the lights in a draw's slots by kind, then lets ShaderVariants adjust those counts to a
 * program's.
 */
#include "engine/render/gl/lightuse.h"

#include "engine/render/gl/shadervariants.h"

namespace engine {

int LightUse::slot_count(const LightTable::Slots& s) {
    int n = 0;
    while (n < LightTable::kPerDraw && s[static_cast<size_t>(n)] != LightTable::kNone) ++n;
    return n;
}

LightUse LightUse::of(const LightTable& table, const LightTable::Slots& s) {
    LightUse u;
    u.others = slot_count(s);
    // The table sorts directional lights first, so checking slot 0 is enough. A second one counts
    // among the others: directional, directional, spot gives two others, one a spot.
    if (u.others > 0 && table.light(s[0]).type == LightType::Directional) {
        u.sun = true;
        --u.others;
    }
    for (int i = u.sun ? 1 : 0; i < slot_count(s); ++i)
        if (table.light(s[static_cast<size_t>(i)]).type == LightType::Spot) ++u.spots;
    return u;
}

LightUse LightUse::for_program(bool vertex_lit) const {
    LightUse u = *this;
    ShaderVariants::program_lights(u.sun, vertex_lit, &u.others, &u.spots);
    return u;
}

}  // namespace engine
