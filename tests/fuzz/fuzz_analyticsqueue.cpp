// The analytics queue: the input is the queue file found at start. It opens (a damaged one is
// moved aside and a fresh one made) or fails; what opens takes an event and hands it back.

#include <cstdlib>

#include "engine/sdk/analyticsqueue.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    auto dir = nsfuzz::scratch() / "queue";
    std::filesystem::remove_all(dir);
    auto file = nsfuzz::write_scratch("queue/analytics.db", nsfuzz::text_of(data, size));
    engine::AnalyticsQueue q;
    if (!q.open(file)) return 0;
    engine::AnalyticsEvent e;
    e.session = "fuzz";
    e.sequence = 1;
    e.kind = "design";
    e.name = "FuzzEvent";
    if (!q.append(e, 1000)) std::abort();  // an open queue takes every write
    std::vector<engine::QueuedEvent> batch;
    if (!q.oldest(2000, &batch) || batch.empty() || batch.back().event.name != "FuzzEvent") std::abort();
    (void)q.remove_through(batch.back().id);
    return 0;
}
