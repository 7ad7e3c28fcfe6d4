// Named messages: one object, broadcast, upward; receivers required or not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/enginefixture.h"

namespace {

// Shared by the receivers, so an entry carries the object's name and the list shows the order of
// delivery. It outlives a test and is cleared in SetUp.
std::vector<std::string> g_received;

class Receiver : public engine::Component {
public:
    // The amount is cut to a whole number for the log: 30.0f on leaf becomes "leaf:30".
    void Damage(float amount) {
        g_received.push_back(game_object().name() + ":" + std::to_string(int(amount)));
    }
    void Ping() { g_received.push_back(game_object().name() + ":ping"); }
};
// Messages are sent by name, and these entries tie the names to the methods.
NS_REGISTER(Receiver) {
    c.op("Damage", &Receiver::Damage);
    c.op("Ping", &Receiver::Ping);
}

// Registers no methods, so mid has a component of its own and still cannot take a message.
class Bystander : public engine::Component {};
NS_REGISTER(Bystander) {}

class Messages : public nstest::EngineFixture {
public:
    void SetUp() override {
        EngineFixture::SetUp();
        g_received.clear();
        // root - mid - leaf, and a sibling of mid; every object but mid can receive.
        root_ = make("root");
        mid_ = make("mid", root_);
        leaf_ = make("leaf", mid_);
        sibling_ = make("sibling", root_);
        for (auto* o : {root_, leaf_, sibling_}) o->add_component<Receiver>();
        mid_->add_component<Bystander>();
    }
    // The case table below forms &Messages::leaf_ inside a TEST_F body, which is a derived class.
    // C++ rejects that for protected members, so these must stay public.
    engine::GameObject *root_, *mid_, *leaf_, *sibling_;
};

TEST_F(Messages, EachDeliveryReachesExactlyItsObjects) {
    struct Case {
        const char* delivery;
        engine::GameObject* Messages::*target;
        std::vector<std::string> expected;
    };
    // Upward delivery starts with the object itself and passes over mid, which has no receiver, to
    // reach root. A broadcast goes down branch by branch, so leaf comes before sibling although it
    // lies deeper.
    std::vector<Case> cases = {
        {"one", &Messages::leaf_, {"leaf:30"}},
        {"one", &Messages::mid_, {}},
        {"upward", &Messages::leaf_, {"leaf:30", "root:30"}},
        {"upward", &Messages::sibling_, {"sibling:30", "root:30"}},
        {"broadcast", &Messages::mid_, {"leaf:30"}},
        {"broadcast", &Messages::root_, {"root:30", "leaf:30", "sibling:30"}},
    };
    for (auto& c : cases) {
        // The same four objects serve the whole table, so what the previous case left must be
        // dropped.
        g_received.clear();
        engine::GameObject* t = this->*c.target;
        std::string d = c.delivery;
        if (d == "one") t->send_message("Damage", 30.0f);
        if (d == "upward") t->send_message_upwards("Damage", 30.0f);
        if (d == "broadcast") t->broadcast_message("Damage", 30.0f);
        EXPECT_EQ(g_received, c.expected) << d << " to " << t->name();
    }
}

TEST_F(Messages, InactiveObjectsAndDisabledComponentsReceiveNothing) {
    leaf_->set_active(false);
    // Here the object stays active and only its component is off, the second of the two ways to be
    // left out.
    sibling_->get_component<Receiver>()->set_enabled(false);
    root_->broadcast_message("Ping");
    EXPECT_EQ(g_received, std::vector<std::string>{"root:ping"});
    g_received.clear();
    leaf_->send_message_upwards("Ping");  // an inactive sender delivers to active ancestors only
    EXPECT_EQ(g_received, std::vector<std::string>{"root:ping"});
}

TEST_F(Messages, RequiredReceiverIsLoggedWhenMissingAndSilentOtherwise) {
    log_.clear();
    mid_->send_message("Damage", 1.0f, false);
    EXPECT_TRUE(log_.empty());
    mid_->send_message("Damage", 1.0f, true);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("Damage"), std::string::npos);
    EXPECT_NE(log_[0].find("root/mid"), std::string::npos);
    log_.clear();
    // None of the four objects has such a method, yet one line is logged for the whole broadcast,
    // not one per object.
    root_->broadcast_message("Nobody", {}, true);
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(Messages, ArgumentsConvertBetweenNumbers) {
    // The method takes a float; the integer 12 has to be converted on the way instead of being
    // refused.
    leaf_->send_message("Damage", int32_t(12));
    EXPECT_EQ(g_received, std::vector<std::string>{"leaf:12"});
}

}  // namespace
