// The folder picker's location rules, thumbnail loads (cancellation, the main queue), the file kinds'
// labels, and the debouncer and throttler on a real queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "Components/UIKit/FolderPicker/FolderPickerLocation.h"
#include "Components/UIKit/Formatters/ByteSizeFormatter.h"
#include "Components/UIKit/Formatters/TimestampFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Components/UIKit/Thumbnails/Thumbnail.h"
#include "Components/UIKit/Timing/Debouncer.h"
#include "Components/UIKit/Timing/Throttler.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

// Only the name, the mount point and the cloud start path differ between the drives; the other
// arguments are fixed fillers.
std::shared_ptr<const Drive> drive(const std::string& name, const std::string& mountPoint, const std::string& start)
{
    return Drive::make(name, "uuid-" + name, mountPoint, "", "user", "example.com", "example.com", "device", start, 7);
}

}  // namespace

TEST(FolderPickerLocation, FindsTheDriveByWholeComponentsAndRefusesFoldersOutsideItsMountPoint)
{
    const std::string root = "/home/u/Orvane";
    FolderPickerLocation::Drives drives = {
        drive("Team", "/home/u/Orvane/Team", "/Shared/Team"),
        drive("Team 2", "/home/u/Orvane/Team 2", "/"),
        drive("Moved", "/mnt/elsewhere/Moved", "/Docs"),
    };
    // The drive and the cloud path are either both set or both absent; the loop dereferences the
    // two on the strength of one check.
    struct Case {
        std::string path;
        std::optional<std::string> drive;
        std::optional<std::string> cloudPath;
    };
    // The part of the path below the mount point is appended to the drive's start path:
    // "/Plans/2027" after "/Shared/Team" gives "/Shared/Team/Plans/2027". A start path of "/" must
    // not double the slash, so "Team 2/x" becomes "/x".
    const Case cases[] = {
        {"/home/u/Orvane/Team", "Team", "/Shared/Team"},
        {"/home/u/Orvane/Team/Plans/2027", "Team", "/Shared/Team/Plans/2027"},
        {"/home/u/orvane/team/Plans", "Team", "/Shared/Team/Plans"},  // letter case does not matter
        {"/home/u/Orvane/Team 2/x", "Team 2", "/x"},                   // Team does not hold Team 2
        {"/home/u/Orvane/Teams", std::nullopt, std::nullopt},
        {"/home/u/Orvane", std::nullopt, std::nullopt},
        {"/tmp", std::nullopt, std::nullopt},
        // Under the drive's folder, but its mount point is elsewhere: nothing is chosen.
        {"/home/u/Orvane/Moved/a", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto location = FolderPickerLocation::cloudLocation(c.path, root, drives);
        ASSERT_EQ(location.has_value(), c.cloudPath.has_value()) << c.path;
        if (location) {
            EXPECT_EQ(location->first->driveName, *c.drive) << c.path;
            EXPECT_EQ(location->second, *c.cloudPath) << c.path;
        }
    }
    // Enabling a folder is a looser test than locating it: this path is enabled although
    // cloudLocation() finds no drive for it above. The root folder itself is refused by both.
    EXPECT_TRUE(FolderPickerLocation::shouldEnable("/home/u/Orvane/Moved/a", root, drives));
    EXPECT_FALSE(FolderPickerLocation::shouldEnable("/home/u/Orvane", root, drives));
}

TEST(Thumbnail, CancelledOrReleasedLoadsDropTheirImageAndResultsArriveOnTheMainQueue)
{
    std::mutex mutex;
    std::vector<Thumbnail::Completion> pending;
    // The loader only stores its completion, which lets the test cancel loads before any image
    // exists. Completions are kept in call order, so index 0 belongs to the first load, 1 to the
    // second and 2 to the third.
    auto thumbnail = Thumbnail::preview("docx", 1, [&](Thumbnail::Completion completion, int, int) {
        std::lock_guard lock(mutex);
        pending.push_back(std::move(completion));
    });
    std::vector<std::string> shown;
    auto first = thumbnail->load(32, 32, [&](std::optional<ThumbnailImage> image, std::optional<Error>) {
        shown.push_back("first");
    });
    // The returned operation has to stay in a variable: releasing it would drop the image, as the
    // third load shows.
    auto second = thumbnail->load(32, 32, [&](std::optional<ThumbnailImage> image, std::optional<Error>) {
        EXPECT_TRUE(MainQueue::isMainThread());
        shown.push_back("second:" + image->imageName);
    });
    auto third = thumbnail->load(32, 32, [&](auto, auto) { shown.push_back("third"); });
    first->cancel();
    third.reset();  // released: as good as cancelled
    // The loader answers from other threads, the first one late.
    std::vector<std::thread> threads;
    // This is only the order in which the threads start. They race from there, and the expected
    // result is the same whichever answers first. They index the list without the lock, which
    // relies on all three loads having reached the loader already.
    for (int index : {1, 0, 2})
        threads.emplace_back([&, index] { pending[index](ThumbnailImage{"preview", {}}, std::nullopt); });
    for (auto& thread : threads)
        thread.join();
    MainQueue::runUntil([&] { return !shown.empty(); }, 5s);
    // The wait above ends with the first delivery; draining then runs what is still queued, so an
    // image wrongly delivered for a cancelled load would show up in the list.
    MainQueue::drain();
    EXPECT_EQ(shown, (std::vector<std::string>{"second:preview"}));

    // A kind's icon on the main queue completes at once.
    bool immediate = false;
    DispatchQueue::main()->async([&] {
        // The operation is released when this block ends, and a released load drops its image. The
        // flag can therefore only be set if the completion runs inside load() itself.
        auto operation = Thumbnail::mimeIcon("pdf", 0)->load(16, 16, [&](std::optional<ThumbnailImage> image, auto) {
            immediate = image && image->imageName == "mime_pdf";
        });
    });
    MainQueue::drain();
    EXPECT_TRUE(immediate);
}

TEST(MimeType, NamesLabelsAndOffsets)
{
    EXPECT_EQ(MimeType::imageName(16), "mime_document");
    // 25 is the last offset with an image; 26 is past the end and gives no name instead of
    // failing.
    EXPECT_EQ(MimeType::imageName(25), "mime_folder_sync_in_progress");
    EXPECT_EQ(MimeType::imageName(26), std::nullopt);
    EXPECT_EQ(MimeType::labelText("docx"), "DOC");
    EXPECT_EQ(MimeType::labelText("js"), "JS");
    EXPECT_EQ(MimeType::labelText(""), "");
    EXPECT_TRUE(MimeType::showsLabel(0));
    EXPECT_TRUE(MimeType::shiftsLabel(0));
    EXPECT_FALSE(MimeType::showsLabel(7));
    EXPECT_FALSE(MimeType::shiftsLabel(21));
}

TEST(Debouncer, RunsOnlyTheLastActionOfABurst)
{
    auto queue = DispatchQueue::createSerial("com.orvane.tests.debouncer");
    Debouncer debouncer(150ms, queue);
    std::mutex mutex;
    std::vector<int> runs;
    // The three calls follow each other far faster than the 150 ms delay, so each replaces the one
    // before. The index is captured by value because the action runs after the loop has ended.
    for (int index = 1; index <= 3; ++index)
        debouncer.debounce([&, index] {
            std::lock_guard lock(mutex);
            runs.push_back(index);
        });
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return !runs.empty();
    }, 5s));
    // A marker queued past the delay: a cancelled action would have run before it.
    std::atomic<bool> marker = false;
    queue->after(200ms, [&] { marker = true; });
    ASSERT_TRUE(waitFor([&] { return marker.load(); }, 5s));
    std::lock_guard lock(mutex);
    EXPECT_EQ(runs, (std::vector<int>{3}));
}

TEST(Throttler, RunsTheFirstCallAtOnceAndCollapsesTheFollowingOnes)
{
    auto queue = DispatchQueue::createSerial("com.orvane.tests.throttler");
    // A first call held by the throttle would wait the whole interval: it runs well within half of it.
    constexpr auto kInterval = 3s;
    auto throttler = Throttler::create(kInterval, queue);
    std::atomic<int> runs = 0;
    std::atomic<int> last = 0;
    auto start = std::chrono::steady_clock::now();
    throttler->throttle([&] { ++runs; last = 1; });
    ASSERT_TRUE(waitFor([&] { return runs == 1; }, 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kInterval / 2) << "the first call runs at once";
    // Both calls fall inside the interval begun by the first one. They share a single run, and the
    // later action replaces the earlier: two runs in total, the last one from the third call.
    throttler->throttle([&] { ++runs; last = 2; });
    throttler->throttle([&] { ++runs; last = 3; });
    // The held call may not run until the interval is over, so the limit is the interval plus the
    // usual five seconds.
    ASSERT_TRUE(waitFor([&] { return runs == 2; }, kInterval + 5s));
    EXPECT_EQ(last, 3);
}

TEST(ByteSizeFormatter, WritesSizesByTheWindowsRules)
{
    struct Case {
        std::string platform;
        std::string written;
    };
    // A fraction is either dropped or written with two digits: 1.5 becomes 1.50, 2.0 becomes 2,
    // and 1.25 stays. Sizes without a fraction pass through unchanged.
    const Case normalized[] = {
        {"512 B", "512 B"}, {"1.5 MB", "1.50 MB"}, {"2.0 GB", "2 GB"}, {"1.25 KB", "1.25 KB"}, {"1 byte", "1 byte"},
    };
    for (const auto& c : normalized)
        EXPECT_EQ(ByteSizeFormatter::normalizeSizeFraction(c.platform, "."), c.written) << c.platform;
    ByteSizeFormatter formatter;
    // Zero is written in megabytes, unlike other small sizes, which are written in bytes. Units
    // step by 1000, so 1,500,000 bytes are 1.50 MB.
    EXPECT_EQ(formatter.string(0), "0 MB");
    EXPECT_EQ(formatter.string(512), "512 B");
    EXPECT_EQ(formatter.string(1), "1 byte");
    EXPECT_EQ(formatter.string(1'500'000), "1.50 MB");
    EXPECT_EQ(formatter.string(2'000'000'000), "2 GB");
    EXPECT_EQ(formatter.string(1'250'000'000), "1.25 GB");
}

TEST(OnlyIntegerValueFormatter, AcceptsWholeSigned64BitNumbersOnly)
{
    // The empty text has to pass, or a field could not be cleared. The limits are those of a
    // signed 64-bit integer: 9223372036854775807 passes and one more is refused.
    for (const char* accepted : {"", "+5", "-0", "0042", "9223372036854775807", "-9223372036854775808"})
        EXPECT_TRUE(OnlyIntegerValueFormatter::isPartialStringValid(accepted)) << accepted;
    for (const char* refused : {"-", "+", " 1", "1 ", "1.5", "1,000", "12a", "9223372036854775808"})
        EXPECT_FALSE(OnlyIntegerValueFormatter::isPartialStringValid(refused)) << refused;
}

TEST(TimestampFormatter, TheFirstWholeUnitOrTheSecondsText)
{
    using namespace std::chrono;
    // The table lives in a shared object, so it is removed before the test in case one is already
    // installed, and again at the end so later tests do not see these texts.
    LocalizedStrings::main().removeTable("Widget");
    // The key for hours is left out on purpose: the three-hour case below needs a missing
    // translation.
    ASSERT_TRUE(LocalizedStrings::main().installTable(
        "Widget", {{"com.orvane.widget.timestamp.days", "%d days ago"}, {"com.orvane.widget.timestamp.minutes", "%d min ago"}}));
    // One reading of the clock serves both arguments, so the differences are exact and 59 minutes
    // cannot turn into 60 during the test.
    auto now = system_clock::now();
    // 29 hours hold one whole day, and the rest is dropped. The installed pattern has no singular,
    // hence "1 days", while the built-in English form used for 61 minutes does say "1 hour".
    EXPECT_EQ(TimestampFormatter::string(now - hours(29), now), "1 days ago");
    EXPECT_EQ(TimestampFormatter::string(now - minutes(59), now), "59 min ago");
    EXPECT_EQ(TimestampFormatter::string(now - hours(3), now), "3 hours ago") << "no translation: the English form with the count";
    EXPECT_EQ(TimestampFormatter::string(now - minutes(61), now), "1 hour ago");
    EXPECT_EQ(TimestampFormatter::string(now - seconds(30), now), "A few seconds ago");
    // A time in the future gets the same text as one less than a minute old, not a negative count.
    EXPECT_EQ(TimestampFormatter::string(now + hours(2), now), "A few seconds ago");
    LocalizedStrings::main().removeTable("Widget");
}

TEST(TimestampTooltipFormatter, WritesTheDatePatterns)
{
    // Months count from 0 in std::tm, so 2 is March, and years count from 1900. The -1 for
    // daylight saving lets mktime work it out for the local zone, so the expected hour does not
    // depend on where the test runs.
    std::tm parts{};
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 2;
    parts.tm_mday = 7;
    parts.tm_hour = 15;
    parts.tm_min = 4;
    parts.tm_isdst = -1;
    auto date = std::chrono::system_clock::from_time_t(std::mktime(&parts));
    EXPECT_EQ(TimestampTooltipFormatter::format(date, "MMM d, yyyy, HH:mm"), "Mar 7, 2026, 15:04");
    EXPECT_EQ(TimestampTooltipFormatter::absoluteDate(date), "Mar 7, 2026 3:04 PM");
    // The second argument is the present moment. A day later it is still 2026 and the year is left
    // out; 400 days later it is April 2027, so the year is written.
    EXPECT_EQ(TimestampTooltipFormatter::string(date, date + std::chrono::hours(24)), "Mar 7, 15:04");
    EXPECT_EQ(TimestampTooltipFormatter::string(date, date + std::chrono::hours(24 * 400)), "Mar 7, 2026, 15:04");
}
