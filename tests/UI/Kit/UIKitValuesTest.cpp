// Small values of the kit: the drive-relative path, palette colours, the popover's place, the font face
// names and which addresses the URL opener hands to the desktop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "Components/UIKit/Main/DriveRelativePath.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/Main/PopoverPlacement.h"
#include "Components/UIKit/Theme/OpenSansWeight.h"
#include "Components/UIKit/Theme/ThemeColor.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"

TEST(DriveRelativePath, CutsTheStartFolderOnlyAtAComponentBoundary)
{
    struct Case {
        std::string path;
        std::string start;
        std::string relative;
    };
    // Being equal letter by letter is not enough: "/Shared/TeamB/x" begins with "/Shared/Team",
    // but a B follows where a slash or the end should be, so it stays whole. Case counts as well.
    // A slash at the end of the start folder changes nothing, and "/" or an empty start cuts
    // nothing off.
    const Case cases[] = {
        {"/Shared/Team/Plans/a.docx", "/Shared/Team", "/Plans/a.docx"},
        {"/Shared/Team/Plans/a.docx", "/Shared/Team/", "/Plans/a.docx"},
        {"/Shared/TeamB/x", "/Shared/Team", "/Shared/TeamB/x"},
        {"/shared/team/a", "/Shared/Team", "/shared/team/a"},
        {"/Shared/Team", "/Shared/Team", ""},
        {"/Documents/a", "/", "/Documents/a"},
        {"/Documents/a", "", "/Documents/a"},
        // Doubled and trailing slashes are the same path inside the start folder.
        {"/Shared/Team//Plans/a.docx", "/Shared/Team", "/Plans/a.docx"},
        {"/Shared/Team/Plans/", "/Shared/Team", "/Plans"},
        {"/Shared/Team/", "/Shared/Team", ""},
        {"/Documents/a", "//", "/Documents/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveRelativePath::relativePath(c.path, c.start), c.relative) << c.path << " in " << c.start;
}

// The search and offline-folder rows: the same cut, but a drive at the root shows paths without their
// leading slash; a sibling that only shares the start folder's first letters stays whole.
TEST(DriveRelativePath, RowPathsCutTheStartFolderAndShowRootDrivePathsWithoutTheLeadingSlash)
{
    struct Case {
        std::string path;
        std::string start;
        std::string row;
    };
    // Here "/" and an empty start differ, unlike in the table above: the root drops the leading
    // slash, giving "Shared/Team/a.docx", while an empty start leaves the path as it is.
    const Case cases[] = {
        {"/Shared/Team/a.docx", "/Shared", "/Team/a.docx"},
        {"/SharedB/Team/a.docx", "/Shared", "/SharedB/Team/a.docx"},
        {"/Shared", "/Shared", ""},
        {"/Shared/Team/a.docx", "/", "Shared/Team/a.docx"},
        {"/Shared/Team/a.docx", "", "/Shared/Team/a.docx"},
        {"/Other/a", "/Shared", "/Other/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveRelativePath::rowPath(c.path, c.start), c.row) << c.path << " in " << c.start;
}

TEST(ThemeColor, ScansHexadecimalCodes)
{
    // Each pair of digits is one channel, with full opacity added, so "2189d2" becomes 0x21, 0x89,
    // 0xd2 and 1.0. The leading hash may be there or not.
    EXPECT_EQ(ThemeColor::fromHex("2189d2"), (ThemeColor{0x21, 0x89, 0xd2, 1.0}));
    EXPECT_EQ(ThemeColor::fromHex("#263238"), (ThemeColor{0x26, 0x32, 0x38, 1.0}));
    EXPECT_EQ(ThemeColor::fromHex("zz"), std::nullopt);
    EXPECT_EQ(ThemeColor::fromHex(""), std::nullopt);
    // A space spoils the whole code. Reading must not stop at "12" and make a colour of that part;
    // the caller gets nullopt, not black.
    EXPECT_EQ(ThemeColor::fromHex("12 34"), std::nullopt);
}

TEST(PopoverPlacement, BelowATopItemAboveABottomItemKeptOnScreenCentredWhenUnknown)
{
    const ScreenRect screen{0, 0, 1920, 1080};
    struct Case {
        std::optional<ScreenRect> anchor;
        ScreenRect placed;
    };
    // The popover is 455 by 576 and its left edge is the anchor's centre less half the width,
    // rounded down: 1000 + 12 - 227 = 785. At the right edge 1910 - 227 = 1683 would end at 2138,
    // so it moves back to 1920 - 455 = 1465. At the left edge 10 - 227 is negative and becomes 0.
    // An anchor of no size counts as unknown and is centred.
    const Case cases[] = {
        {ScreenRect{1000, 0, 24, 24}, {1012 - 227, 24, 455, 576}},      // top panel: below, centred on it
        {ScreenRect{1000, 1056, 24, 24}, {1012 - 227, 1056 - 576, 455, 576}},  // bottom panel: above
        {ScreenRect{1900, 0, 20, 20}, {1920 - 455, 20, 455, 576}},     // at the right edge: kept on screen
        {ScreenRect{0, 0, 20, 20}, {0, 20, 455, 576}},                 // at the left edge
        {std::nullopt, {(1920 - 455) / 2, (1080 - 576) / 2, 455, 576}},
        {ScreenRect{0, 0, 0, 0}, {(1920 - 455) / 2, (1080 - 576) / 2, 455, 576}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopoverPlacement::place(c.anchor, screen, 455, 576), c.placed);
}

TEST(OpenSansWeight, FaceNamesInOrder)
{
    // The order of the names is part of the check, since vectors are compared element by element.
    EXPECT_EQ(openSansFaceNames(OpenSansWeight::regular), (std::vector<std::string>{"OpenSans-Regular", "OpenSans"}));
    EXPECT_EQ(openSansFaceNames(OpenSansWeight::semibold),
              (std::vector<std::string>{"OpenSans-Semibold", "OpenSans-SemiBold"}));
    EXPECT_EQ(toString(OpenSansWeight::extrabolditalic), "extrabolditalic");
}

TEST(OVURLOpener, HandsOnlyHttpsAndMailtoToTheWorkspaceAndAnswersOnTheCallbackQueue)
{
    // The function that receives the addresses may run off the main thread, so the list is guarded
    // both there and in the final count. The answers need no lock: they are added and read on the
    // main thread.
    std::mutex mutex;
    std::vector<std::string> handed;
    OVURLOpener opener(
        [&](const std::string& url) {
            std::lock_guard lock(mutex);
            handed.push_back(url);
            return true;
        },
        DispatchQueue::createSerial("com.orvane.tests.urlopener"));
    struct Case {
        std::string url;
        bool opened;
    };
    // The scheme is matched whatever its case, but a good scheme alone is not enough: a host that
    // starts with a dash or an address with a space is refused too.
    const Case cases[] = {
        {"https://help.example.com/a?b=c#d", true},
        {"mailto:support@example.com", true},
        {"HTTPS://example.com", true},
        {"http://example.com", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"https://-x", false},
        {"https://example.com/a b", false},
        {"javascript:alert(1)", false},
    };
    std::atomic<int> answered = 0;
    std::vector<std::pair<std::string, bool>> answers;
    for (const auto& c : cases) {
        // The address is copied into the callback, while the list and the counter are held by
        // reference. They have to outlive the callbacks, which the wait below sees to.
        opener.open(c.url, DispatchQueue::main(), [&, url = c.url](bool opened) {
            EXPECT_TRUE(MainQueue::isMainThread());
            answers.emplace_back(url, opened);
            // The count goes up after the answer is stored, so once it reaches the number of cases
            // the list is complete.
            ++answered;
        });
    }
    // The callbacks are queued for this very thread, so it has to run the main queue here; a plain
    // blocking wait would never see them.
    ASSERT_TRUE(MainQueue::runUntil([&] { return answered == static_cast<int>(std::size(cases)); }, std::chrono::seconds(10)));
    for (const auto& c : cases) {
        // Answers are looked up by address, so their order does not matter. The addresses in the
        // table must therefore differ from one another.
        auto found = std::find_if(answers.begin(), answers.end(), [&](const auto& a) { return a.first == c.url; });
        ASSERT_NE(found, answers.end());
        EXPECT_EQ(found->second, c.opened) << c.url;
    }
    std::lock_guard lock(mutex);
    // Three rows expect true, so a fourth entry would mean that a refused address was handed over
    // although its callback said false.
    EXPECT_EQ(handed.size(), 3u);
}

TEST(ThemeProvider, StylesAnOwnerAtOnceAndForgetsItWithItsToken)
{
    struct Label {
        ThemeColor color;
    };
    auto provider = ThemeProvider::create();
    auto label = std::make_shared<Label>();
    // The styling runs inside observe, before it returns, so the colour can be checked straight
    // away. The owner comes in as a parameter, so the callback has no need to capture the label.
    auto token = provider->observe<Label>(label, [](Label& owner, const Theme& theme) {
        owner.color = *theme.primaryTextStyle().color;
    });
    EXPECT_EQ(label->color, ThemeColor::palette("333333"));
    EXPECT_EQ(provider->observerCount(), 1u);
    // The label is still alive here, so it is the token's end alone that removes the observer.
    token.reset();
    EXPECT_EQ(provider->observerCount(), 0u);
    // A token that outlives its provider does nothing when it goes.
    auto orphan = provider->observe<Label>(label, [](Label&, const Theme&) {});
    // The provider is released first on purpose; the other way round would only repeat the case
    // above.
    provider.reset();
    orphan.reset();
}
