// Script parsing: names with spaces, quoting, and errors that carry the line.

#include <gtest/gtest.h>

#include "engine/automation/script.h"

namespace {

using Args = std::vector<std::string>;

// A name may hold spaces without quotes, so the parser has to decide where it ends. In "axis Mouse
// X 0.5" the last word is the value and the rest is the name. In "teleport Boat Place 2" the
// trailing number becomes its own argument, while three numbers stay three arguments. The probe
// line ends its name before the first word of the form Camera.depth. Quotes give the same split
// and do not become part of the argument.
TEST(ScriptParse, NamesWithSpacesAndQuotes) {
    struct Case {
        const char* line;
        const char* command;
        Args args;
    };
    std::vector<Case> cases = {
        {"0 axis Mouse X 0.5", "axis", {"Mouse X", "0.5"}},
        {"0 axis \"Mouse Y\" -1", "axis", {"Mouse Y", "-1"}},
        {"0 press Fire1", "press", {"Fire1"}},
        {"0 click Play Button", "click", {"Play Button"}},
        {"0 click \"Play Button\"", "click", {"Play Button"}},
        {"0 teleport 1 2.5 -3", "teleport", {"1", "2.5", "-3"}},
        {"0 teleport Boat Place 2", "teleport", {"Boat Place", "2"}},
        {"0 teleport Boat Place", "teleport", {"Boat Place"}},
        {"0 probe Main Camera Camera.field_of_view Camera.depth",
         "probe",
         {"Main Camera", "Camera.field_of_view", "Camera.depth"}},
        {"0 lookat tag:Player", "lookat", {"tag:Player"}},
        {"0 quit # done", "quit", {}},
    };
    for (auto& c : cases) {
        engine::Script s;
        engine::Status st = engine::Script::parse(c.line, "t.script", &s);
        ASSERT_TRUE(st.is_ok()) << c.line << ": " << st.message();
        // Exactly one command must come out. The ASSERT also guards the [0] reads below, which are
        // undefined on an empty list.
        ASSERT_EQ(s.commands().size(), 1u) << c.line;
        EXPECT_EQ(s.commands()[0].name, c.command) << c.line;
        EXPECT_EQ(s.commands()[0].args, c.args) << c.line;
    }
}

TEST(ScriptParse, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* expect;
    };
    // Blank and comment lines count: "soon quit" is the fourth line of its text, so the error must
    // say 4.
    std::vector<Case> cases = {
        {"0 quit\n\n# note\nsoon quit\n", "s.script:4: expected a time"},
        {"0 click \"Play\n", "s.script:1: a quote is not closed"},
        {"0 axis Horizontal\n", "s.script:1: wrong number of arguments"},
        {"0 axis Horizontal fast\n", "s.script:1: axis: the value must be a number"},
        {"-1 quit\n", "s.script:1: expected a time"},
        {"1 quit\n0.5 quit\n", "s.script:2: times must not go backwards"},
        {"0 fly away\n", "s.script:1: unknown command 'fly'"},
        {"0 teleport Boat -1\n", "s.script:1: teleport: DIST must be a number of 0 or more"},
        {"0 clock later\n", "s.script:1: clock"},
        {"3\n", "s.script:1: a command must follow the time"},
    };
    for (auto& c : cases) {
        engine::Script s;
        engine::Status st = engine::Script::parse(c.text, "s.script", &s);
        ASSERT_FALSE(st.is_ok()) << c.text;
        // The expected text is only a part of the message, so "s.script:1: clock" leaves the
        // wording after it free.
        EXPECT_NE(st.message().find(c.expect), std::string::npos) << st.message();
    }
}

}  // namespace
