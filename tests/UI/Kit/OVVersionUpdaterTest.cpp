// The running version's text, the observers of update checks and the engine.
#include <gtest/gtest.h>

#include <vector>

#include "Components/UIKit/Updates/OVVersionUpdater.h"

namespace {

// Checks how the updater words the running version and whom it tells about update checks. The
// version text is computed from the info dictionary alone, without an updater object. An observer
// hears the present answer on registering and the result of each later check, for as long as
// someone else keeps it alive. Starting a check is left to the engine, and the results come in
// through the notify calls.
struct RecordingObserver : OVVersionUpdaterObserver {
    std::vector<bool> checks;
    int aborts = 0;
    void versionUpdaterDidCheckNewVersion(OVVersionUpdater&, bool available) override { checks.push_back(available); }
    void versionUpdaterDidAbortChecking(OVVersionUpdater&, const std::optional<Error>&) override { ++aborts; }
};

struct CountingEngine : OVVersionUpdaterEngine {
    int checks = 0;
    void checkUpdates() override { ++checks; }
};

}  // namespace

TEST(OVVersionUpdater, CurrentVersionJoinsTheLastBuildPiece)
{
    struct Case {
        nlohmann::json info;
        std::string version;
    };
    // The build is split at underscores and its last non-empty piece is joined to the short
    // version: "a_b_" gives "b", while "___" has no piece and adds nothing. A build that is a
    // number and not a string is ignored. Without a short version the underscore stays, as in
    // "_77".
    const Case cases[] = {
        {{{"CFBundleShortVersionString", "3.14.0"}, {"CFBundleVersion", "3.14.0_1234"}}, "3.14.0_1234"},
        {{{"CFBundleShortVersionString", "3.14.0"}, {"CFBundleVersion", "1234"}}, "3.14.0_1234"},
        {{{"CFBundleShortVersionString", "3.14.0"}, {"CFBundleVersion", "a_b_"}}, "3.14.0_b"},
        {{{"CFBundleShortVersionString", "3.14.0"}, {"CFBundleVersion", "___"}}, "3.14.0"},
        {{{"CFBundleShortVersionString", "3.14.0"}, {"CFBundleVersion", 12}}, "3.14.0"},
        {{{"CFBundleShortVersionString", "3.14.0"}}, "3.14.0"},
        {{{"CFBundleVersion", "77"}}, "_77"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OVVersionUpdater::currentVersionFrom(c.info), c.version) << c.info;
}

TEST(OVVersionUpdater, ObserversHearTheCurrentAnswerAtOnceAndEveryCheckUntilReleased)
{
    OVVersionUpdater updater(nlohmann::json::object());
    updater.notifyCheckFinishedWithVersionAvailable(true);
    auto early = std::make_shared<RecordingObserver>();
    updater.registerWithObserver(early);
    // The second registration brings another immediate answer but no second entry: the later check
    // adds one false to early's list, not two.
    updater.registerWithObserver(early);  // kept once
    EXPECT_EQ(early->checks, (std::vector<bool>{true, true}));  // told at each registration

    auto late = std::make_shared<RecordingObserver>();
    updater.registerWithObserver(late);
    // An abort raises aborts and adds nothing to checks, which is why late ends with two answers
    // and not three.
    updater.notifyAbortedWithError(std::nullopt);
    EXPECT_TRUE(updater.newVersionAvailable()) << "an aborted check keeps the last answer";
    updater.notifyCheckFinishedWithVersionAvailable(false);
    EXPECT_EQ(early->checks, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(early->aborts, 1);
    EXPECT_EQ(late->checks, (std::vector<bool>{true, false}));

    // This was the only owner, so the updater must not keep observers alive itself.
    late.reset();
    updater.notifyCheckFinishedWithVersionAvailable(true);  // the released observer is skipped
    EXPECT_EQ(early->checks.back(), true);
}

TEST(OVVersionUpdater, ChecksThroughTheEngineOnly)
{
    OVVersionUpdater updater(nlohmann::json::object());
    auto observer = std::make_shared<RecordingObserver>();
    updater.registerWithObserver(observer);
    updater.checkForUpdates();  // no engine: nothing happens
    // The one entry comes from registering; the check without an engine added none.
    EXPECT_EQ(observer->checks.size(), 1u);
    auto engine = std::make_shared<CountingEngine>();
    updater.setEngine(engine);
    updater.checkForUpdates();
    EXPECT_EQ(engine->checks, 1);
    EXPECT_EQ(updater.buildType(), "Release");
}
