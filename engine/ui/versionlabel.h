#pragma once
// Shows the program's name and version ("nightshore 0.1 (commit ...)") in the Text of its object,
// set when the object wakes. Not a traced change: the trace of a run does not depend on the build.

#include "engine/core/component.h"

namespace engine {

class VersionLabel : public Component {
public:
    void awake() override;
};

}  // namespace engine
