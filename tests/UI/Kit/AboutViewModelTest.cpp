// The about window's texts: the build type after the version outside release builds, " -" while an
// update is available, the year in the copyright line, and every check result (also an aborted one)
// reaching the window.
#include <gtest/gtest.h>

#include "Components/UIKit/About/AboutViewModel.h"

namespace {

TEST(AboutViewModel, VersionTextCarriesBuildTypeAndUpdateMark)
{
    struct Case {
        const char* buildType;
        bool update;
        std::string expected;
    };
    for (const auto& c : {Case{"Release", false, "Version 2.4.1"}, Case{"Staging", false, "Version 2.4.1 (Staging)"},
                          Case{"QA", true, "Version 2.4.1 (QA) -"}, Case{"qa", false, "Version 2.4.1"},
                          Case{"Release", true, "Version 2.4.1 -"}}) {
        auto updater = std::make_shared<OVVersionUpdater>(
            nlohmann::json{{"CFBundleShortVersionString", "2.4.1"}, {"OrvaneBuildType", c.buildType}});
        updater->setNewVersionAvailable(c.update);
        EXPECT_EQ(AboutViewModel::create(updater)->versionText(), c.expected) << c.buildType;
    }
    EXPECT_EQ(AboutViewModel::copyrightText(2031), "Copyright © 2031 Orvane. All rights reserved.");
}

TEST(AboutViewModel, EveryCheckResultReachesTheWindow)
{
    auto updater = std::make_shared<OVVersionUpdater>(nlohmann::json{{"CFBundleShortVersionString", "2.4.1"}});
    auto model = AboutViewModel::create(updater);
    std::vector<bool> reported;
    model->setVersionBlock([&](bool available) { reported.push_back(available); });
    updater->notifyCheckFinishedWithVersionAvailable(true);
    EXPECT_EQ(model->versionText(), "Version 2.4.1 -");
    updater->notifyAbortedWithError(std::nullopt);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

}  // namespace
