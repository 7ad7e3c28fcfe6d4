// The settings panel, one template for the main menu and the level (over its pause panel): a row for
// each setting with - and + controls large enough for a thumb, a back row, the key bindings, and the
// line that tells where a screenshot went.

#include "levelgen.h"

namespace lg {

namespace {

// The template serves both the menu and the level, so its buttons use a relative target instead of
// a fixed path such as "Canvas/Settings".
const std::string kSelf = ".";
const std::string kRow = "#1a263bd9";
const std::string kControl = "#2b4468f0";
const std::string kText = "#e4e8f0";
const std::string kDim = "#a9b4c6";

J Panel(const std::string& op) {
    return call(kSelf, "SettingsPanel", op);
}
// The row number travels with the call, so one Decrease and one Increase operation serve all the
// setting rows.
J PanelArg(const std::string& op, int row) {
    return call_arg(kSelf, "SettingsPanel", op, row);
}

Node TextNode(const std::string& name, std::initializer_list<double> anchor,
              std::initializer_list<double> pivot, std::initializer_list<double> pos,
              std::initializer_list<double> size, const std::string& content, int font,
              const std::string& align, const std::string& color, bool bold = false) {
    Node n(name);
    n.add(rect(anchor, anchor, pivot, pos, size)).add(text(content, font, align, color, bold));
    return n;
}

Node Control(const std::string& name, double x, const std::string& label, J calls) {
    Node n(name);
    n.add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {x, 0}, {80, 50}))
        .add(image(kControl))
        .add(button(std::move(calls)));
    n.child(
        TextNode("Label", {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {80, 50}, label, 32, "middle_center", kText, true));
    return n;
}

// Sized to fit the narrowest canvas (4:3, 1108 units wide) and the flattest (21:9, 628 units high).
constexpr double kRowWidth = 640, kRowHeight = 56, kRowPitch = 62, kFirstRow = 210, kRowX = -220;

// Rows go down from 210 in steps of 62, which leaves 6 units between them: row 0 is at 210, row 6
// at -162. Centred at -220 and 640 wide, a row reaches left to -540; half of the narrowest canvas
// less the box's margin of 12 is 542.
Node SettingRow(int row, const std::string& label) {
    Node n("Row" + std::to_string(row));
    n.add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {kRowX, kFirstRow - row * kRowPitch},
               {kRowWidth, kRowHeight}))
        .add(image(kRow, "", false));
    // Counted from the row's left edge, the name ends at 328, the minus control takes 330 to 410,
    // the value 415 to 525 and the plus control 530 to 610, so a longer name has no room to
    // spread.
    n.child(TextNode("Name", {0, 0.5}, {0, 0.5}, {18, 0}, {310, 50}, label, 23, "middle_left", kText));
    n.child(Control("Decrease", 50, "-", J::array({PanelArg("Decrease", row)})));
    n.child(
        TextNode("Value", {0.5, 0.5}, {0.5, 0.5}, {150, 0}, {110, 50}, "", 23, "middle_center", kText, true));
    n.child(Control("Increase", 250, "+", J::array({PanelArg("Increase", row)})));
    return n;
}

const std::vector<std::string>& RowLabels() {
    // A label's position is its row number, which names the node, sets its height and is the
    // argument of Decrease and Increase. Reordering the labels changes the number each setting
    // sends.
    static const std::vector<std::string> labels = {
        "Music volume",         "Effects volume", "Look speed: mouse, pad", "Look speed: touch",
        "Invert vertical look", "Vibration",      "Graphics quality",
    };
    return labels;
}

Node Box() {
    Node box("Box");
    // The whole screen but a margin, whatever its shape; what is on it keeps to the middle.
    box.add(rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {-24, -24})).add(image("#070a10f2"));
    box.child(TextNode("Title", {0.5, 0.5}, {0.5, 0.5}, {kRowX, 266}, {kRowWidth, 56}, "SETTINGS", 40,
                       "middle_center", "#e6ecf5", true));
    Node rows("Rows");
    rows.add(rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}));
    for (size_t k = 0; k < RowLabels().size(); ++k)
        rows.child(SettingRow(static_cast<int>(k), RowLabels()[k]));
    // The back row takes the next number, 7 after seven labels, and sits 8 units lower than the
    // pitch alone would put it: 210 - 434 - 8 = -232.
    const int back = static_cast<int>(RowLabels().size());
    Node backRow("Row" + std::to_string(back));
    backRow
        .add(rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {kRowX, kFirstRow - back * kRowPitch - 8},
                  {kRowWidth, kRowHeight}))
        .add(image(kRow, "", false));
    Node close("CloseSettings");
    close.add(rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {-8, -8}))
        .add(image(kControl))
        .add(button(J::array({Panel("CloseSettings")})));
    close.child(TextNode("Label", {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {400, 50}, "BACK", 28, "middle_center",
                         kText, true));
    backRow.child(close);
    rows.child(backRow);
    box.child(rows);
    // The key bindings in use, on the right.
    box.child(TextNode("ControlsTitle", {0.5, 0.5}, {0, 0.5}, {120, 266}, {420, 56}, "CONTROLS", 30,
                       "middle_left", "#e6ecf5", true));
    // The pivot at the top left makes the list hang from 232 down to -268. It starts empty, and
    // the SettingsPanel component is given its path.
    box.child(TextNode("Bindings", {0.5, 0.5}, {0, 1}, {120, 232}, {420, 500}, "", 18, "upper_left", kDim));
    return box;
}

}  // namespace

J SettingsTemplate() {
    Node root("Settings");
    root.add(rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}));
    J rows = J::array(), values = J::array();
    const std::string base = "Panel/Box/Rows/Row";
    // Rows includes the back row, hence the <=, while Values stops one short because that row has
    // no Value node: 8 paths against 7.
    for (size_t k = 0; k <= RowLabels().size(); ++k) rows.push_back(base + std::to_string(k));
    for (size_t k = 0; k < RowLabels().size(); ++k) values.push_back(base + std::to_string(k) + "/Value");
    root.add(comp("SettingsPanel", {{"Panel", "Panel"},
                                    {"Rows", rows},
                                    {"Values", values},
                                    {"Bindings", "Panel/Box/Bindings"},
                                    {"ClickSound", "ClickSound"}}));
    root.add(comp("ScreenshotKey", {{"Line", "ScreenshotLine"}}));
    Node click("ClickSound");
    // The click has to be heard over the pause panel too, so the source ignores a paused listener.
    click.add(audio("ui/click", false, 1, false)).field("AudioSource", "ignore_listener_pause", true);
    root.child(click);
    Node panel("Panel");
    // The dim backdrop takes every touch, so nothing under the panel is pressed by mistake.
    panel.active(false).add(rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0})).add(image("#000000c8"));
    panel.child(Box());
    root.child(panel);
    Node line("ScreenshotLine");
    // The line hangs on the root and not in the panel, so it can show while the settings are
    // closed; its image lets touches through.
    line.active(false)
        .add(rect({0.5, 0}, {0.5, 0}, {0.5, 0}, {0, 14}, {860, 36}))
        .add(image("#000000b0", "", false));
    line.child(TextNode("Text", {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {840, 32}, "", 20, "middle_center", kText));
    root.child(line);
    return J{{"root", root.json()}};
}

}  // namespace lg
