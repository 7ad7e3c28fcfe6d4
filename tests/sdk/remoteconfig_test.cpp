// The remote-settings client against a local server, files and the kept answer.

#include "engine/sdk/remoteconfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sdk/testserver.h"
#include "support/enginefixture.h"

namespace {

using engine::RemoteConfig;
using nstest::Reply;
using nstest::TestServer;

const char* kGood = R"({"HCP_no": "unit-h", "Android_Priority": 2, "Android_Ads": true})";

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class RemoteSettings : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Log::set_listener([this](std::string_view, std::string_view line) {
            lines_.push_back({engine::Time::frame_count(), std::string(line)});
            log_.emplace_back(line);
        });
    }
    void TearDown() override {
        client_.reset();
        EngineFixture::TearDown();
    }

    RemoteConfig& client(const std::string& source, const std::filesystem::path& data_dir,
                         double timeout = 5.0, const std::string& ca_file = "") {
        client_.reset();
        engine::RemoteConfigOptions o;
        o.source = source;
        o.data_dir = data_dir;
        o.timeout = timeout;
        o.ca_file = ca_file;
        client_ = std::make_unique<RemoteConfig>(o);
        return *client_;
    }

    // Fetches and steps until the completion; returns its origin (-1 if none came in 3 s).
    int fetch() {
        int origin = -1;
        int id = client_->subscribe([&](int o) {
            origin = o;
            done_frame_ = engine::Time::frame_count();
        });
        client_->fetch();
        for (int i = 0; i < 180 && origin < 0; ++i) step();
        client_->unsubscribe(id);
        return origin;
    }

    bool logged(const std::string& part) const {
        for (const auto& l : lines_)
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }

    struct Line {
        int64_t frame;
        std::string text;
    };
    std::vector<Line> lines_;
    int64_t done_frame_ = -1;
    std::unique_ptr<RemoteConfig> client_;
};

TEST_F(RemoteSettings, FreshAnswerKeptAnswerOrDefaultsForEveryKindOfFailure) {
    struct Failure {
        const char* name;
        Reply reply;
        bool refused = false;
        double timeout = 5.0;
    };
    const std::string big = "{\"a\": \"" + std::string(70 * 1024, 'x') + "\"}";
    const std::vector<Failure> failures = {
        {"malformed", Reply{200, R"({"Android_Priority": 1,)"}},
        {"float value", Reply{200, R"({"Android_Priority": 1.5})"}},
        {"null value", Reply{200, R"({"Android_Ads": null})"}},
        {"array document", Reply{200, "[1, 2]"}},
        {"oversized", Reply{200, big}},
        {"HTTP 500", Reply{500, kGood}},
        {"HTTP 404", Reply{404, kGood}},
        {"redirect", Reply{302, kGood}},
        {"slow", Reply{200, kGood, 0, true}, false, 0.3},
        {"connection refused", Reply{}, true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        nstest::TempDir data;
        TestServer good;
        good.reply(Reply{200, kGood});
        TestServer bad;
        bad.reply(f.reply);
        const std::string bad_url =
            f.refused ? "http://127.0.0.1:" + std::to_string(nstest::closed_port()) + "/s" : bad.url("/s");

        // First run: nothing kept yet.
        client(bad_url, data.path(), f.timeout);
        EXPECT_EQ(fetch(), RemoteConfig::kOriginDefaults);
        EXPECT_EQ(client_->last_origin(), 0);
        EXPECT_EQ(client_->get_int("Android_Priority", 7), 7);
        EXPECT_FALSE(std::filesystem::exists(data.path() / RemoteConfig::kCacheFile));

        // A good answer is used and kept.
        client(good.url("/s"), data.path());
        EXPECT_EQ(fetch(), RemoteConfig::kOriginFetched);
        EXPECT_EQ(client_->get_int("Android_Priority", 7), 2);
        EXPECT_EQ(slurp(data.path() / RemoteConfig::kCacheFile), kGood);

        // The same failure now falls back on the kept answer, which stays as it was.
        client(bad_url, data.path(), f.timeout);
        EXPECT_EQ(fetch(), RemoteConfig::kOriginCached);
        EXPECT_EQ(client_->get_int("Android_Priority", 7), 2);
        EXPECT_EQ(client_->get_string("HCP_no", ""), "unit-h");
        EXPECT_TRUE(client_->get_bool("Android_Ads", false));
        EXPECT_EQ(slurp(data.path() / RemoteConfig::kCacheFile), kGood);
        EXPECT_TRUE(logged("using the kept settings"));
    }
}

TEST_F(RemoteSettings, AnswerArrivesAtTheSameFrameWhateverTheWorkersSpeed) {
    nstest::TempDir data;
    auto file = data.write("remote.json", kGood);
    // 0 ms answers long before the due frame; 1200 ms long after it (the run waits for it there).
    for (int delay_ms : {0, 300, 1200, -1}) {
        SCOPED_TRACE(delay_ms);
        TestServer server;
        server.reply(Reply{200, kGood, std::max(delay_ms, 0)});
        client(delay_ms < 0 ? file.string() : server.url("/s"), data.path());
        step(5);
        const int64_t asked = engine::Time::frame_count();
        int origin = -1;
        done_frame_ = -1;
        client_->subscribe([&](int o) {
            origin = o;
            done_frame_ = engine::Time::frame_count();
        });
        client_->fetch();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a quick worker is done by now
        step(30);                                                     // frames asked .. asked + 29
        EXPECT_EQ(origin, -1);
        EXPECT_EQ(client_->get_int("Android_Priority", 7), 7) << "values change only at the completion";
        EXPECT_EQ(client_->last_origin(), -1);
        step(1);
        EXPECT_EQ(origin, RemoteConfig::kOriginFetched);
        EXPECT_EQ(done_frame_, asked + 30);  // 0.5 s at 60 frames a second
        EXPECT_EQ(client_->get_int("Android_Priority", 7), 2);
        bool logged_there = false;
        for (const auto& l : lines_)
            if (l.text.find("answered with 3 settings") != std::string::npos)
                logged_there = l.frame == asked + 30;
        EXPECT_TRUE(logged_there) << "the outcome is logged at the completion frame";
        lines_.clear();
    }
}

TEST_F(RemoteSettings, FilesTheBundledDocumentAndNone) {
    nstest::TempDir data;
    auto file = data.write("in/remote.json", R"({"Android_Priority": 1, "MCP_no": "unit-m"})");

    client(file.string(), data.path());
    EXPECT_EQ(fetch(), 2);
    EXPECT_EQ(client_->get_string("MCP_no", ""), "unit-m");

    client("file://" + file.string(), data.path());
    EXPECT_EQ(fetch(), 2);
    EXPECT_EQ(client_->get_int("Android_Priority", 0), 1);

    // The bundled file: every typed key at its default.
    client("", data.path());
    EXPECT_EQ(fetch(), 2);
    EXPECT_EQ(client_->get_int("Android_Priority", 9), 0);
    for (const char* key : {"Android_AdsHML", "Android_Ads", "Android_Ads_Revi_11"})
        EXPECT_FALSE(client_->get_bool(key, true)) << key;
    const std::string kept = slurp(data.path() / RemoteConfig::kCacheFile);

    // "none": defaults, whatever is kept, and the kept answer is left alone.
    client("none", data.path());
    EXPECT_EQ(fetch(), 0);
    EXPECT_EQ(client_->get_int("Android_Priority", 9), 9);
    EXPECT_EQ(slurp(data.path() / RemoteConfig::kCacheFile), kept);

    // A file that went away after the check is a failed fetch like any other.
    client((data.path() / "gone.json").string(), data.path());
    EXPECT_EQ(fetch(), 1);
}

TEST_F(RemoteSettings, KeptAnswerIsReplacedWholeAndABrokenOneIsIgnored) {
    nstest::TempDir data;
    auto a = data.write("a.json", kGood);
    auto b = data.write("b.json", R"({"Android_Ads": false})");
    client(a.string(), data.path() / "store");
    EXPECT_EQ(fetch(), 2);
    client(b.string(), data.path() / "store");
    EXPECT_EQ(fetch(), 2);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(data.path() / "store"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{RemoteConfig::kCacheFile}) << "no temporary file is left";
    EXPECT_EQ(slurp(data.path() / "store" / RemoteConfig::kCacheFile), R"({"Android_Ads": false})");

    data.write(std::string("store/") + RemoteConfig::kCacheFile, "{\"Android_Ads\": tr");
    client((data.path() / "gone.json").string(), data.path() / "store");
    EXPECT_EQ(fetch(), 0);
    EXPECT_TRUE(logged("the kept settings are unusable"));

    // A data folder that cannot be written does not spoil a good answer.
    auto blocker = data.write("blocker", "");
    client(a.string(), blocker / "sub");
    EXPECT_EQ(fetch(), 2);
    EXPECT_TRUE(logged("the answer could not be kept"));
}

TEST_F(RemoteSettings, GettersFallBackOnAbsentAndMistypedKeys) {
    nstest::TempDir data;
    auto file = data.write("r.json", R"({"s": "x", "b": true, "i": -5, "big": 5000000000})");
    client(file.string(), data.path());
    EXPECT_EQ(client_->get_int("i", 1), 1) << "before any completion";
    EXPECT_EQ(client_->last_origin(), -1);
    ASSERT_EQ(fetch(), 2);
    EXPECT_EQ(client_->get_string("s", "d"), "x");
    EXPECT_EQ(client_->get_bool("b", false), true);
    EXPECT_EQ(client_->get_int("i", 1), -5);
    EXPECT_EQ(client_->get_int("s", 1), 1);
    EXPECT_EQ(client_->get_int("b", 1), 1);
    EXPECT_EQ(client_->get_int("big", 3), 3) << "outside 32 bits";
    EXPECT_EQ(client_->get_bool("i", false), false);
    EXPECT_EQ(client_->get_bool("s", false), false);
    EXPECT_EQ(client_->get_string("b", "d"), "d");
    EXPECT_EQ(client_->get_string("i", "d"), "d");
    EXPECT_EQ(client_->get_string("absent", "d"), "d");
}

TEST_F(RemoteSettings, HandlersRunInOrderAndAFailingOneStopsNothing) {
    nstest::TempDir data;
    auto file = data.write("r.json", kGood);
    client(file.string(), data.path());
    std::vector<std::string> calls;
    int third = 0;
    client_->subscribe([&](int o) {
        calls.push_back("first " + std::to_string(o));
        client_->unsubscribe(third);
        throw std::runtime_error("boom");
    });
    client_->subscribe([&](int o) { calls.push_back("second " + std::to_string(o)); });
    third = client_->subscribe([&](int) { calls.push_back("third"); });
    client_->fetch();
    EXPECT_NO_THROW(step(31));
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "second 2"}));
    EXPECT_TRUE(logged("a completion handler failed: boom"));
}

TEST_F(RemoteSettings, LogsNameTheSourceButNeverAValueOrACredential) {
    nstest::TempDir data;
    TestServer server;
    server.reply(Reply{200, R"({"HCP_no": "ca-secret-unit", "Android_Priority": 1})"});
    client("http://me:hunter2@127.0.0.1:" + std::to_string(server.port()) + "/s?token=tok123", data.path());
    ASSERT_EQ(fetch(), 2);
    EXPECT_EQ(client_->get_string("HCP_no", ""), "ca-secret-unit");
    server.reply(Reply{200, R"({"HCP_no": "ca-secret-unit", "x": 1.5})"});
    client(server.url("/s?token=tok123"), data.path());
    ASSERT_EQ(fetch(), 1);
    ASSERT_FALSE(lines_.empty());
    EXPECT_TRUE(logged("http://127.0.0.1:" + std::to_string(server.port()) + "/s"));
    for (const auto& l : lines_)
        for (const char* secret : {"ca-secret-unit", "hunter2", "tok123"})
            EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
}

TEST_F(RemoteSettings, HttpsChecksTheCertificateAndTheHostName) {
    const std::string dir = std::string(NS_SOURCE_DIR) + "/tests/sdk/testdata/";
    TestServer server(dir + "localhost.crt", dir + "localhost.key");
    server.reply(Reply{200, kGood});
    struct Case {
        const char* name;
        std::string host;
        std::string ca_file;
        int origin;
    };
    const std::vector<Case> cases = {
        {"untrusted certificate", "localhost", "", 0},
        {"trusted, right host", "localhost", dir + "localhost.crt", 2},
        {"trusted, wrong host", "127.0.0.1", dir + "localhost.crt", 0},
    };
    for (const auto& c : cases) {
        nstest::TempDir data;
        client(server.url("/s", c.host), data.path(), 5.0, c.ca_file);
        EXPECT_EQ(fetch(), c.origin) << c.name;
    }
}

TEST_F(RemoteSettings, ShutdownGivesUpAFetchInFlight) {
    nstest::TempDir data;
    TestServer server;
    server.reply(Reply{200, kGood, 0, true});
    client(server.url("/s"), data.path(), 60.0);
    client_->fetch();
    ASSERT_TRUE(server.wait_for(1, 10));
    auto t0 = std::chrono::steady_clock::now();
    client_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

}  // namespace
