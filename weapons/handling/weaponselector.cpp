/*
 * Runs the player's weapon inventory: what is owned, the rounds in magazine and reserve, the
 * selection grid and the change of the weapon in hand. Each frame update saves the current
 * magazine, handles the grid, refreshes the ammunition display and follows the ladder state.
 * Changes of weapon from the grid, the ladder and the level's operations all end in start_switch,
 * which sets weaponInHand at once and leaves the timed part to the single routine "switchWeapon".
 * An index of -1 means empty hands, and the grid and the ladder each remember what they put away.
 */
#include "weapons/handling/weaponselector.h"

#include <algorithm>
#include <string>

#include "engine/input/input.h"

NS_REGISTER(weaponselector) {
    c.field("Weapons", &weaponselector::Weapons);
    c.field("HaveWeapons", &weaponselector::HaveWeapons);
    c.field("WeaponsAmmo", &weaponselector::WeaponsAmmo);
    c.field("currentammo", &weaponselector::currentammo);
    c.field("grenade", &weaponselector::grenade);
    c.field("lastGrenade", &weaponselector::lastGrenade);
    c.field("canswitch", &weaponselector::canswitch);
    c.field("hideweapons", &weaponselector::hideweapons);
    c.field("oldhideweapons", &weaponselector::oldhideweapons);
    c.field("previousWeapon", &weaponselector::previousWeapon);
    c.field("weaponInHand", &weaponselector::weaponInHand);
    c.field("AIM", &weaponselector::AIM);
    c.field("ammotext", &weaponselector::ammotext);
    c.field("grenadetext", &weaponselector::grenadetext);
    c.field("oldAmmo", &weaponselector::oldAmmo);
    c.field("oldTotalAmmo", &weaponselector::oldTotalAmmo);
    c.field("switchsound", &weaponselector::switchsound);
    c.field("myaudioSource", &weaponselector::myaudioSource);
    c.field("myaudio", &weaponselector::myaudio);
    c.field("inventoryOn", &weaponselector::inventoryOn);
    c.field("oldinventoryOn", &weaponselector::oldinventoryOn);
    c.field("weaponsprites", &weaponselector::weaponsprites);
    c.field("weaponspritetemplate", &weaponselector::weaponspritetemplate);
    c.field("mycanvas", &weaponselector::mycanvas);
    c.field("categorieslist", &weaponselector::categorieslist);
    c.field("currentrow", &weaponselector::currentrow);
    c.field("currentweapon", &weaponselector::currentweapon);
    c.field("weaponIndex", &weaponselector::weaponIndex);
    c.field("sUI", &weaponselector::sUI);
    c.field("vUI1", &weaponselector::vUI1);
    c.field("vUI2", &weaponselector::vUI2);
    c.field("hUI1", &weaponselector::hUI1);
    c.field("hUI2", &weaponselector::hUI2);
    c.field("vUI1number", &weaponselector::vUI1number);
    c.field("vUI2number", &weaponselector::vUI2number);
    c.field("hUI1number", &weaponselector::hUI1number);
    c.field("hUI2number", &weaponselector::hUI2number);
    c.field("selectColor", &weaponselector::selectColor);
    c.field("deselectColor", &weaponselector::deselectColor);
    c.field("selectedrowColor", &weaponselector::selectedrowColor);
    c.field("lockedColor", &weaponselector::lockedColor);
    c.field("selectedposition", &weaponselector::selectedposition);
    c.field("vertical1", &weaponselector::vertical1);
    c.field("vertical2", &weaponselector::vertical2);
    c.field("horizontal1", &weaponselector::horizontal1);
    c.field("horizontal2", &weaponselector::horizontal2);
    c.field("selectInterval", &weaponselector::selectInterval);
    c.field("nextselect", &weaponselector::nextselect);
    c.field("uiswitchsound", &weaponselector::uiswitchsound);
    c.field("uiswitchsound2", &weaponselector::uiswitchsound2);
    c.op("InitCurrentWeaponAmmo", &weaponselector::InitCurrentWeaponAmmo);
    c.op("UpdateCurrentWeaponAmmo", &weaponselector::UpdateCurrentWeaponAmmo);
    c.op("GiveWeapon", &weaponselector::GiveWeapon);
    c.op("playSwithSound", &weaponselector::playSwithSound);
    c.op("showAIM", &weaponselector::showAIM);
    c.op("TorchLightOn", &weaponselector::TorchLightOn);
    c.op("TorchLightOff", &weaponselector::TorchLightOff);
    c.op("ShotGunOn", &weaponselector::ShotGunOn);
    c.op("ShotGunOff", &weaponselector::ShotGunOff);
}

namespace {
constexpr float kHideWait = 0.15f;
constexpr float kSelectWait = 0.5f;
constexpr int kCartridgeIcons = 4;  // icons 0..4 follow the magazine
}  // namespace

// Each row is a category and each cell an index into Weapons, HaveWeapons, WeaponsAmmo and
// weaponsprites. The rows differ in length and need not be consecutive (32 closes the fourth), so
// a weapon number has to be read from here and cannot be computed from row and column.
const std::vector<std::vector<int>>& weaponselector::grid() {
    static const std::vector<std::vector<int>> rows = {
        {0, 1, 2, 3},     {4, 5, 6, 7, 8},
        {9, 10, 11, 12},  {13, 14, 15, 16, 17, 18, 32},
        {19, 20, 21, 22}, {23, 24, 25, 26, 27, 28, 29},
        {30, 31},
    };
    return rows;
}

// Null for an index outside the list, -1 included, and for a weapon that has been destroyed;
// callers test the result before using it.
engine::GameObject* weaponselector::weapon(int index) const {
    if (index < 0 || index >= static_cast<int>(Weapons.size()) || !engine::alive(Weapons[index]))
        return nullptr;
    return &Weapons[index]->game_object();
}

int weaponselector::row_length(int row) const {
    return static_cast<int>(grid()[row].size());
}

void weaponselector::start() {
    playercontrol_.bind(&game_object());
    for (size_t i = 0; i < Weapons.size(); ++i)
        if (engine::GameObject* w = weapon(static_cast<int>(i))) w->set_active(false);

    // The player begins with 10 grenades and empty hands, whatever these fields held before.
    currentweapon = 0;
    grenade = 10;
    canswitch = true;
    weaponInHand = -1;
    // A scene that lists what the player owns keeps it (weapons beyond the list are not owned);
    // without a list every weapon is owned.
    if (HaveWeapons.empty())
        HaveWeapons.assign(Weapons.size(), true);
    else
        HaveWeapons.resize(Weapons.size(), false);
    if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
    if (WeaponsAmmo.size() < Weapons.size()) WeaponsAmmo.resize(Weapons.size(), 0);
    retracting_.assign(Weapons.size(), false);
    // -1 marks a magazine not recorded yet; magazine_of then asks the weapon itself.
    magazines_.assign(Weapons.size(), -1);

    inventoryOn = oldinventoryOn = false;
    currentrow = 0;
    hUI1number = 1;
    hUI2number = 2;
    vUI1number = currentweapon + 1;
    vUI2number = currentweapon + 2;

    // Built with the same shape as grid(), with null where a sprite is missing, so that a valid
    // cell of the grid is a valid cell here too. It has to be filled before the icons are made,
    // because show_icon takes their sprites from it.
    categorieslist.clear();
    for (const auto& row : grid()) {
        std::vector<const engine::Sprite*> icons;
        for (int index : row)
            icons.push_back(index < static_cast<int>(weaponsprites.size()) ? weaponsprites[index] : nullptr);
        categorieslist.push_back(std::move(icons));
    }

    vUI1 = make_icon(0, 1, selectedrowColor, vertical1);
    vUI2 = make_icon(0, 2, selectedrowColor, vertical2);
    hUI1 = make_icon(1, 0, deselectColor, horizontal1);
    hUI2 = make_icon(2, 0, deselectColor, horizontal2);
    sUI = make_icon(currentrow, currentweapon, selectColor, selectedposition);
    set_icons_active(false);
}

engine::GameObject* weaponselector::make_icon(int row, int column, engine::Color tint,
                                              engine::math::Vec2 position) {
    engine::GameObject* icon =
        engine::instantiate(weaponspritetemplate, engine::math::Vec3(0.0f), engine::math::identity());
    if (!icon) return nullptr;
    if (mycanvas) icon->transform().set_parent(&mycanvas->transform(), false);
    if (auto* rect = icon->get_component<engine::RectTransform>()) rect->anchored_position = position;
    show_icon(icon, row, column, &tint);
    return icon;
}

// Row and column are not checked here; the caller passes a cell that exists. Without a tint the
// icon keeps its colour.
void weaponselector::show_icon(engine::GameObject* icon, int row, int column, const engine::Color* tint) {
    if (!icon) return;
    auto* image = icon->get_component<engine::Image>();
    if (!image) return;
    if (tint) image->color = *tint;
    image->sprite = categorieslist[row][column];
}

void weaponselector::set_icons_active(bool on) {
    for (engine::GameObject* icon : {sUI, vUI1, vUI2, hUI1, hUI2})
        if (engine::alive(icon)) icon->set_active(on);
}

namespace {
// Covers a trigger read as a button or as an axis; an axis value of 0.1 or less counts as
// released.
bool trigger_pulled() {
    return engine::Input::get_button("Fire1") || engine::Input::get_axis("Fire1") > 0.1f;
}
}  // namespace

void weaponselector::update() {
    // A pull that was already down when a switch began stays spent until the trigger is let go.
    if (trigger_spent_ && !trigger_pulled()) trigger_spent_ = false;
    fit_lists();
    // Only while the weapon in hand is really out. During a switch weaponInHand already names the
    // new weapon while currentammo still belongs to the old one, and saving then would mix up
    // their magazines.
    if (valid(weaponInHand) && weapon(weaponInHand) && weapon(weaponInHand)->active_self())
        magazines_[weaponInHand] = currentammo;
    if (grenadetext) grenadetext->set_text(std::to_string(grenade));

    if (engine::Input::get_button_down("Inventory") && canswitch && !playercontrol_.climbladder()) {
        inventoryOn = !inventoryOn;
        if (myaudio && switchsound) myaudio->play_one_shot(switchsound);
    }
    // The difference between the two flags marks the one frame in which the grid opens or closes,
    // so the weapon is put away or brought back once per change.
    if (inventoryOn != oldinventoryOn) {
        if (inventoryOn)
            open_grid();
        else
            close_grid();
    }

    if (inventoryOn) {
        playercontrol_.set_respondstoInput(false);
        navigate();
        wrap_and_clamp();
        redraw_icons();
        // Read after wrap_and_clamp, which brings row and column back into range. close_grid later
        // takes its choice from this value.
        weaponIndex = grid()[currentrow][currentweapon];
        // Must come before the choice below: that clears inventoryOn alone, and the difference
        // left behind makes the next update run close_grid, which draws the weapon.
        oldinventoryOn = inventoryOn;
        // A locked cell cannot be chosen: the trigger leaves the grid open on it.
        if (engine::Input::get_button_down("Fire1") && Owns(weaponIndex)) {
            trigger_spent_ = true;
            playSwithSound();
            inventoryOn = false;
        }
    } else {
        set_icons_active(false);
        playercontrol_.set_respondstoInput(true);
        oldinventoryOn = inventoryOn;
    }
    // After the grid's step, so that it shows the cell highlighted in this frame.
    refresh_ammo_text();
    show_cartridges();

    follow_ladder();
}

void weaponselector::follow_ladder() {
    // The change is taken at once, so that a climb puts the weapon away once (not every frame until
    // the first sequence ends) and the same weapon comes back at the top.
    if (hideweapons == oldhideweapons) return;
    oldhideweapons = hideweapons;
    if (hideweapons) {
        // Remembered before put_away, which sets weaponInHand to -1.
        before_ladder_ = weaponInHand;
        if (weaponInHand >= 0) put_away();
    } else if (!inventoryOn && before_ladder_ >= 0) {
        // Nothing has to be waited for on the way down, so the weapon is back 0.15 seconds after
        // the climb ends.
        start_switch(before_ladder_, 0.0f, kHideWait);
        before_ladder_ = -1;
    }
}

void weaponselector::open_grid() {
    // This has to be read first: put_away overwrites weaponInHand with -1.
    before_grid_ = weaponInHand;
    put_away();
}

void weaponselector::close_grid() {
    // An owned choice comes up; otherwise what was in hand when the grid opened comes back.
    const int chosen = Owns(weaponIndex) ? weaponIndex : before_grid_;
    before_grid_ = -1;
    // With empty hands before and a locked cell highlighted, chosen is -1 and the hands stay
    // empty.
    if (chosen >= 0) select(chosen);
}

// Sets both flags together, so update sees no change and does not run close_grid, which would
// bring up the highlighted weapon or the remembered one over what the caller asks for.
void weaponselector::close_grid_quietly() {
    inventoryOn = oldinventoryOn = false;
    before_grid_ = -1;
    set_icons_active(false);
    playercontrol_.set_respondstoInput(true);
}

// The saved magazine comes first, so a weapon put away with 3 rounds comes back with 3. The value
// from the weapon's own component serves only until one has been saved, and 0 is the answer when
// neither exists.
int weaponselector::magazine_of(int index) const {
    if (!valid(index)) return 0;
    if (index < static_cast<int>(magazines_.size()) && magazines_[index] >= 0) return magazines_[index];
    // A weapon never taken out yet: the magazine its behaviour was given.
    if (engine::GameObject* w = weapon(index))
        for (engine::Component* c : w->components())
            if (const engine::FieldInfo* f = c->class_info().field("currentammo"); f && f->write) {
                // Takes the field's value by its registered name, without knowing the component's
                // class. A value that is not an integer is passed over and the search moves on to
                // the next component.
                const auto j = f->write(*c);
                if (j.is_number_integer()) return j.get<int>();
            }
    return 0;
}

void weaponselector::refresh_ammo_text() {
    // While the grid is open it shows the highlighted weapon's own magazine and reserve.
    const int shown = inventoryOn ? weaponIndex : weaponInHand;
    const int magazine = inventoryOn ? magazine_of(shown) : currentammo;
    const int reserve = WeaponAmmo(valid(shown) ? shown : 0);
    // The text is rebuilt only when one of the two numbers changes.
    if (magazine == oldAmmo && reserve == oldTotalAmmo) return;
    oldAmmo = magazine;
    oldTotalAmmo = reserve;
    // A reserve of -1 blanks the text. WeaponAmmo also returns -1 for a number outside its list.
    if (ammotext)
        ammotext->set_text(reserve == -1 ? std::string()
                                         : std::to_string(magazine) + " / " + std::to_string(reserve));
}

void weaponselector::show_cartridges() {
    // The shotgun's cartridge icons show the magazine: they go out one by one as it empties and come
    // back as a reload fills it. Not while the grid shows another weapon's counts, nor while the
    // weapon in hand is still on its way up (the magazine is the one before it).
    if (inventoryOn) return;
    if (valid(weaponInHand) && !(weapon(weaponInHand) && weapon(weaponInHand)->active_self())) return;
    CartridgeDisplay* display = CartridgeDisplay::current();
    if (!display || !display->gun_equipped()) return;
    const auto& icons = display->cartridge_icons();
    // With 3 rounds in the magazine, icons 0 to 2 are lit and 3 and 4 are dark; 5 rounds or more
    // light all five.
    for (int k = 0; k <= kCartridgeIcons && k < static_cast<int>(icons.size()); ++k)
        if (engine::alive(icons[k])) icons[k]->set_active(k < currentammo);
}

// Moves the highlight and the neighbours shown beside it by one step. The numbers may leave the
// grid here, below 0 or past the end, so wrap_and_clamp has to run before they are used as
// indices.
void weaponselector::navigate() {
    const float now = engine::Time::time();
    // Both axes share nextselect, so a held stick repeats once per selectInterval. The horizontal
    // axis is tested first, so with a positive interval a diagonal push changes only the row.
    auto may_step = [&] { return now > nextselect && canswitch && !hideweapons; };
    const float h = engine::Input::get_axis("Horizontal");
    if (h != 0 && may_step()) {
        nextselect = now + selectInterval;
        if (myaudio && uiswitchsound) myaudio->play_one_shot(uiswitchsound);
        const int r = currentrow;
        currentweapon = 0;
        // Left goes to the next row and right to the previous one; either way the highlight starts
        // again at the row's first weapon.
        if (h < 0) {
            currentrow = r + 1;
            hUI1number = r + 2;
            hUI2number = r + 3;
        } else {
            hUI1number = r;
            currentrow = r - 1;
            hUI2number = r + 1;
        }
    }
    const float v = engine::Input::get_axis("Vertical");
    if (v != 0 && may_step()) {
        nextselect = now + selectInterval;
        if (myaudio && uiswitchsound2) myaudio->play_one_shot(uiswitchsound2);
        const int c = currentweapon;
        // Up goes to the previous weapon of the row, down to the next.
        if (v > 0) {
            vUI1number = c;
            currentweapon = c - 1;
            vUI2number = c + 1;
        } else {
            currentweapon = c + 1;
            vUI1number = c + 2;
            vUI2number = c + 3;
        }
    }
}

// Brings the results of navigate back into the grid, each end leading round to the other. Going
// left from the last of the seven rows gives row 7 with neighbours 8 and 9, which become 0, 1 and
// 2.
void weaponselector::wrap_and_clamp() {
    const int rows = static_cast<int>(grid().size());
    if (currentrow > rows - 1) currentrow -= rows;
    if (currentrow < 0) currentrow = rows - 1;
    currentrow = std::clamp(currentrow, 0, rows - 1);
    // The row must be settled first: row_length indexes the grid unchecked, and the columns wrap
    // at this row's own length.
    const int len = row_length(currentrow);
    if (currentweapon < 0) currentweapon = len - 1;
    if (currentweapon > len - 1) currentweapon = 0;
    for (int* n : {&hUI1number, &hUI2number}) {
        if (*n > rows - 1) *n -= rows;
        if (*n < 0) *n += rows;
        *n = std::clamp(*n, 0, rows - 1);
    }
    // One wrap is not enough on a row of two: stepping down from column 1 leaves vUI2number at 4,
    // the wrap makes it 2 and the clamp 1. redraw_icons hides that icon on such a row.
    for (int* n : {&vUI1number, &vUI2number}) {
        if (*n > len - 1) *n -= len;
        if (*n < 0) *n += len;
        *n = std::clamp(*n, 0, len - 1);
    }
    currentweapon = std::clamp(currentweapon, 0, len - 1);
}

void weaponselector::redraw_icons() {
    // The second icon of the row stays away on a row of two.
    for (engine::GameObject* icon : {sUI, vUI1, hUI1, hUI2})
        if (engine::alive(icon)) icon->set_active(true);
    if (engine::alive(vUI2)) vUI2->set_active(row_length(currentrow) >= 3);
    const auto& rows = grid();
    // Indexes the grid unchecked, so it relies on wrap_and_clamp having run in this frame.
    auto tint = [&](int row, int column, const engine::Color& owned) {
        return Owns(rows[row][column]) ? owned : lockedColor;
    };
    const engine::Color s = tint(currentrow, currentweapon, selectColor);
    // A neighbouring row is represented by its first weapon, so its icon looks locked when that
    // one is not owned, even if others in the row are.
    const engine::Color h1 = tint(hUI1number, 0, deselectColor);
    const engine::Color h2 = tint(hUI2number, 0, deselectColor);
    const engine::Color v1 = tint(currentrow, vUI1number, selectedrowColor);
    const engine::Color v2 = tint(currentrow, vUI2number, selectedrowColor);
    show_icon(sUI, currentrow, currentweapon, &s);
    show_icon(hUI1, hUI1number, 0, &h1);
    show_icon(hUI2, hUI2number, 0, &h2);
    show_icon(vUI1, currentrow, vUI1number, &v1);
    show_icon(vUI2, currentrow, vUI2number, &v2);
}

// With empty hands the amount goes to weapon 0, here and in UpdateCurrentWeaponAmmo.
void weaponselector::InitCurrentWeaponAmmo(int amountAmmo) {
    InitWeaponAmmo(weaponInHand >= 0 ? weaponInHand : 0, amountAmmo);
}

void weaponselector::UpdateCurrentWeaponAmmo(int amountAmmo) {
    UpdateWeaponAmmo(weaponInHand >= 0 ? weaponInHand : 0, amountAmmo);
}

// Adds to the reserve, where UpdateWeaponAmmo replaces it: two calls with 30 give 60. Rounds added
// before start survive it, since start fills only an empty list and extends a short one.
void weaponselector::InitWeaponAmmo(int weaponNumber, int amountAmmo) {
    if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
    if (weaponNumber >= 0 && weaponNumber < static_cast<int>(WeaponsAmmo.size()))
        WeaponsAmmo[weaponNumber] += amountAmmo;
}

void weaponselector::UpdateWeaponAmmo(int weaponNumber, int amountAmmo) {
    if (weaponNumber >= 0 && weaponNumber < static_cast<int>(WeaponsAmmo.size()))
        WeaponsAmmo[weaponNumber] = amountAmmo;
}

int weaponselector::WeaponAmmo(int weaponNumber) const {
    if (weaponNumber < 0 || weaponNumber >= static_cast<int>(WeaponsAmmo.size())) return -1;
    return WeaponsAmmo[weaponNumber];
}

// Climbs from the object through its parents, so any part of a weapon leads to that weapon's
// number; the nearest listed ancestor wins, and -1 means the object belongs to none.
int weaponselector::WeaponNumberOf(const engine::GameObject& object) const {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        for (size_t i = 0; i < Weapons.size(); ++i)
            if (Weapons[i] == t) return static_cast<int>(i);
    return -1;
}

void weaponselector::GiveWeapon(int weaponNumber) {
    if (weaponNumber < 0) return;
    // The list grows to fit the number, but Owns still answers false as long as no weapon object
    // exists at that index.
    if (weaponNumber >= static_cast<int>(HaveWeapons.size())) HaveWeapons.resize(weaponNumber + 1, false);
    HaveWeapons[weaponNumber] = true;
}

bool weaponselector::Owns(int weaponNumber) const {
    return weaponNumber >= 0 && weaponNumber < static_cast<int>(HaveWeapons.size()) &&
           HaveWeapons[weaponNumber] && weapon(weaponNumber);
}

void weaponselector::PickAmmo(int weaponNumber, int amountAmmo) {
    if (weaponNumber < 0 || weaponNumber >= static_cast<int>(WeaponsAmmo.size())) return;
    WeaponsAmmo[weaponNumber] += amountAmmo;
    if (weaponNumber != weaponInHand) return;  // a weapon takes its reserve up again when drawn
    // The message carries the new total, not the amount picked up: 10 rounds added to a reserve of
    // 20 send 30.
    if (engine::GameObject* w = weapon(weaponNumber))
        if (w->active_self()) w->broadcast_message("pickAmmo", WeaponsAmmo[weaponNumber], true);
}

void weaponselector::playSwithSound() {
    // Pickup asks this same source how long the clip has been playing, so that pickups taken
    // together make one sound; moving the clip to another source would break that.
    if (myaudioSource && switchsound) myaudioSource->play_one_shot(switchsound, 1.0f);
}

void weaponselector::showAIM(bool show) {
    if (engine::alive(AIM)) AIM->set_active(show);
}

// The level's four operations hand the weapon over (it is owned from then on) and go through the
// same switch as the grid: whatever is out goes first. An open grid closes without a choice.
void weaponselector::TorchLightOn() {
    close_grid_quietly();
    GiveWeapon(0);
    select(0);
}

void weaponselector::TorchLightOff() {
    close_grid_quietly();
    // The weapon stays owned; it only leaves the hand, and only if it is the one held.
    put_away(0);
}

void weaponselector::ShotGunOn() {
    close_grid_quietly();
    GiveWeapon(1);
    select(1);
}

void weaponselector::ShotGunOff() {
    close_grid_quietly();
    put_away(1);
}

// While the grid is open or a climb goes on, weaponInHand is normally -1, so the remembered weapon
// is the answer. Testing oldinventoryOn as well covers the time between a choice in the grid and
// the update that acts on it.
int weaponselector::held_weapon() const {
    if (inventoryOn || oldinventoryOn) return before_grid_;
    if (hideweapons && oldhideweapons) return before_ladder_;
    return weaponInHand;
}

// Does not test ownership; callers check Owns or give the weapon first. An index without a weapon
// object is ignored.
void weaponselector::select(int index) {
    if (!weapon(index)) return;
    fit_lists();
    // On a ladder the choice waits for the top.
    if (hideweapons && oldhideweapons) {
        before_ladder_ = index;
        return;
    }
    // Already out and staying out: nothing to do.
    if (index == weaponInHand && weapon(index)->active_self() && !retracting_[index] &&
        !is_routine_running("switchWeapon"))
        return;
    start_switch(index, kHideWait, kSelectWait);
}

void weaponselector::put_away() {
    start_switch(-1, kHideWait, kHideWait);
}

void weaponselector::put_away(int index) {
    // A weapon waiting for the end of a climb is forgotten too, or it would come back at the top.
    if (hideweapons && oldhideweapons && before_ladder_ == index) before_ladder_ = -1;
    if (index == weaponInHand) put_away();
}

void weaponselector::fit_lists() {
    // A switch asked for before the first frame, or after weapons were added, finds room.
    if (retracting_.size() < Weapons.size()) retracting_.resize(Weapons.size(), false);
    if (magazines_.size() < Weapons.size()) magazines_.resize(Weapons.size(), -1);
}

void weaponselector::start_switch(int index, float away, float up) {
    fit_lists();
    if (trigger_pulled()) trigger_spent_ = true;
    // A sequence cut short leaves its marks in retracting_, and the new one finishes putting those
    // weapons away. Without the stop, two sequences would switch weapons on and off against each
    // other.
    stop_routine("switchWeapon");
    // Empty hands are not recorded: putting weapon 2 away and then drawing 5 leaves 2 as the
    // previous weapon.
    if (valid(weaponInHand) && weaponInHand != index) previousWeapon = weaponInHand;
    weaponInHand = index;
    start_routine("switchWeapon", switchWeapon(index, away, up));
}

// Puts away what is out, waits, then brings up `index`, or nothing for -1. A normal selection with
// another weapon out sends doRetract at once, switches the old weapon off at 0.15 seconds and
// shows the new one at 0.5. From empty hands the first wait falls away and the whole 0.5 seconds
// pass before the weapon appears.
engine::Routine weaponselector::switchWeapon(int index, float away, float up) {
    // Everything out but a chosen weapon that stays up is put away.
    bool any = false;
    for (size_t i = 0; i < retracting_.size(); ++i) {
        engine::GameObject* w = weapon(static_cast<int>(i));
        if (!w || !w->active_self()) continue;
        if (static_cast<int>(i) == index && !retracting_[i]) continue;
        // A weapon already retracting from an interrupted sequence is not told again, though it
        // still gets the full wait. This includes the chosen weapon: once on its way down it goes
        // fully away and then comes up afresh.
        if (!retracting_[i]) w->broadcast_message("doRetract");
        retracting_[i] = true;
        any = true;
    }
    if (any) co_await engine::wait_seconds(away);
    for (size_t i = 0; i < retracting_.size(); ++i) {
        if (!retracting_[i]) continue;
        retracting_[i] = false;
        if (engine::GameObject* w = weapon(static_cast<int>(i))) w->set_active(false);
    }
    if (index < 0) co_return;
    engine::GameObject* next = weapon(index);
    // The chosen weapon stayed up throughout, so there is nothing to draw.
    if (!next || next->active_self()) co_return;
    if (up > (any ? away : 0.0f)) co_await engine::wait_seconds(up - (any ? away : 0.0f));
    // Looked up again, because the weapon may have been destroyed during the wait.
    next = weapon(index);
    if (!next) co_return;
    // Its own magazine from the first frame it is out (it writes it from its first update on).
    currentammo = magazine_of(index);
    // Only after currentammo is loaded: once the weapon is active, update saves currentammo as its
    // magazine, and the previous weapon's count would end up there.
    next->set_active(true);
    next->broadcast_message("doNormal");
}
