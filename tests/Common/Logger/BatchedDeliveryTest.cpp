#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logger/BatchedDelivery.h"

namespace {
// What the deliver function saw: each turn's items, and marks left by other work on the queue.
struct Deliveries {
    std::vector<std::string> snapshot()
    {
        std::lock_guard lock(mutex);
        return events;
    }
    void add(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    BatchedDelivery<std::string>::Deliver deliver()
    {
        return [this](std::vector<std::string>& items) {
            std::string turn = "turn:";
            for (const auto& item : items)
                turn += " " + item;
            add(turn);
        };
    }

    std::mutex mutex;
    std::vector<std::string> events;
};
}

// Items handed over while the queue is busy wait for one turn together. Work queued on the queue after the
// first of them runs after that turn, even for items handed over after the work (they join the turn asked
// for before it); a task run after delivery sees every item handed over before it delivered.
TEST(BatchedDelivery, ItemsWaitingForABusyQueueShareOneTurnAheadOfLaterWork)
{
    Deliveries deliveries;
    auto queue = DispatchQueue::createSerial("com.orvane.tests.batchedDelivery");
    BatchedDelivery<std::string> batched(queue, deliveries.deliver());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    queue->async([released] { released.wait_for(std::chrono::seconds(10)); });
    batched.submit("a");
    queue->async([&deliveries] { deliveries.add("other work"); });
    batched.submit("b");
    batched.submit("c");
    release.set_value();
    batched.syncAfterDelivery([&deliveries] { deliveries.add("after delivery"); });
    batched.submit("d");
    batched.flush();
    EXPECT_EQ(deliveries.snapshot(),
              (std::vector<std::string>{"turn: a b c", "other work", "after delivery", "turn: d"}));
}

// Destroying the helper delivers what is still waiting. Destroyed by a task of its own queue, after it
// asked for a turn that runs later, it delivers the items inline; the later turn, run after the helper is
// gone, delivers nothing again (and touches nothing freed: the sanitizer build would report it).
TEST(BatchedDelivery, DestructionDeliversWhatIsWaitingAlsoFromATaskOfItsQueue)
{
    Deliveries deliveries;
    auto queue = DispatchQueue::createSerial("com.orvane.tests.batchedDelivery");
    {
        BatchedDelivery<std::string> batched(queue, deliveries.deliver());
        batched.submit("a");
        batched.submit("b");
    }
    EXPECT_EQ(deliveries.snapshot(), (std::vector<std::string>{"turn: a b"}));

    queue->sync([&] {
        auto batched = std::make_unique<BatchedDelivery<std::string>>(queue, deliveries.deliver());
        batched->submit("on the queue");
        batched.reset();
        deliveries.add("destroyed");
    });
    queue->sync([] {});
    EXPECT_EQ(deliveries.snapshot(), (std::vector<std::string>{"turn: a b", "turn: on the queue", "destroyed"}));
}
