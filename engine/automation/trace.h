#pragma once
// The trace: JSON lines, one event a line, each starting with t, frame, gt, scene and ev.
// Everything in it comes from the run's own clock, so the same run writes the same bytes.

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/status.h"

namespace engine {

using OrderedJson = nlohmann::ordered_json;

class Trace {
public:
    // Opens the trace: "-" is standard output. Fails, naming the file, when it cannot be written.
    static Status open(const std::string& target);
    static void close();
    static bool enabled();

    // Writes one event; `more` holds the keys after `ev`, in order.
    static void event(std::string_view ev, const OrderedJson& more = OrderedJson::object());

    // Extra in-process listener (tests): receives each line as written.
    using Listener = std::function<void(const std::string& line)>;
    static void set_listener(Listener listener);

    // Number formatting shared by every event: shortest text that reads back as the same float.
    static OrderedJson number(double v);
    static OrderedJson vec(float x, float y, float z);
};

}  // namespace engine
