/*
 * Drives the list model through loads that the test answers by hand, in the order it chooses.
 * HeldProvider stores each completion, and Fixture runs the model's calls on a serial queue that
 * plays the main queue and counts its change callbacks. A typical test reloads, answers a load by
 * its index, waits for the change count and then reads the model on that queue. The view model of
 * a single row is checked directly, with a fixed current time.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "Components/Recents/RecentsListModel.h"
#include "Components/Recents/RecentsOperationErrorCode.h"
#include "tests/Components/Recents/RecentsTestDrives.h"
#include "tests/support/WaitFor.h"

namespace {

using Clock = std::chrono::system_clock;
using namespace std::chrono_literals;
const auto kNow = Clock::time_point(std::chrono::seconds(1'700'000'000));

// Keeps every load's completion until the test answers it.
struct HeldProvider : Provider<RecentsEntry> {
    std::shared_ptr<RefreshNotifier> notifier = RefreshNotifier::create();
    // Guards held, which load appends to and the test thread reads in answer.
    std::mutex mutex;
    std::vector<Completion> held;
    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return notifier; }
    // Only stores the completion, so its index in held is the order in which loads were requested,
    // starting at 0.
    void load(const ResultsPage&, Completion completion) override
    {
        std::lock_guard lock(mutex);
        held.push_back(std::move(completion));
    }
    // The load must already have been requested, since at throws for an unknown index. The
    // completion is copied under the lock but called after it is released; a completion that led
    // to another load on this thread would otherwise lock the mutex twice.
    void answer(std::size_t index, Sections sections, std::optional<Error> error = std::nullopt)
    {
        Completion completion;
        {
            std::lock_guard lock(mutex);
            completion = held.at(index);
        }
        completion(std::move(sections), std::move(error));
    }
};

// Member order matters: the provider and the queue are initialized before the model that is
// created from them.
struct Fixture {
    std::shared_ptr<HeldProvider> provider = std::make_shared<HeldProvider>();
    DispatchQueuePtr main = DispatchQueue::createSerial("recents-list-test-main");
    std::shared_ptr<RecentsListModel> model = RecentsListModel::create(provider, main);
    // Written on the main queue and polled from the test thread, hence atomic.
    std::atomic<int> changes = 0;
    Fixture()
    {
        main->sync([this] { model->setOnChange([this] { ++changes; }); });
    }
    void reload() { main->sync([this] { model->reload(); }); }
    // The count is a total since the fixture was built, so a second change is awaited with 2, not
    // 1.
    void waitChanges(int count) { ASSERT_TRUE(waitFor([&] { return changes.load() >= count; })); }
    // T has to be written out by the caller, because a lambda does not let it be deduced through
    // std::function. It also needs a default value to start from.
    template <typename T>
    T onMain(const std::function<T()>& read)
    {
        T value{};
        main->sync([&] { value = read(); });
        return value;
    }
};

TEST(RecentsListModel, LoadOlderThanTheShownOneIsDropped)
{
    Fixture f;
    auto drive = recentsTestDrive("d", "https://a.example.com");
    f.reload();
    f.reload();
    // Index 1 is the later request, answered first; the answer to index 0 then arrives out of
    // date.
    f.provider->answer(1, {{}, {RecentsEntry::cloudFile("/new", "2", kNow, drive)}});
    f.waitChanges(1);
    f.provider->answer(0, {{}, {RecentsEntry::cloudFile("/old", "1", kNow, drive)}});
    // A third load answered after the stale one proves the stale answer was processed (queue order).
    f.reload();
    f.provider->answer(2, {{}, {RecentsEntry::cloudFile("/new", "2", kNow, drive), RecentsEntry::cloudFile("/x", "3", kNow, drive)}});
    f.waitChanges(2);
    // Three answers but two changes: the stale one neither touched the rows nor reported anything.
    EXPECT_EQ(f.changes.load(), 2);
    EXPECT_EQ(f.onMain<int>([&] { return f.model->rowCount(); }), 2);
    EXPECT_EQ(f.onMain<std::string>([&] { return f.model->entry(0)->path(); }), "/new");
}

TEST(RecentsListModel, PlaceholderByOutcome)
{
    auto drive = recentsTestDrive("d", "https://a.example.com");
    // An error is judged by domain and code together. Code -2 in the harness's domain means no
    // drives, but the same -2 under "other" leaves the state alone, which for a new model is
    // loading. The header is hidden only in the two drive-related states.
    struct Case {
        const char* name;
        Provider<RecentsEntry>::Sections sections;
        std::optional<Error> error;
        RecentsListModel::State state;
        bool header;
    } cases[] = {
        {"rows", {{}, {RecentsEntry::cloudFile("/a", "1", kNow, drive)}}, std::nullopt, RecentsListModel::State::entries, true},
        {"empty", {{}, {}}, std::nullopt, RecentsListModel::State::noFiles, true},
        {"not initialized", {{}}, makeRecentsError(RecentsOperationErrorCode::applicationNotInitialized),
         RecentsListModel::State::loading, true},
        {"no drives", {{}}, makeRecentsError(RecentsOperationErrorCode::noDrivesAdded), RecentsListModel::State::noDrives, false},
        {"no mounted drive", {{}}, makeRecentsError(RecentsOperationErrorCode::noDriveMounted),
         RecentsListModel::State::noDriveMounted, false},
        {"the harness's no drives", {{}}, Error{kRecentsTestErrorDomain, -2, ""}, RecentsListModel::State::noDrives, false},
        {"the harness's no mounted drive", {{}}, Error{kRecentsTestErrorDomain, -3, ""}, RecentsListModel::State::noDriveMounted, false},
        {"other error keeps the state", {{}}, Error::make("other", -2, "x"), RecentsListModel::State::loading, true},
    };
    for (auto& c : cases) {
        // A new fixture per case, so no state is carried over and the load index is 0 each time.
        Fixture f;
        f.reload();
        f.provider->answer(0, c.sections, c.error);
        // Holds for each case, so even an error that leaves the state as it was reports a change.
        f.waitChanges(1);
        EXPECT_EQ(f.onMain<int>([&] { return static_cast<int>(f.model->state()); }), static_cast<int>(c.state)) << c.name;
        EXPECT_EQ(f.onMain<bool>([&] { return f.model->headerVisible(); }), c.header) << c.name;
    }
}

TEST(RecentsListModel, RowsMapTransfersThenRecentFilesAndIgnoreOutOfRange)
{
    Fixture f;
    auto drive = recentsTestDrive("d", "https://a.example.com", "/Team");
    f.reload();
    f.provider->answer(0, {{RecentsEntry::pendingFile("/Team/in/p.txt", std::nullopt, kNow, TransferOrigin::online(), drive)},
                           {RecentsEntry::cloudFile("/Team/docs/c.txt", "1", kNow - 2h, drive)}});
    f.waitChanges(1);
    f.main->sync([&] {
        auto& model = *f.model;
        EXPECT_FALSE(model.entry(-1));
        // With two rows the valid indexes are 0 and 1, so 2 is the first one past the end.
        EXPECT_FALSE(model.entry(2));
        EXPECT_FALSE(model.rowModel(7, kNow));
        // Rows are numbered across both sections: row 0 is the only transfer, so row 1 becomes
        // section 1, row 0.
        auto path = model.indexPath(1);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->section, 1);
        EXPECT_EQ(path->row, 0);
        auto pending = model.rowModel(0, kNow);
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->name, "p.txt");
        // The folder is shown relative to the drive's start path: "/Team/in/p.txt" on a drive
        // rooted at "/Team" gives "/in".
        EXPECT_EQ(pending->pathText, "/in");
        EXPECT_EQ(pending->timestampText, "Waiting... |");
        EXPECT_FALSE(pending->sharingEnabled);
        auto cloud = model.rowModel(1, kNow);
        ASSERT_TRUE(cloud);
        EXPECT_EQ(cloud->pathText, "/docs");
        EXPECT_TRUE(cloud->sharingEnabled);
        EXPECT_EQ(cloud->progressType, HomeFileCellViewModel::ProgressType::none);
    });
}

TEST(HomeFileCellViewModel, TransferProgressAndSizes)
{
    auto drive = recentsTestDrive("d", "https://a.example.com");
    // With nothing transferred yet, the bar is indeterminate and the text gives the total alone.
    // Sizes are decimal, so 12,000,000 bytes are 12.0 MB.
    auto started = HomeFileCellViewModel::make(
        RecentsEntry::transferingFile("/a/b.bin", std::nullopt, kNow, TransferOrigin::online(), 0, 12'000'000, drive), kNow);
    EXPECT_EQ(started.progressType, HomeFileCellViewModel::ProgressType::indeterminate);
    EXPECT_EQ(started.progressText, "12.0 MB");
    EXPECT_TRUE(started.timestampText.empty());
    // Bytes have moved but the total is zero: the bar is determinate and progress stays 0.0
    // instead of dividing by zero. In the text 1500 bytes round to 2.0 KB and the zero total shows
    // as 1.0 KB.
    auto moving = HomeFileCellViewModel::make(
        RecentsEntry::transferingFile("/a/b.bin", std::nullopt, kNow, TransferOrigin::online(), 1500, 0, drive), kNow);
    EXPECT_EQ(moving.progressType, HomeFileCellViewModel::ProgressType::determinate);
    EXPECT_DOUBLE_EQ(moving.progress, 0.0);
    EXPECT_EQ(moving.progressText, "2.0 KB / 1.0 KB");
    EXPECT_EQ(HomeFileCellViewModel::sizeText(2'345'678'901), "2.3 GB");
    // Rounding carries into the next unit, so this does not read as 1000 KB.
    EXPECT_EQ(HomeFileCellViewModel::sizeText(999'999), "1.0 MB");
}

}  // namespace

namespace {

TEST(RecentsListModel, AnotherFailureKeepsTheShownRows)
{
    Fixture f;
    auto drive = recentsTestDrive("d", "https://a.example.com");
    f.reload();
    f.provider->answer(0, {{}, {RecentsEntry::cloudFile("/kept", "1", kNow, drive)}});
    f.waitChanges(1);
    f.reload();
    // An error that has no placeholder of its own, arriving once rows are shown.
    f.provider->answer(1, {{}}, Error::make("com.orvane.other", 5, "lost"));
    f.waitChanges(2);
    EXPECT_EQ(f.onMain<int>([&] { return f.model->rowCount(); }), 1);
    EXPECT_EQ(f.onMain<int>([&] { return static_cast<int>(f.model->state()); }), static_cast<int>(RecentsListModel::State::entries));
    // The old row stays visible, but this flag tells that the latest load did not deliver data.
    EXPECT_FALSE(f.onMain<bool>([&] { return f.model->isDataLoaded(); }));
}

}  // namespace
