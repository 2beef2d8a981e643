#include "core/event/Event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "core/Core.h"
#include "core/event/SafeEvent.h"
#include "support/LogCapture.h"
#include "support/MainQueuePump.h"

namespace {

struct Owner {};
using TextEvent = yv::Event<Owner, Owner*, std::string>;
using Calls = std::vector<std::string>;

TEST(Event, CallsSubscribersInOrderOncePerSubscription) {
    TextEvent event;
    event(nullptr, "nobody");
    Calls calls;
    auto record = [&](Owner*, std::string text) { calls.push_back(text); };
    event += [&](Owner*, std::string text) { calls.push_back("first " + text); };
    event.subscribe([&](Owner*, std::string text) {
        text += "!";
        calls.push_back("second " + text);
    });
    event += record;
    event += record;
    event(nullptr, "x");
    EXPECT_EQ(calls, (Calls{"first x", "second x!", "x", "x"}));
}

TEST(Event, ChangesDuringARaiseTakeEffectFromTheNextOne) {
    TextEvent event;
    Calls calls;
    event += [&](Owner*, std::string) {
        calls.push_back("a");
        if (calls.size() == 1) event += [&](Owner*, std::string) { calls.push_back("late"); };
    };
    event += [&](Owner*, std::string) { calls.push_back("b"); };
    event(nullptr, "");
    EXPECT_EQ(calls, (Calls{"a", "b"}));
    event(nullptr, "");
    EXPECT_EQ(calls, (Calls{"a", "b", "a", "b", "late"}));
}

TEST(Event, ACallbackMayClearItsOwnEvent) {
    TextEvent event;
    Calls calls;
    event += [&](Owner*, std::string) {
        event.clear();
        calls.push_back("clearing");
    };
    event += [&](Owner*, std::string) { calls.push_back("still called"); };
    event(nullptr, "");
    event(nullptr, "");
    EXPECT_EQ(calls, (Calls{"clearing", "still called"}));
}

TEST(Event, AnUnsubscriberRemovesOnlyItsOwnSubscription) {
    TextEvent event;
    Calls calls;
    event += [&](Owner*, std::string) { calls.push_back("a"); };
    auto removeMiddle = event += [&](Owner*, std::string) { calls.push_back("b"); };
    event += [&](Owner*, std::string) { calls.push_back("c"); };
    removeMiddle();
    removeMiddle();
    event(nullptr, "");
    EXPECT_EQ(calls, (Calls{"a", "c"}));

    event.clear();
    event += [&](Owner*, std::string) { calls.push_back("d"); };
    removeMiddle();
    event(nullptr, "");
    EXPECT_EQ(calls, (Calls{"a", "c", "d"}));
}

TEST(Event, ACallbackThatThrowsStopsOnlyThatRaise) {
    TextEvent event;
    int later = 0;
    bool fail = true;
    event += [&](Owner*, std::string) {
        if (fail) throw std::runtime_error("x");
    };
    event += [&](Owner*, std::string) { ++later; };
    EXPECT_THROW(event(nullptr, ""), std::runtime_error);
    EXPECT_EQ(later, 0);
    fail = false;
    event(nullptr, "");
    EXPECT_EQ(later, 1);
}

struct Connection {};
using DataEvent = yv::SafeEvent<Connection, Connection*, std::shared_ptr<int>>;

TEST(SafeEvent, DeliversOnThePumpingThreadInPostingOrder) {
    DataEvent event;
    std::vector<int> received;
    std::thread::id deliveredOn;
    event += [&](Connection*, std::shared_ptr<int> value) {
        received.push_back(*value);
        deliveredOn = std::this_thread::get_id();
    };
    event.invoke(nullptr, std::make_shared<int>(1));
    std::thread worker([&] {
        for (int i = 2; i <= 4; ++i) event.invoke(nullptr, std::make_shared<int>(i));
    });
    worker.join();
    EXPECT_TRUE(received.empty());
    yv::Core::getInstance()->processMessages();
    EXPECT_EQ(received, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST(SafeEvent, SkipsADeliveryOfADestroyedEventAndKeepsItsArgumentsAlive) {
    yv::test::drainMainQueue();
    yv::test::LogCapture capture;
    auto value = std::make_shared<int>(5);
    std::weak_ptr<int> watch = value;
    bool called = false;
    {
        DataEvent event;
        event += [&](Connection*, std::shared_ptr<int>) { called = true; };
        event.invoke(nullptr, value);
    }
    value.reset();
    EXPECT_FALSE(watch.expired());
    yv::Core::getInstance()->processMessages();
    EXPECT_FALSE(called);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(capture.count("Skipping invokation, instance is DEAD ..."), 1u);
}

TEST(SafeEvent, ADeliveryCallsTheSubscribersPresentWhenItRuns) {
    yv::test::drainMainQueue();
    yv::test::LogCapture capture;
    DataEvent event;
    Calls calls;
    event += [&](Connection*, std::shared_ptr<int>) { calls.push_back("cleared"); };
    event.invoke(nullptr, nullptr);
    event.clear();
    event += [&](Connection*, std::shared_ptr<int>) { calls.push_back("added"); };
    yv::Core::getInstance()->processMessages();
    EXPECT_EQ(calls, (Calls{"added"}));
    EXPECT_EQ(capture.count("DEAD"), 0u);
}

}  // namespace
