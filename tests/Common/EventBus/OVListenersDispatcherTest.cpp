// The event bus: type matching, registrations, lifetimes, and throttle windows driven by a manual timer
// scheduler (and once through the real dispatch timer).
#include "Common/EventBus/DispatchQueueTimerScheduler.h"
#include "Common/EventBus/OVListenersDispatcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Dispatch/DispatchSemaphore.h"

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// Upper bound for every blocking wait in these tests. It turns a lost delivery into a failed check
// instead of a hang.
constexpr auto kWaitLimit = 5s;

// Base of the test events. Its description is the given name, which is what RecordingListener
// stores, so expectations can list plain names. DriveMountedEvent derives from DriveEvent, while
// StatusEvent is a separate branch, which gives the tests both a related and an unrelated type.
struct NamedEvent : OVEvent {
    explicit NamedEvent(std::string name) : name(std::move(name)) {}
    std::string description() const override { return name; }
    std::string name;
};
struct DriveEvent : NamedEvent {
    using NamedEvent::NamedEvent;
};
struct DriveMountedEvent : DriveEvent {
    using DriveEvent::DriveEvent;
};
struct StatusEvent : NamedEvent {
    using NamedEvent::NamedEvent;
};

// Returns the event as a pointer to the base type, so a listener can only be matched by the
// object's runtime type, not by the static type at the call.
template <typename Event>
std::shared_ptr<const OVEvent> make(const char* name)
{
    return std::make_shared<const Event>(name);
}

// Keeps the descriptions of delivered events in order of arrival. Deliveries come on a queue's
// thread while the test reads from its own, so the list is guarded by the mutex and handed out as
// a copy.
class RecordingListener : public OVEventListener {
public:
    explicit RecordingListener(std::function<void()> onEvent = {}) : m_onEvent(std::move(onEvent)) {}

    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        {
            // The lock ends with this block, before the waiters are woken and the callback runs. A
            // callback may therefore call received() on this same listener without deadlocking.
            std::lock_guard lock(m_mutex);
            m_received.push_back(event->description());
        }
        m_changed.notify_all();
        if (m_onEvent)
            m_onEvent();
    }
    std::vector<std::string> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Returns true as soon as at least this many events have arrived, including those that came
    // before the call, and false when the time limit passes first.
    bool waitForCount(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWaitLimit, [&] { return m_received.size() >= count; });
    }

private:
    std::function<void()> m_onEvent;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_received;
};

// Closes throttle windows when the test moves its clock.
class ManualScheduler : public ThrottleTimerScheduler {
public:
    // The deadline counts from the manual clock, not from real time: a delay of 0.5 scheduled when
    // the clock stands at 0.7 is due at 1.2.
    void schedule(Seconds delay, std::shared_ptr<DispatchWorkItem> item) override
    {
        std::lock_guard lock(m_mutex);
        m_pending.emplace_back(m_now + delay.count(), std::move(item));
    }
    // Performs, in deadline order, every timer due by `seconds`.
    void advanceTo(double seconds)
    {
        // The earliest timer is looked up afresh in each pass, because performing one may schedule
        // another that is also due. The clock stops at each deadline on the way, so such a timer
        // counts its delay from that moment and not from the final time.
        for (;;) {
            std::shared_ptr<DispatchWorkItem> due;
            {
                std::lock_guard lock(m_mutex);
                auto earliest = std::min_element(m_pending.begin(), m_pending.end(),
                                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                // The small tolerance keeps a timer due when its sum of doubles lands slightly
                // above the requested time. With nothing left to do, the clock still moves to the
                // requested time, so later delays start from there.
                if (earliest == m_pending.end() || earliest->first > seconds + 1e-9) {
                    m_now = seconds;
                    return;
                }
                m_now = earliest->first;
                due = std::move(earliest->second);
                m_pending.erase(earliest);
            }
            // Performed after the lock is released: the item may call schedule(), which takes the
            // same non-recursive mutex.
            due->perform();
        }
    }

private:
    std::mutex m_mutex;
    double m_now = 0;
    std::vector<std::pair<double, std::shared_ptr<DispatchWorkItem>>> m_pending;
};

class OVListenersDispatcherTest : public testing::Test {
protected:
    // Runs everything the serial queue holds now.
    void flush() { m_queue->sync([] {}); }
    // Deliveries are asynchronous, so the queue is drained before reading. Without the flush, an
    // expectation could run ahead of an event that is still queued.
    std::vector<std::string> receivedAfterFlush(const RecordingListener& listener)
    {
        flush();
        return listener.received();
    }

    // Members are initialised in the order of declaration, and the dispatcher is created from the
    // scheduler and the queue, so it must stay last.
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>();
    DispatchQueuePtr m_queue = DispatchQueue::createSerial("com.orvane.tests.listeners");
    std::shared_ptr<OVListenersDispatcher> m_dispatcher = OVListenersDispatcher::create(m_scheduler, m_queue);
};

TEST_F(OVListenersDispatcherTest, DeliversByTypeIncludingDerivedTypes)
{
    auto drive = std::make_shared<RecordingListener>();
    auto mounted = std::make_shared<RecordingListener>();
    auto everything = std::make_shared<RecordingListener>();
    m_dispatcher->addListener(drive, OVEventType::of<DriveEvent>());
    // This registration names its queue explicitly, but it is the same serial queue the dispatcher
    // was created with, so the single flush below covers all three listeners.
    m_dispatcher->addListener(mounted, OVEventType::of<DriveMountedEvent>(), m_queue);
    m_dispatcher->addListener(everything);

    // A null event is ignored: even the listener registered without a type records nothing for it.
    m_dispatcher->fireEvent(nullptr);
    m_dispatcher->fireEvent(make<DriveEvent>("added"));
    m_dispatcher->fireEvent(make<DriveMountedEvent>("mounted"));
    m_dispatcher->fireEvent(make<StatusEvent>("status"));

    EXPECT_THAT(receivedAfterFlush(*drive), ElementsAre("added", "mounted"));
    EXPECT_THAT(mounted->received(), ElementsAre("mounted"));
    EXPECT_THAT(everything->received(), ElementsAre("added", "mounted", "status"));
}

TEST_F(OVListenersDispatcherTest, RegistrationsAreNeverMergedAndRemovalTakesThemAll)
{
    auto listener = std::make_shared<RecordingListener>();
    m_dispatcher->addListener(listener, OVEventType::of<StatusEvent>());
    // The same listener and type again, through the overload that takes options. Both
    // registrations stay, so one event arrives twice.
    m_dispatcher->addListener(listener, OVEventType::of<StatusEvent>(), ListenersDispatcherOptions{});
    m_dispatcher->fireEvent(make<StatusEvent>("s1"));
    EXPECT_THAT(receivedAfterFlush(*listener), ElementsAre("s1", "s1"));

    m_dispatcher->removeListener(listener);
    m_dispatcher->fireEvent(make<StatusEvent>("s2"));
    EXPECT_THAT(receivedAfterFlush(*listener), ElementsAre("s1", "s1"));
}

TEST_F(OVListenersDispatcherTest, ListenerOrDispatcherGoneBeforeDeliveryIsNotCalled)
{
    // Atomic because the callbacks count on the queue's thread while the test reads from its own.
    std::atomic<int> calls{0};
    auto listener = std::make_shared<RecordingListener>([&] { ++calls; });
    auto survivor = std::make_shared<RecordingListener>([&] { ++calls; });
    m_dispatcher->addListener(listener);
    m_dispatcher->addListener(survivor);

    DispatchSemaphore gate;
    // Blocks the serial queue so that the delivery of the event fired next cannot start until the
    // gate opens. The listener is released in between. Had the dispatcher or the pending delivery
    // kept it alive, the count would be 2 and not 1.
    m_queue->async([&] { gate.wait(kWaitLimit); });
    m_dispatcher->fireEvent(make<StatusEvent>("s"));
    listener.reset();
    gate.signal();
    flush();
    EXPECT_EQ(calls.load(), 1);

    // The same arrangement for the dispatcher itself. The survivor still exists, yet the delivery
    // that was waiting finds its dispatcher gone, so the count stays at 1.
    m_queue->async([&] { gate.wait(kWaitLimit); });
    m_dispatcher->fireEvent(make<StatusEvent>("s"));
    m_dispatcher.reset();
    gate.signal();
    flush();
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(OVListenersDispatcherTest, ListenerMayRegisterFromInsideADelivery)
{
    auto late = std::make_shared<RecordingListener>();
    // The callback calls back into the dispatcher in the middle of a delivery, which would hang if
    // a non-recursive lock were held around listener calls. The new registration applies from the
    // next event on, so "first" does not reach it. The second event registers it once more, but it
    // still receives "second" only once.
    auto early = std::make_shared<RecordingListener>([&] { m_dispatcher->addListener(late, OVEventType::of<StatusEvent>()); });
    m_dispatcher->addListener(early, OVEventType::of<StatusEvent>());
    m_dispatcher->fireEvent(make<StatusEvent>("first"));
    flush();
    m_dispatcher->fireEvent(make<StatusEvent>("second"));
    EXPECT_THAT(receivedAfterFlush(*late), ElementsAre("second"));
}

TEST_F(OVListenersDispatcherTest, ThrottleCollapsesAWindowIntoItsLatestEvent)
{
    auto throttled = std::make_shared<RecordingListener>();
    auto immediate = std::make_shared<RecordingListener>();
    // The window opens with the first event and later ones do not extend it. A at 0, B at 0.1 and
    // C at 0.2 share the window that closes at 0.5, when only C is delivered.
    m_dispatcher->setThrottle(0.5s, OVEventType::of<StatusEvent>());
    EXPECT_EQ(m_dispatcher->throttleForEventType(OVEventType::of<StatusEvent>()), 0.5s);
    m_dispatcher->addListener(throttled, OVEventType::of<StatusEvent>());
    // Throttling is bypassed per registration, so this listener gets A, B and C at once while the
    // other waits on the same events.
    m_dispatcher->addListener(immediate, OVEventType::of<StatusEvent>(), ListenersDispatcherOptions{.ignoreThrottling = true});

    m_dispatcher->fireEvent(make<StatusEvent>("A"));
    m_scheduler->advanceTo(0.1);
    m_dispatcher->fireEvent(make<StatusEvent>("B"));
    m_scheduler->advanceTo(0.2);
    m_dispatcher->fireEvent(make<StatusEvent>("C"));
    EXPECT_THAT(receivedAfterFlush(*immediate), ElementsAre("A", "B", "C"));
    m_scheduler->advanceTo(0.49);
    EXPECT_THAT(receivedAfterFlush(*throttled), IsEmpty());
    m_scheduler->advanceTo(0.5);
    EXPECT_THAT(receivedAfterFlush(*throttled), ElementsAre("C"));

    m_scheduler->advanceTo(0.7);
    // The first window is closed, so D opens a new one from 0.7 to 1.2. Even a lone event waits
    // for its window to close.
    m_dispatcher->fireEvent(make<StatusEvent>("D"));
    m_scheduler->advanceTo(1.19);
    EXPECT_THAT(receivedAfterFlush(*throttled), ElementsAre("C"));
    m_scheduler->advanceTo(1.2);
    EXPECT_THAT(receivedAfterFlush(*throttled), ElementsAre("C", "D"));
}

TEST_F(OVListenersDispatcherTest, OnlyPositiveThrottlesOfTheExactTypeApply)
{
    auto listener = std::make_shared<RecordingListener>();
    m_dispatcher->addListener(listener);
    // Zero and negative intervals count as no throttle. The listener has no type filter, so what
    // is held back depends on the type of the event and not on the type registered for.
    m_dispatcher->setThrottle(0s, OVEventType::of<StatusEvent>());
    m_dispatcher->setThrottle(-1s, OVEventType::of<DriveMountedEvent>());
    m_dispatcher->setThrottle(1s, OVEventType::of<DriveEvent>());
    m_dispatcher->fireEvent(make<StatusEvent>("status"));
    m_dispatcher->fireEvent(make<DriveMountedEvent>("mounted"));  // derived from a throttled type
    m_dispatcher->fireEvent(make<DriveEvent>("drive"));
    EXPECT_THAT(receivedAfterFlush(*listener), UnorderedElementsAre("status", "mounted"));
    // Only the event whose exact type has the one-second throttle was held, and it comes out when
    // the window closes at 1.
    m_scheduler->advanceTo(1);
    EXPECT_THAT(receivedAfterFlush(*listener), UnorderedElementsAre("status", "mounted", "drive"));
}

TEST_F(OVListenersDispatcherTest, RemovedThrottleStillClosesItsOpenWindow)
{
    auto listener = std::make_shared<RecordingListener>();
    m_dispatcher->addListener(listener, OVEventType::of<StatusEvent>());
    m_dispatcher->setThrottle(0.5s, OVEventType::of<StatusEvent>());
    m_dispatcher->fireEvent(make<StatusEvent>("waiting"));
    // Removing the throttle affects new events only. "waiting" stays in its open window until 0.5,
    // so "direct" overtakes it and the delivery order differs from the firing order.
    m_dispatcher->removeThrottleForEventType(OVEventType::of<StatusEvent>());
    EXPECT_EQ(m_dispatcher->throttleForEventType(OVEventType::of<StatusEvent>()), 0s);
    m_dispatcher->fireEvent(make<StatusEvent>("direct"));
    EXPECT_THAT(receivedAfterFlush(*listener), ElementsAre("direct"));
    m_scheduler->advanceTo(0.5);
    EXPECT_THAT(receivedAfterFlush(*listener), ElementsAre("direct", "waiting"));
}

TEST_F(OVListenersDispatcherTest, DestroyingTheDispatcherDropsTheWaitingEvent)
{
    std::atomic<int> calls{0};
    auto listener = std::make_shared<RecordingListener>([&] { ++calls; });
    m_dispatcher->addListener(listener, OVEventType::of<StatusEvent>());
    m_dispatcher->setThrottle(0.5s, OVEventType::of<StatusEvent>());
    m_dispatcher->fireEvent(make<StatusEvent>("waiting"));
    m_dispatcher.reset();
    // Moves the clock past the deadline of 0.5, with the scheduler and the listener both still
    // alive. Whatever is left of the timer must not reach the listener once the dispatcher is
    // gone.
    m_scheduler->advanceTo(1);
    flush();
    EXPECT_EQ(calls.load(), 0);
}

TEST(OVListenersDispatcher, DefaultQueueAndDispatchTimersDeliver)
{
    auto timerQueue = DispatchQueue::createSerial("com.orvane.tests.listeners.timers");
    // No delivery queue is passed, so the fixture's flush has nothing to drain here, and the test
    // waits on the listener instead.
    auto dispatcher = OVListenersDispatcher::create(std::make_shared<DispatchQueueTimerScheduler>(timerQueue));
    auto listener = std::make_shared<RecordingListener>();
    dispatcher->addListener(listener, OVEventType::of<StatusEvent>());
    dispatcher->fireEvent(make<StatusEvent>("now"));
    ASSERT_TRUE(listener->waitForCount(1));

    dispatcher->setThrottle(0.05s, OVEventType::of<StatusEvent>());
    dispatcher->fireEvent(make<StatusEvent>("first"));
    dispatcher->fireEvent(make<StatusEvent>("last"));
    // The second arrival must be "last". If "first" had been let through it would take that place,
    // and the check of the full list would show it.
    ASSERT_TRUE(listener->waitForCount(2));
    EXPECT_THAT(listener->received(), ElementsAre("now", "last"));
}

}  // namespace
