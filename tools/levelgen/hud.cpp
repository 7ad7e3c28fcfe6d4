// The level's interface: the touch controls, the dialog panel and its fifteen lines, the carried-item
// and cartridge icons, and the pause, revive, game-over, victory, loading and ad-break panels.

#include "levelgen.h"

namespace lg {

namespace {

// Target of every call Ui() builds, so it has to stay the name of the object that holds the
// manager in the scene.
const std::string kUi = "UiManager";
const std::string kPanel = "#070a10e6";
const std::string kButton = "#1b2a40e8";
const std::string kRed = "#7a1c1cee";
const std::string kLabel = "#e4e8f0";

// The fifteen dialog lines: the introduction (0 to 3), then one or two per objective.
const std::vector<std::string>& DialogLines() {
    // Built on the first call and handed out by reference after that. UiManagerComponent() writes
    // the list as the manager's Dialog array in this order, so a line's position is its number:
    // inserting one in the middle shifts the number of each line after it.
    static const std::vector<std::string> lines = {
        // 0 to 3 come 5 s apart: each is short enough to be typed in that time (20 characters a second).
        "Cold water at your feet. Your head is ringing. A radio crackles in the sand beside you.",
        "The radio: \"Hello? Anyone on the north shore? If you can hear this, get up. Get up now.\"",
        "\"There's a boat at the old dock. No wheel, no keys, no fuel. I'll talk you through it.\"",
        "\"Something walks this shore at night. If it sees you, run, or hide at the back of a shed. Follow "
        "my markers.\"",
        // 4 (volume 0): typed while the OK control is away; 5 follows 10 s later.
        "\"Good, you're up. That fire was mine - I had to leave it in a hurry. Stay close to the water and "
        "keep your torch low; light carries out here.\"",
        "\"Follow the next marker east along the shore, to the old pier. Press OK and go.\"",
        // 6 (volume 1), 7.
        "\"See the dock past the pier? That's your boat. She won't start as she is - nobody leaves that boat "
        "ready while it's about.\"",
        "\"First you need light. The control room is up the path to the south. Follow the marker. Press "
        "OK.\"",
        // 8 (volume 2, the control-room door).
        "\"This is the control room. The light switch is on the back wall: look right at it and press the "
        "hand. My old shotgun is on the table - take it too.\"",
        // 9 (the light button).
        "\"Lights are on! The tower lamp shows you the east path. Head that way and follow the marker.\"",
        // 10 (volume 3), 11.
        "\"Careful. That's where it lies up in the daytime. Don't stop, don't shout. If you hear it "
        "breathing, "
        "find a shed and get to the back.\"",
        "\"The steering wheel is in the boathouse on the east shore. Follow the marker, take it and bring "
        "it to the boat.\"",
        // 12 (volume 4, the wheel not yet taken).
        "\"There's the boathouse. The wheel is on the workbench: look at it and press the hand to take it.\"",
        // 13 (the wheel on the boat).
        "\"The wheel's on. Now the keys: I hid them in the cabin in the south-west woods. Follow the marker "
        "and bring them back to the boat.\"",
        // 14 (the keys in the boat).
        "\"Keys are in. Last thing is fuel - there's a can at the generator shed past the tower. Get it in "
        "the boat and go!\"",
    };
    return lines;
}

// Anchors at opposite corners with a zero size make the text fill the node it is added to, so the
// same helper suits a button 76 units wide and one of 420.
Node Label(const std::string& content, int size, bool bold = true) {
    Node n("Label");
    n.add(rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}))
        .add(text(content, size, "middle_center", kLabel, bold));
    return n;
}

// The key that works a control, in its top left corner, while the player uses a keyboard or a gamepad.
Node Key(const std::string& button, const std::string& keyboard = "", const std::string& gamepad = "") {
    Node n("Key");
    // The braces make a JSON object with one key. The captions are added only when given: a call
    // with just "Jump" writes the button name alone, while the move stick's call writes an empty
    // button name and both captions.
    J fields = {{"button", button}};
    if (!keyboard.empty()) fields["keyboard"] = keyboard;
    if (!gamepad.empty()) fields["gamepad"] = gamepad;
    n.add(rect({0, 1}, {0, 1}, {0, 1}, {5, -3}, {110, 18}))
        .add(text("", 14, "upper_left", "#ffd27a", true))
        .add(comp("KeyHint", fields));
    return n;
}

// A button at an anchor point; `calls` run in order on a click.
Node Btn(const std::string& name, std::initializer_list<double> anchor, std::initializer_list<double> pos,
         std::initializer_list<double> size, const std::string& label, J calls,
         const std::string& color = kButton, int font = 26) {
    // The anchor serves as both minimum and maximum, which makes it a point: the size is then
    // absolute, and pos runs from that point to the button's centre. Callers can still reach the
    // Button component with field(), since it is added here.
    Node n(name);
    n.add(rect(anchor, anchor, {0.5, 0.5}, pos, size)).add(image(color)).add(button(std::move(calls)));
    n.child(Label(label, font));
    return n;
}

// An on-screen control that holds a named button of the input layer while touched.
Node Hold(const std::string& name, std::initializer_list<double> pos, double size, const std::string& input,
          const std::string& label) {
    Node n(name);
    n.add(rect({1, 0}, {1, 0}, {0.5, 0.5}, pos, {size, size}))
        .add(image("#ffffff30"))
        .add(comp("TouchButton", {{"button", input}}));
    // A caption of more than five letters drops to the smaller font: CROUCH (6) gets 17, JUMP (4)
    // gets 22.
    n.child(Label(label, label.size() > 5 ? 17 : 22));
    n.child(Key(input));
    return n;
}

J Ui(const std::string& op) {
    return call(kUi, "Ui_manager", op);
}

Node FullPanel(const std::string& name, const std::string& color, bool active = false) {
    Node n(name);
    n.add(rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0})).add(image(color));
    if (!active) n.active(false);
    return n;
}

Node Title(const std::string& name, const std::string& content, double y, int size,
           const std::string& color) {
    Node n(name);
    n.add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, y}, {900, size * 1.5}))
        .add(text(content, size, "middle_center", color, true));
    return n;
}

Node Line(const std::string& name, const std::string& content, double y, int size) {
    Node n(name);
    n.add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, y}, {880, size * 3.2}))
        .add(text(content, size, "middle_center", "#a9b4c6"));
    return n;
}

// Builds the playing controls under one node that starts hidden, so they can be switched together.
// Child order decides what lies on top. The node names come back as path strings in
// UiManagerComponent() and in the stick's knob field, so a rename has to be made there too.
Node ControlPanel() {
    Node n("ControlPanel");
    n.active(false).add(rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0})).add(comp("CanvasGroup"));
    // The look pad under everything else on the right, so the buttons on it take their touches.
    Node look("LookPad");
    // Covers the right 58% of the width and the full height; on a 1280-unit canvas it starts at
    // 537.6. The image is close to invisible (opacity 1 of 255) but keeps touches on, as it is
    // there to be touched.
    look.add(rect({0.42, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}))
        .add(image("#ffffff01"))
        .add(comp("TouchLookPad", {{"sensitivity", 0.08}}));
    n.child(look);
    Node cross("Crosshair");
    // The middle of the screen lies within the look pad, so the crosshair's image is told not to
    // take touches; otherwise a drag begun there would miss the pad.
    cross.add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {8, 8})).add(image("#ffffffb0", "", false));
    n.child(cross);
    Node stick("MoveStick");
    stick.add(rect({0, 0}, {0, 0}, {0.5, 0.5}, {170, 170}, {230, 230}))
        .add(image("#ffffff24"))
        .add(comp("TouchJoystick", {{"radius", 90}, {"knob", "Canvas/ControlPanel/MoveStick/Knob"}}));
    Node knob("Knob");
    knob.add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {90, 90})).add(image("#ffffff70", "", false));
    stick.child(knob);
    // Movement is not a single named button, so the hint gets an empty button name and fixed
    // captions for keyboard and gamepad.
    stick.child(Key("", "WASD", "L STICK"));
    n.child(stick);
    n.child(Hold("JumpBtn", {-110, 110}, 120, "Jump", "JUMP"));
    // Offsets run from the bottom right corner. CrouchBtn ends 120 units up and RunBtn begins at
    // 152; both reach 298 units in from the right edge, and HandBtn begins at 340.
    n.child(Hold("CrouchBtn", {-250, 72}, 96, "Crouch", "CROUCH"));
    n.child(Hold("RunBtn", {-250, 200}, 96, "Fire2", "RUN"));
    Node fire = Hold("Shotbtn", {-120, 270}, 130, "Fire1", "FIRE");
    fire.active(false);
    n.child(fire);
    // The hand: what the crosshair rests on is taken or used.
    Node hand = Btn("HandBtn", {1, 0}, {-400, 130}, {120, 120}, "USE",
                    J::array({call("playerController/mycamera/recoilCamera/head/Main Camera",
                                   "CrossHairRayCast", "HandBtnClick")}),
                    "#2d5a2ee8", 30);
    // field() looks up a component by its type, so it has to come after the button is added, which
    // Btn() has done. The shortcut and the Key() hint take the same name, so the hint shows the
    // input that works the button.
    hand.active(false).field("Button", "shortcut", "Action");
    hand.child(Key("Action"));
    n.child(hand);
    // Gun and torch: each shows the control of the opposite action.
    const J gunOn = J::array({Ui("ClickSoundBtn"), Ui("GunOnBtn")});
    const J gunOff = J::array({Ui("ClickSoundBtn"), Ui("GunOffBtn")});
    const J torchOn = J::array({Ui("ClickSoundBtn"), Ui("TourchOnBtn")});
    const J torchOff = J::array({Ui("ClickSoundBtn"), Ui("TourchOffBtn")});
    // The two buttons of a pair share one spot and one shortcut; their click lists differ. At the
    // start both gun buttons are hidden, and of the torch pair just TORCH is shown, so neither
    // pair begins with both buttons up.
    Node gOn = Btn("GunOn", {1, 1}, {-90, -60}, {150, 64}, "GUN", gunOn, kButton, 20);
    Node gOff = Btn("GunOff", {1, 1}, {-90, -60}, {150, 64}, "GUN AWAY", gunOff, kButton, 20);
    Node tOn = Btn("TourchOn", {1, 1}, {-90, -134}, {150, 64}, "TORCH", torchOn, kButton, 20);
    Node tOff = Btn("TourchOff", {1, 1}, {-90, -134}, {150, 64}, "TORCH OFF", torchOff, kButton, 20);
    gOn.active(false).field("Button", "shortcut", "Gun").child(Key("Gun"));
    gOff.active(false).field("Button", "shortcut", "Gun").child(Key("Gun"));
    tOn.field("Button", "shortcut", "Torch").child(Key("Torch"));
    tOff.active(false).field("Button", "shortcut", "Torch").child(Key("Torch"));
    n.child(gOn).child(gOff).child(tOn).child(tOff);
    // The click list runs sound, manager, then panel. The manager's component has no path to
    // PausePanel: it is opened here and closed by ResumeBtn, which carries the same Pause
    // shortcut.
    n.child(Btn("PauseBtn", {0, 1}, {56, -50}, {76, 64}, "II",
                J::array({Ui("ClickSoundBtn"), Ui("PauseBtn"), set_active("Canvas/PausePanel", true)}),
                kButton, 28)
                .field("Button", "shortcut", "Pause")
                .child(Key("Pause")));
    Node shells("CartigesPanel");
    // Left of the gun and torch, clear of the carried items in the middle even at 4:3.
    shells.active(false).add(rect({1, 1}, {1, 1}, {1, 1}, {-185, -28}, {180, 44}));
    // Centres at 18, 54, 90, 126 and 162 with shells 22 wide end at 173 of the panel's 180 units.
    // UiManagerComponent() lists the same five names, so both loops must keep the same count.
    for (int k = 0; k < 5; ++k) {
        Node shell("Cartiges" + std::to_string(k));
        shell.add(rect({0, 0.5}, {0, 0.5}, {0.5, 0.5}, {18 + k * 36.0, 0}, {22, 40}))
            .add(image("#ffffff", "sprites/level/shell.png", false));
        shells.child(shell);
    }
    n.child(shells);
    return n;
}

Node ItemIcons() {
    Node n("ItemIcons");
    n.add(rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {0, -16}, {220, 72}));
    const std::vector<std::pair<std::string, double>> icons = {{"Steering", -74}, {"Keys", 0}, {"Fuel", 74}};
    for (auto& [name, x] : icons) {
        Node icon(name);
        // The node name is what the manager's paths use; the sprite name is the file WriteIcons()
        // saves, so Steering maps to wheel. Any name but the first two falls through to fuel, and
        // a fourth item would need its own case.
        std::string sprite = name == "Steering" ? "wheel" : (name == "Keys" ? "keys" : "fuel");
        icon.active(false)
            .add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {x, 0}, {68, 68}))
            .add(image("#ffffff", "sprites/level/" + sprite + ".png", false));
        n.child(icon);
    }
    return n;
}

// The dialog box sits in the band between the thumbs' controls and the top row (720 units high, at
// least 960 wide), so it never covers a control, and its OK sits inside it.
Node TextDialog() {
    // Unlike the control panel, the dialog starts shown. It covers 12 to 188 units above the
    // centre, which is 372 to 548 from the bottom. FIRE ends at 335 and the torch button begins at
    // 554, so moving or enlarging any of them means working out these numbers again.
    Node n("TextDialog");
    n.add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 100}, {900, 176})).add(image(kPanel));
    Node typed("TypeEffct");
    // With stretched anchors the size is added to the parent's: 900 - 160 gives a text 740 units
    // wide, and the shift of 60 to the left puts it from 20 to 760, leaving the right side to the
    // OK button. The typing speed of 0.05 seconds a character is the 20 characters a second that
    // the timing of the dialog lines counts on.
    typed.add(rect({0, 0}, {1, 1}, {0.5, 0.5}, {-60, -6}, {-160, -60}))
        .add(text("", 26, "upper_left", "#e8ecf2"))
        .add(audio("ui/type_tick", false, 0.35, false))
        .add(comp("UiTypingEffect", {{"speed", 0.05}}));
    n.child(typed);
    Node ok =
        Btn("TextOkBtn", {1, 0}, {-82, 50}, {120, 70}, "OK",
            J::array({Ui("ClickSoundBtn"), Ui("TextDialogOkBtn"), set_active("Canvas/TextDialog", false)}),
            "#2d5a2ee8", 30);
    ok.active(false).field("Button", "shortcut", "Submit").child(Key("Submit"));
    n.child(ok);
    return n;
}

// Opens the settings panel (the template instance "Canvas/Settings").
Node SettingsButton(std::initializer_list<double> pos) {
    // The chain yields a reference to the temporary Btn() made. Returning a Node by value copies
    // it in time, so the return type must not become a reference.
    return Btn("OpenSettings", {0.5, 0.5}, pos, {300, 76}, "SETTINGS",
               J::array({Ui("ClickSoundBtn"), call("Canvas/Settings", "SettingsPanel", "OpenSettings")}))
        .field("Button", "shortcut", "Settings")
        .child(Key("Settings"));
}

Node PausePanel() {
    Node n = FullPanel("PausePanel", "#000000b0");
    n.child(Title("Title", "PAUSED", 170, 64, "#e6ecf5"));
    n.child(Btn("ResumeBtn", {0.5, 0.5}, {0, 40}, {320, 80}, "RESUME",
                J::array({Ui("ClickSoundBtn"), Ui("ResumeBtn"), Ui("hideloadingadsp"),
                          set_active("Canvas/PausePanel", false)}))
                .field("Button", "shortcut", "Pause"));
    n.child(Btn("HomeBtn", {0.5, 0.5}, {-170, -80}, {300, 76}, "MAIN MENU",
                J::array({Ui("ClickSoundBtn"), Ui("HomeBtn")})));
    n.child(Btn("ReplyBtn", {0.5, 0.5}, {170, -80}, {300, 76}, "RESTART",
                J::array({Ui("ClickSoundBtn"), Ui("ReplyBtn")})));
    n.child(SettingsButton({0, -190}));
    return n;
}

// The refusing button hides this panel in its own click list; the accepting one calls the manager
// alone, which has the panel's path as Extralife.
Node Extralife() {
    Node n = FullPanel("Extralife", "#1a0000c8");
    n.child(Title("Title", "IT HAS YOU", 170, 70, "#ff5a4a"));
    n.child(Line("Offer",
                 "Watch a short video to wake again on the shore, keeping everything you have found.", 70,
                 28));
    n.child(Btn("GiveLife", {0.5, 0.5}, {0, -40}, {420, 86}, "ONE MORE LIFE",
                J::array({Ui("ClickSoundBtn"), Ui("GiveLife")}), "#2d5a2ee8", 30));
    n.child(Btn("GameOverDialog", {0.5, 0.5}, {0, -150}, {300, 66}, "NO THANKS",
                J::array({Ui("ClickSoundBtn"), Ui("GameOverDialog"), set_active("Canvas/Extralife", false)}),
                kButton, 24));
    return n;
}

// An end panel plays its music when it comes up (the time scale is 0 there; sounds run on).
Node EndPanel(const std::string& name, const std::string& title, const std::string& color,
              const std::string& line, const std::string& suffix, const std::string& music) {
    Node n = FullPanel(name, "#000000d8");
    // It plays on awake and does not loop: as the panel starts hidden, the music waits until it is
    // shown and runs once.
    n.add(audio(music, false, 0.9, true));
    n.child(Title("Title", title, 160, 76, color));
    n.child(Line("Story", line, 60, 28));
    // The suffix keeps button names apart: the game-over panel gets HomeBtn1 and ReplyBtn1, the
    // ending HomeBtn2 and ReplyBtn2, and the plain names belong to the pause panel.
    n.child(Btn("HomeBtn" + suffix, {0.5, 0.5}, {-170, -90}, {300, 76}, "MAIN MENU",
                J::array({Ui("ClickSoundBtn"), Ui("HomeBtn")})));
    n.child(Btn("ReplyBtn" + suffix, {0.5, 0.5}, {170, -90}, {300, 76}, "PLAY AGAIN",
                J::array({Ui("ClickSoundBtn"), Ui("ReplyBtn")}), kRed));
    return n;
}

Node LoadingCross() {
    Node n = FullPanel("LoadingCross", "#000000ff");
    n.child(Title("Title", "LOADING...", 250, 40, "#8fa3bd"));
    Node promo("Promo");
    promo.add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 10}, {520, 292}))
        .add(image("#ffffff", "sprites/menu/promo_duskvane.png", false));
    n.child(promo);
    n.child(Btn("CrossPromGame", {0.5, 0.5}, {0, -200}, {360, 64}, "GET DUSKVANE",
                J::array({Ui("ClickSoundBtn"), Ui("CrossPromGame")}), kRed, 24));
    return n;
}

}  // namespace

// Ties the manager to the tree Hud() builds. The references are plain strings that the compiler
// cannot check, so a node renamed or moved in Hud() needs its path changed in this table as well.
J UiManagerComponent() {
    J cartiges = J::array();
    for (int k = 0; k < 5; ++k)
        cartiges.push_back("Canvas/ControlPanel/CartigesPanel/Cartiges" + std::to_string(k));
    return comp("Ui_manager", {{"ClickBtnSound", "ClickBtnSound"},
                               {"Loading2", "Canvas/Loading2"},
                               {"LoadingCross", "Canvas/LoadingCross"},
                               {"GameOverPanel", "Canvas/GameOverPanel"},
                               {"TheEnd", "Canvas/TheEnd"},
                               {"Extralife", "Canvas/Extralife"},
                               {"Weapon", "playerController"},
                               {"Steering", "Canvas/ItemIcons/Steering"},
                               {"Fuel", "Canvas/ItemIcons/Fuel"},
                               {"Keys", "Canvas/ItemIcons/Keys"},
                               {"GunOff", "Canvas/ControlPanel/GunOff"},
                               {"GunOn", "Canvas/ControlPanel/GunOn"},
                               {"TourchOff", "Canvas/ControlPanel/TourchOff"},
                               {"TourchOn", "Canvas/ControlPanel/TourchOn"},
                               {"ControlPanel", "Canvas/ControlPanel"},
                               {"Dialog", DialogLines()},
                               {"TypeEffct", "Canvas/TextDialog/TypeEffct"},
                               {"Cartiges", cartiges},
                               {"CartigesPanel", "Canvas/ControlPanel/CartigesPanel"},
                               {"Shotbtn", "Canvas/ControlPanel/Shotbtn"},
                               {"TextOkBtn", "Canvas/TextDialog/TextOkBtn"},
                               {"TextDialog", "Canvas/TextDialog"},
                               {"AdsLoadingDialog", "Canvas/AdsLoadingDialog"},
                               {"CrossPromoLink", "market://details?id=org.nightshore.duskvane"}});
}

// Assembles the canvas from back to front: icons, controls and dialog first, the full-screen
// panels over them, and the settings last so that they cover the pause panel they are opened from.
// Moving a child changes what covers what.
J Hud() {
    Node canvas("Canvas");
    // Laid out for the height: every landscape screen from 4:3 (960 units wide) to 21:9 (1680) keeps
    // the same 720 units of height, and the corners' controls only move apart.
    canvas.add(comp("Canvas", {{"reference_resolution", J::array({1280, 720})}, {"match", 1}}));
    canvas.child(ItemIcons());
    canvas.child(ControlPanel());
    canvas.child(TextDialog());
    Node ads("AdsLoadingDialog");
    // The notice spans 135 to 225 units above the centre and so overlaps the top of the dialog,
    // which reaches 188; being added after the dialog, it lies over it.
    ads.active(false).add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 180}, {560, 90})).add(image(kPanel));
    ads.child(Label("Ad break in a moment...", 28));
    canvas.child(ads);
    canvas.child(PausePanel());
    canvas.child(Extralife());
    canvas.child(EndPanel("GameOverPanel", "YOU DIED", "#ff4a3a", "The shore keeps what it catches.", "1",
                          "music/game_over"));
    canvas.child(EndPanel("TheEnd", "YOU ESCAPED", "#f2d27a",
                          "The engine coughs, catches, and the shore falls away into the dark.", "2",
                          "music/victory"));
    canvas.child(LoadingCross());
    Node loading = FullPanel("Loading2", "#000000ff");
    loading.child(Title("Title", "LOADING...", 0, 44, "#8fa3bd"));
    canvas.child(loading);
    // The instance name completes the path "Canvas/Settings" that SettingsButton() calls; the
    // template is the document main() writes from SettingsTemplate().
    canvas.child(Node::Instance("ui/settings", "Settings"));
    return canvas.json();
}

}  // namespace lg
