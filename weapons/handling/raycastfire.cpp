/*
 * Turns a shot or a blow into a ray from this object's position, then applies its effects to
 * whatever the ray meets. Both kinds of attack go through strike, which pushes and hurts first;
 * the visible part follows, a tracer for bullets and then an impact effect parented to the hit
 * object. Because the damage message may remove its target, the target is tested for being alive
 * again before its tag is read or an effect is attached.
 */
#include "weapons/handling/raycastfire.h"

#include <glm/gtx/quaternion.hpp>

#include "common/shared.h"
#include "common/weaponlinks.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/linerenderer.h"

NS_REGISTER(raycastfire) {
    c.field("force", &raycastfire::force);
    c.field("damage", &raycastfire::damage);
    c.field("range", &raycastfire::range);
    c.field("mask", &raycastfire::mask);
    c.field("projectilecount", &raycastfire::projectilecount);
    c.field("inaccuracy", &raycastfire::inaccuracy);
    c.field("linetemplate", &raycastfire::linetemplate);
    c.field("currentmuzzle", &raycastfire::currentmuzzle);
    c.field("impactnormal", &raycastfire::impactnormal);
    c.field("impactconcrete", &raycastfire::impactconcrete);
    c.field("impactwood", &raycastfire::impactwood);
    c.field("impactblood", &raycastfire::impactblood);
    c.field("impactwater", &raycastfire::impactwater);
    c.field("impactmetal", &raycastfire::impactmetal);
    c.field("impactglass", &raycastfire::impactglass);
    c.field("impactmelee", &raycastfire::impactmelee);
    c.field("impactnodecal", &raycastfire::impactnodecal);
    c.op("fire", &raycastfire::fire);
    c.op("firebullet", &raycastfire::firebullet);
    c.op("fireMelee", &raycastfire::fireMelee);
}

namespace {
constexpr float kMeleeSpread = 0.1f;
constexpr float kMeleeRange = 3.0f;
constexpr float kMeleeForce = 500.0f;
constexpr float kMeleeDamage = 50.0f;
}  // namespace

void raycastfire::fire() {
    for (int i = 0; i < projectilecount; ++i) firebullet();
}

// The spread works as a slope, not an angle: with 0.1 a ray that travels 100 units forward can end
// up to 10 units off along the up axis and as much along the right axis. The two offsets are drawn
// independently, so the pattern is square.
bool raycastfire::strike(float spread, float length, float push, float harm, engine::RaycastHit* hit) {
    const float a = engine::Random::range(-spread, spread);
    const float b = engine::Random::range(-spread, spread);
    const engine::math::Vec3 direction =
        transform().forward() + transform().up() * a + transform().right() * b;
    if (!engine::Physics::raycast(transform().position(), direction, length, hit, mask)) return false;
    // The push comes before the damage, since a receiver of the damage may destroy the object
    // together with its body.
    if (hit->rigidbody) hit->rigidbody->add_force_at_position(transform().forward() * push, hit->point);
    SendDamage(hit->transform->game_object(), harm);
    return true;
}

void raycastfire::firebullet() {
    engine::RaycastHit hit;
    // A miss ends here, with neither tracer nor impact.
    if (!strike(inaccuracy, range, force, damage, &hit)) return;
    const engine::math::Vec3 origin = transform().position();
    if (engine::GameObject* line = engine::instantiate(linetemplate, origin, transform().rotation())) {
        if (auto* lr = line->get_component<engine::LineRenderer>()) {
            // The muzzle only moves the visible start of the line; the ray itself began at this
            // object's position.
            lr->set_position(0, engine::alive(currentmuzzle) ? currentmuzzle->position() : origin);
            lr->set_position(1, hit.point);
        }
    }
    // A damage receiver may have destroyed what was hit at once; nothing is glued to a gone object.
    if (!engine::alive(hit.transform)) return;
    place_impact(impact_for_bullet(hit.transform->game_object()), hit);
}

// Not a pure lookup: "flesh" also triggers the monster's reaction, so call it once per pellet that
// hits. A tag outside the list gives null, which place_impact takes as no effect.
const engine::Template* raycastfire::impact_for_bullet(const engine::GameObject& hit) const {
    const std::string& tag = hit.tag();
    if (tag == "Untagged") return impactnormal;
    if (tag == "concrete") return impactconcrete;
    if (tag == "nodecal") return impactnodecal;
    if (tag == "metal") return impactmetal;
    if (tag == "wood") return impactwood;
    if (tag == "water") return impactwater;
    if (tag == "glass") return impactglass;
    if (tag == "flesh") {
        CallMonsterGetHit();
        return impactblood;
    }
    return nullptr;
}

void raycastfire::place_impact(const engine::Template* impact, const engine::RaycastHit& hit) const {
    if (!impact || !engine::alive(hit.transform)) return;
    // Up along the surface normal, then a random turn about that up axis.
    const engine::math::Quat onto = glm::rotation(engine::math::up(), engine::math::normalized(hit.normal));
    const float turn = static_cast<float>(engine::Random::range(-90, 90));
    // The right-hand factor applies first: the effect spins about its own up axis and is then
    // tipped onto the surface, so the random turn never tilts it off the normal.
    const engine::math::Quat rotation = onto * engine::math::angle_axis(turn, engine::math::up());
    engine::instantiate(impact, hit.point, rotation, hit.transform);
}

void raycastfire::fireMelee() {
    fireMelee(kMeleeDamage, kMeleeForce);
}

void raycastfire::fireMelee(float harm, float push) {
    engine::RaycastHit hit;
    if (!strike(kMeleeSpread, kMeleeRange, push, harm, &hit) || !engine::alive(hit.transform)) return;
    // Melee looks at one tag only, "HitBox", and does not call the monster's hit reaction.
    place_impact(hit.transform->game_object().compare_tag("HitBox") ? impactblood : impactmelee, hit);
}
