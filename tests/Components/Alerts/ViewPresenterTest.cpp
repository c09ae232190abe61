// The view presenter drops messages inside the quiet period, ends the alert on screen before showing the
// next one, shows it only after the delay and never after the presenter is gone; the headless display
// answers the first button.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "Components/Alerts/HeadlessAlertDisplay.h"
#include "Components/Alerts/PresentationHandler.h"
#include "Platform/Dispatch/MainQueue.h"

using namespace std::chrono_literals;

namespace {

// Records what reaches the screen, in order ("dismiss", "present:<message>").
class RecordingDisplay final : public AlertDisplay {
public:
    // Answers as soon as the message is recorded, so nothing waits for a user. The completion may
    // be empty, as it is when World passes {}, and calling an empty std::function would throw.
    void present(const MessageProvider& message, Completion completion) override
    {
        events.push_back("present:" + message.messageText);
        if (completion)
            completion(MessageProvider::kFirstButtonResponse);
    }
    void dismissCurrent() override { events.push_back("dismiss"); }

    std::vector<std::string> events;
};

// Joins a presenter to a recording display and two kinds of time: throttling reads `now`, which
// moves only when a test changes it, while the presentation delay passes in real time on the main
// queue. The presenter's clock points back into this object, so a World must stay where it was
// built.
struct World {
    std::shared_ptr<RecordingDisplay> display = std::make_shared<RecordingDisplay>();
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    // Declared last and therefore released first, while `now`, which its clock reads, still
    // exists.
    std::shared_ptr<ViewPresenter> presenter;

    explicit World(std::chrono::steady_clock::duration interval, std::chrono::steady_clock::duration delay = 10ms)
    {
        ViewPresenter::Parts parts;
        // The callbacks capture this copy by value, so they share ownership of the display and do
        // not reach it through the World.
        auto display = this->display;
        parts.present = [display](const MessageProvider& message) { display->present(message, {}); };
        parts.dismissCurrent = [display] { display->dismissCurrent(); };
        parts.throttleTimeInterval = interval;
        // Reads the field at each call, so a later change to `now` is seen by the presenter.
        parts.clock = [this] { return now; };
        parts.presentationDelay = delay;
        presenter = ViewPresenter::make(std::move(parts));
    }
    void show(const std::string& text)
    {
        MessageProvider message;
        message.messageText = text;
        presenter->show(message);
    }
    // Runs the main queue until that many messages have been shown, or for five seconds at most.
    // Dismissals share the list, so they are filtered out of the count.
    bool presented(std::size_t count)
    {
        return MainQueue::runUntil(
            [&] {
                return std::count_if(display->events.begin(), display->events.end(),
                                     [](const std::string& event) { return event.starts_with("present:"); }) >= long(count);
            },
            5s);
    }
};

TEST(ViewPresenter, ThrottlesWithinTheIntervalAndReplacesTheAlertAfterIt)
{
    struct Case {
        const char* name;
        std::chrono::steady_clock::duration interval;
        std::chrono::steady_clock::duration gap;
        std::vector<std::string> expected;
    };
    // A message is dropped while the elapsed time is at most the interval: 3 s and 5 s are
    // dropped, 6 s passes. With interval and gap both zero that rule alone would drop the second
    // message, so a zero interval has to mean no throttling.
    const std::vector<Case> cases = {
        {"3 s apart, 5 s throttle: second dropped", 5s, 3s, {"dismiss", "present:first"}},
        {"exactly 5 s apart: still dropped", 5s, 5s, {"dismiss", "present:first"}},
        {"6 s apart: second ends the first", 5s, 6s, {"dismiss", "present:first", "dismiss", "present:second"}},
        {"no throttle: nothing dropped", 0s, 0s, {"dismiss", "present:first", "dismiss", "present:second"}},
    };
    for (const auto& c : cases) {
        World world(c.interval);
        world.show("first");
        // The first message must be on screen before the second is sent, or the order of events
        // would not be fixed.
        ASSERT_TRUE(world.presented(1)) << c.name;
        world.now += c.gap;
        world.show("second");
        // Events come in pairs of dismiss and present, so half the list is the number of messages:
        // 4 events mean 2. The comparison below reports a shortfall.
        world.presented(c.expected.size() / 2);
        MainQueue::runUntil([] { return false; }, 50ms);  // a dropped message would have arrived by now
        EXPECT_EQ(world.display->events, c.expected) << c.name;
    }
}

TEST(ViewPresenter, ShowsAfterTheDelayAndNeverOnceGone)
{
    World world(0s, 200ms);
    world.show("late");
    // The condition is never true, so the queue runs for the full 50 ms, well short of the 200 ms
    // delay.
    MainQueue::runUntil([] { return false; }, 50ms);
    EXPECT_EQ(world.display->events, std::vector<std::string>{"dismiss"});  // the new one waits for the old to leave
    ASSERT_TRUE(world.presented(1));

    World gone(0s, 50ms);
    gone.show("never");
    // Released before the queue has run. Not even a dismissal may follow, so show() must leave
    // that step to the queue as well.
    gone.presenter.reset();
    // Waits well past the 50 ms delay, so a message still scheduled would have appeared.
    MainQueue::runUntil([] { return false; }, 150ms);
    EXPECT_TRUE(gone.display->events.empty());
}

TEST(ViewPresenter, ShowFromManyThreadsLetsOneThroughTheThrottle)
{
    // The clock stands still, so all eight calls see the same time and fall into one interval.
    World world(5s);
    std::vector<std::thread> threads;
    for (int index = 0; index < 8; ++index)
        threads.emplace_back([&world, index] { world.show("message " + std::to_string(index)); });
    // The main thread waits here without running its queue, so show() must return without needing
    // that queue; otherwise both sides would wait forever.
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(world.presented(1));
    MainQueue::runUntil([] { return false; }, 50ms);
    // One dismissal and one message; which of the eight gets through is left open.
    EXPECT_EQ(world.display->events.size(), 2u);
}

TEST(HeadlessAlertDisplay, AnswersTheFirstButtonAtOnce)
{
    MessageProvider message;
    message.messageText = "Cannot rename file 'a.txt'.";
    message.addButtonWithTitle("Retry");
    message.addButtonWithTitle("Cancel");
    std::optional<int> response;
    // The answer arrives before present() returns, so the local it writes to is still alive and
    // can be read on the next line.
    HeadlessAlertDisplay().present(message, [&](int answer) { response = answer; });
    EXPECT_EQ(response, 1000);
    // A message given no buttons still offers one, "OK", so it can be answered.
    EXPECT_EQ(MessageProvider().effectiveButtons(), (std::vector<AlertButton>{{"OK", false}}));
}

}  // namespace
