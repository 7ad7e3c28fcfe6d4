#include "weapons/weaponsfixture.h"

#include "weapons/family/swingweapon.h"

#include "engine/input/inputconfig.h"
#include "weapons/family/firearm.h"
#include "weapons/family/flashlight.h"
#include "weapons/family/meleeweapon.h"

namespace nstest {

// Weapons find the mover by these field names rather than by its class, so the strings have to
// stay as they are even if a C++ member is renamed.
NS_REGISTER(TestMover) {
    c.field("running", &TestMover::running);
    c.field("climbladder", &TestMover::climbladder);
    c.field("canclimb", &TestMover::canclimb);
    c.field("respondstoInput", &TestMover::respondstoInput);
}

NS_REGISTER(DamageLog) {
    c.op("Damage", &DamageLog::Damage);
}

NS_REGISTER(TestRecoil) {
    c.op("dorecoil", &TestRecoil::dorecoil);
}

NS_REGISTER(WeaponProbe) {
    c.op("doNormal", &WeaponProbe::doNormal);
    c.op("doRetract", &WeaponProbe::doRetract);
    c.op("pickAmmo", &WeaponProbe::pickAmmo);
}

// The base set-up has to run first, since engine_ is used right after it. If the bundled input
// settings do not load, ASSERT_TRUE returns with input_ still null and GoogleTest skips the test
// body.
void WeaponsFixture::SetUp() {
    EngineFixture::SetUp();
    engine::InputConfig config;
    ASSERT_TRUE(engine::InputConfig::load_bundled(&config));
    // The unique_ptr hands the system over to the engine; input_ is a plain pointer for the
    // scripting helpers and must not be deleted here.
    input_ = engine_->add_system(std::make_unique<engine::InputSystem>(std::move(config)));
    engine_->add_system(std::make_unique<engine::PhysicsWorld>());
    engine_->add_system(std::make_unique<engine::AnimationSystem>());
    engine_->add_system(std::make_unique<engine::AudioSystem>(engine::make_audio_backend(true)));
    engine_->add_system(std::make_unique<engine::ParticleSystemUpdater>())
        ->set_collision_query(engine::physics_particle_collisions());
    engine_->add_system(std::make_unique<engine::RenderWorld>());
}

void WeaponsFixture::press(const std::string& button) {
    input_->script_source().set_button(button, true);
}

void WeaponsFixture::release(const std::string& button) {
    input_->script_source().set_button(button, false);
}

void WeaponsFixture::tap(const std::string& button) {
    input_->script_source().tap(button);
}

void WeaponsFixture::axis(const std::string& name, float value) {
    input_->script_source().set_axis(name, value);
}

void WeaponsFixture::run(double seconds) {
    // The small margin keeps rounding in the clock from costing one more frame: run(0.5) is 30
    // steps of 1/60 s. A part of a frame counts as a whole one, so run(0.02) steps twice, and zero
    // seconds step nothing.
    const double until = engine::Time::time_precise() + seconds - 1e-6;
    while (engine::Time::time_precise() < until) step();
}

engine::GameObject* WeaponsFixture::wall(const std::string& name, engine::math::Vec3 pos,
                                         engine::math::Vec3 size, const std::string& tag) {
    engine::GameObject* o = make(name);
    o->set_tag(tag);
    o->transform().set_position(pos);
    o->add_component<engine::BoxCollider>()->set_size(size);
    return o;
}

// Gravity is off, so the body stays at the height it was given until something pushes it.
engine::GameObject* WeaponsFixture::body(const std::string& name, engine::math::Vec3 pos,
                                         engine::math::Vec3 size, float mass, const std::string& tag) {
    engine::GameObject* o = wall(name, pos, size, tag);
    auto* rb = o->add_component<engine::Rigidbody>();
    rb->set_mass(mass);
    rb->set_use_gravity(false);
    return o;
}

// EXPECT is used because ASSERT cannot return from a function with a result. A missing template
// fails the test but lets it go on, so callers can get null.
const engine::Template* WeaponsFixture::tpl(const std::string& name) {
    auto t = engine::Assets::get<engine::Template>(name);
    EXPECT_TRUE(t) << t.message();
    return t.value_or(nullptr);
}

const engine::AudioClip* WeaponsFixture::sound(const std::string& name) {
    auto c = engine::Assets::get<engine::AudioClip>(name);
    EXPECT_TRUE(c) << c.message();
    return c.value_or(nullptr);
}

std::vector<engine::GameObject*> WeaponsFixture::named(const std::string& name) const {
    std::vector<engine::GameObject*> out;
    // Destroyed objects can still be in the scene's list, so they are skipped to count just the
    // live ones.
    for (const auto& o : scene_->objects())
        if (!o->destroyed() && o->name() == name) out.push_back(o.get());
    return out;
}

int WeaponsFixture::count(const std::string& name) const {
    return static_cast<int>(named(name).size());
}

raycastfire* WeaponsFixture::hitscan(engine::GameObject* shooter) {
    auto* r = shooter->add_component<raycastfire>();
    r->mask = engine::LayerMask::default_raycast();
    r->linetemplate = tpl("weapons/tracer");
    r->impactnormal = tpl("weapons/impacts/normal");
    r->impactconcrete = tpl("weapons/impacts/concrete");
    r->impactwood = tpl("weapons/impacts/wood");
    r->impactblood = tpl("weapons/impacts/blood");
    r->impactwater = tpl("weapons/impacts/water");
    r->impactmetal = tpl("weapons/impacts/metal");
    r->impactglass = tpl("weapons/impacts/glass");
    r->impactmelee = tpl("weapons/impacts/melee");
    r->impactnodecal = tpl("weapons/impacts/nodecal");
    return r;
}

WeaponsFixture::Rig WeaponsFixture::rig() {
    Rig r;
    r.body = make("playerController");
    r.body->set_tag("Player");
    r.body->set_layer(9);
    r.mover = r.body->add_component<TestMover>();
    r.inventory = r.body->add_component<weaponselector>();
    engine::GameObject* eye = make("Eye", r.body);
    eye->transform().set_local_position({0, 1.75f, 0});
    r.recoil = eye->add_component<TestRecoil>();
    engine::GameObject* main = make("Main", eye);
    main->set_tag(engine::kMainCameraTag);
    r.main = main->add_component<engine::Camera>();
    engine::GameObject* wcam = make("WeaponCam", main);
    r.weaponcam = wcam->add_component<engine::Camera>();
    r.weaponcam->depth = 1;
    engine::GameObject* rays = make("RayFirer", wcam);
    r.rays = hitscan(rays);
    // Every layer but 2, 8 and 9 (the bits 0x304 cleared). Layer 9 is the one given to the
    // player's body above, so the two have to change together. This replaces the default mask
    // hitscan() set.
    r.rays->mask = engine::LayerMask(~((1u << 2) | (1u << 8) | (1u << 9)));
    r.holder = make("Holder", wcam);
    r.aim = make("AIM");
    r.inventory->AIM = r.aim;
    // Gives the ammo list 33 entries of zero, so indices 0 to 32 exist and a test can set a
    // reserve directly.
    r.inventory->WeaponsAmmo.assign(33, 0);
    return r;
}

engine::GameObject* WeaponsFixture::weapon(const Rig& r, const std::string& name) {
    engine::GameObject* w = engine::instantiate(tpl(name), &r.holder->transform());
    EXPECT_TRUE(w);
    if (!w) return nullptr;
    // The first loop asks the registered class info for the field, not the C++ type, because the
    // member compiles for any Firearm; those that do not register it keep their own value.
    engine::Transform* rays = &r.rays->transform();
    // Only the hit-scan weapons have a ray firer; the launchers and bows shoot objects.
    for (auto* f : w->get_components_in_children<Firearm>(true))
        if (f->class_info().field("rayfirer")) f->rayfirer = rays;
    for (auto* f : w->get_components_in_children<flashlight>(true)) f->rayfirer = rays;
    for (auto* f : w->get_components_in_children<SwingWeapon>(true)) f->rayfirer = rays;
    for (auto* m : w->get_components_in_children<meleeWeapon>(true)) m->rayfirer = rays;
    return w;
}

}  // namespace nstest
