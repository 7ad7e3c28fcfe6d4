// Costs of the service clients on the game thread: reading a settings document, and keeping an
// analytics event on disk (one synced transaction per event).

#include <benchmark/benchmark.h>
#include <stdexcept>

#include <filesystem>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/sdk/analyticsqueue.h"
#include "engine/sdk/settingsdocument.h"

namespace {

// Builds a flat JSON object whose values rotate by i % 3 through string, boolean and integer, so a
// parse meets all three kinds once there are three keys.
std::string settings_text(int keys) {
    std::string s = "{";
    for (int i = 0; i < keys; ++i) {
        if (i) s += ",\n";
        const std::string k = "\"key_" + std::to_string(i) + "\": ";
        switch (i % 3) {
            case 0:
                s += k + "\"ca-app-unit-" + std::to_string(i * 7919) + "\"";
                break;
            case 1:
                // Only i = 1, 4, 7 and so on get here, which alternate between odd and even: key_1
                // is true, key_4 false.
                s += k + (i % 2 ? "true" : "false");
                break;
            default:
                // Gives both signs: key_2 is -438 and key_17 is 27.
                s += k + std::to_string(i * 31 - 500);
                break;
        }
    }
    return s + "}";
}

void BM_SettingsDocumentParse(benchmark::State& state) {
    const std::string text = settings_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new document for each pass, so no parse starts with the keys of the one before.
        engine::SettingsDocument doc;
        benchmark::DoNotOptimize(engine::SettingsDocument::parse(text, &doc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SettingsDocumentParse)->Arg(10)->Arg(1500);

// One event appended to a full queue: insert, drop the oldest, commit with fsync.
void BM_AnalyticsQueueAppend(benchmark::State& state) {
    engine::Log::set_stderr_enabled(false);
    std::random_device rd;
    // The random suffix keeps runs from sharing a database file.
    auto dir = std::filesystem::temp_directory_path() / ("ns-bench-" + std::to_string(rd()));
    engine::AnalyticsQueue q;
    if (!q.open(dir / "analytics.db")) {
        state.SkipWithError("queue cannot be opened");
        return;
    }
    const size_t bound = static_cast<size_t>(state.range(0));
    engine::AnalyticsEvent e;
    e.session = "0123456789abcdef0123456789abcdef";
    e.kind = "progression";
    e.name = "Level 0";
    e.status = "start";
    // Filling up to the bound happens before the timed loop, so the first timed append already
    // meets a full queue. Sequence numbers carry on from bound - 1.
    for (size_t i = 0; i < bound; ++i) {
        e.sequence = static_cast<int64_t>(i);
        if (engine::Status s = q.append(e, bound); !s) throw std::runtime_error(s.message());
    }
    for (auto _ : state) {
        e.sequence++;
        benchmark::DoNotOptimize(q.append(e, bound));
    }
    // Closed first, so the database is no longer open when its directory is deleted.
    q.close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsQueueAppend)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
