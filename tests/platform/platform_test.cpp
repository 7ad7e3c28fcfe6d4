// The device services: which addresses open, and what each service writes to the trace and hands
// to the device.

#include <gtest/gtest.h>

#include "engine/automation/trace.h"
#include "engine/platform/platformservices.h"
#include "support/enginefixture.h"

namespace {

using engine::Platform;

// Writes to a list owned by the test and does not own it, so the list must outlive the handler.
struct Device : engine::PlatformHandler {
    std::vector<std::string>* calls;
    explicit Device(std::vector<std::string>* c) : calls(c) {}
    void open_url(const std::string& url) override { calls->push_back("open " + url); }
    void vibrate() override { calls->push_back("vibrate"); }
    void quit() override { calls->push_back("quit"); }
};

// Collects the two outputs of a service side by side, trace events in trace_ and device calls in
// device_, so a test can check that they agree.
class PlatformServices : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Trace::set_listener([this](const std::string& line) {
            auto j = nlohmann::json::parse(line);
            // Log events are left out because refused addresses are counted through log_ instead,
            // and trace_ must stay empty for them.
            if (j["ev"] != "log") trace_.push_back(j);
        });
        Platform::set_handler(std::make_unique<Device>(&device_));
    }
    void TearDown() override {
        // The handler and the listener both point into this fixture, so they are detached before
        // the engine goes down and the members are destroyed.
        Platform::set_handler(nullptr);
        engine::Trace::set_listener(nullptr);
        EngineFixture::TearDown();
    }
    std::vector<nlohmann::json> trace_;
    std::vector<std::string> device_;
};

TEST_F(PlatformServices, OnlyWebAndStoreAddressesOpen) {
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is compared without regard to case and must match as a whole, so httpsx fails. It
    // needs the full "://" with something after it, and a space, tab or line break anywhere
    // refuses the address.
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"market://details?id=org.example.game", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"Market://dev?id=123", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"mailto:someone@example.org", false},
        {"ftp://example.org", false},
        {"https:/example.org", false},
        {"https://", false},
        {"", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n; rm -rf ~", false},
        {"https://example.org/\t", false},
        {" https://example.org", false},
        {"httpsx://example.org", false},
    };
    for (const Case& c : cases) {
        trace_.clear();
        device_.clear();
        // The log is not emptied between cases, so its growth is measured: one line for a refusal,
        // none for an address that opens.
        size_t logged = log_.size();
        EXPECT_EQ(Platform::open_url(c.url), c.opens) << c.url;
        if (c.opens) {
            ASSERT_EQ(trace_.size(), 1u) << c.url;
            EXPECT_EQ(trace_[0]["ev"], "url");
            // The address is passed on as given, so the one in capitals keeps its capitals in the
            // trace and on the device.
            EXPECT_EQ(trace_[0]["url"], c.url);
            EXPECT_EQ(device_, std::vector<std::string>{std::string("open ") + c.url});
            EXPECT_EQ(log_.size(), logged) << c.url;
        } else {
            EXPECT_TRUE(trace_.empty()) << c.url;
            EXPECT_TRUE(device_.empty()) << c.url;
            EXPECT_EQ(log_.size(), logged + 1) << c.url;
        }
    }
}

TEST_F(PlatformServices, QuitAndVibrateGoToTheTraceAndTheDevice) {
    Platform::vibrate();
    EXPECT_FALSE(engine_->quit_requested());
    Platform::quit();
    Platform::quit();  // a second press of the exit control changes nothing
    EXPECT_TRUE(engine_->quit_requested());
    // Two quit calls and one vibrate leave two events, so the second quit is neither traced nor
    // sent to the device.
    ASSERT_EQ(trace_.size(), 2u);
    EXPECT_EQ(trace_[0]["ev"], "vibrate");
    EXPECT_EQ(trace_[1]["ev"], "quit");
    EXPECT_EQ(device_, (std::vector<std::string>{"vibrate", "quit"}));
}

TEST_F(PlatformServices, WithoutADeviceTheTraceStillRecords) {
    Platform::set_handler(nullptr);
    // The result tells whether the address was accepted, not whether a device opened it, so it is
    // true with no handler set.
    EXPECT_TRUE(Platform::open_url("https://example.org"));
    Platform::vibrate();
    ASSERT_EQ(trace_.size(), 2u);
    EXPECT_EQ(trace_[0]["ev"], "url");
    EXPECT_EQ(trace_[1]["ev"], "vibrate");
}

}  // namespace
