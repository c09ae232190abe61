// A profiled metadata storage reports each call as a timed action with the caller's context and collects
// it once with its outcome, and inside it the SQL reader's and writer's statements and the item cache's
// hits and misses; calls without a context or without an aggregator behave the same.
#include <mutex>

#include "FileSystem/Metadata/MetadataMetrics.h"
#include "tests/FileSystem/Metadata/MetadataTestSupport.h"

namespace {

// The enumerator's number is the index, so the names must stand in the order of the enum, and a
// new kind needs its name at the same position.
const char* actionName(MetadataAction::Kind kind)
{
    static constexpr const char* names[] = {"read",     "write",      "update",     "contentsAtPath",
                                            "contentsByEntryId", "item", "insertItem", "deleteItem",
                                            "moveFile", "moveFolder"};
    return names[static_cast<int>(kind)];
}

// Collected actions ("kind:context or value:outcome") and events ("event:path"), in the order they end.
class RecordingAggregator : public MetadataMetricsAggregator {
public:
    // The text is put together at the start but added only when the marker is called with the
    // outcome, so an inner statement stands before the call that ran it. The marker keeps a plain
    // pointer to this aggregator, which must therefore outlive it.
    std::optional<MetadataActionMarker> startAction(const MetadataAction& action) override
    {
        // The context comes first, then the value, then "none": a write for a listing reads
        // "write:listing", an insert without context "insertItem:/Docs", a read with neither
        // "read:none".
        std::string text = std::string(actionName(action.kind)) + ":" +
                           (action.context ? toString(*action.context) : action.value.empty() ? "none" : action.value);
        return MetadataActionMarker{[this, text](const MetadataActionStatus& status) {
            add(text + (status.failure ? ":failure" : ":success"));
        }};
    }
    // Events have no duration and are added at once, so they fall between the actions that end
    // around them.
    void recordEvent(const MetadataEvent& event) override
    {
        static constexpr const char* names[] = {"itemNotFound", "itemCacheHit", "itemCacheMiss"};
        add(std::string(names[static_cast<int>(event.kind)]) + ":" + event.path);
    }
    void add(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_collected.push_back(std::move(text));
    }

    std::vector<std::string> collected()
    {
        std::lock_guard lock(m_mutex);
        return m_collected;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_collected;
};

}  // namespace

TEST_F(MetadataFolder, ProfiledStorageReportsActionsWithTheirContext)
{
    openMigratedStorage();
    ASSERT_TRUE(m_storage->insertItem(folderItem("/", "0", ""), true));  // top-level moves find their parent
    auto aggregator = std::make_shared<RecordingAggregator>();
    // Set only after the root folder is stored, so that this insert does not show among the
    // expected entries.
    m_storage->setMetricsAggregator(aggregator);

    ASSERT_TRUE(m_storage->insertItem(folderItem("/Docs", "D", "0"), true, MetadataUsageContext::listing));
    ASSERT_TRUE(m_storage->itemAtPath("/Docs"));
    EXPECT_FALSE(m_storage->itemAtPath("/missing", MetadataUsageContext::refreshing));
    // The earlier look-up of "/Docs" left it in the item cache, so the move reports a hit. It then
    // runs both the file and the folder statement.
    auto moved = m_storage->move("/Docs", "/Moved", MetadataUsageContext::moving);
    ASSERT_TRUE(moved) << moved.error().message;

    ASSERT_TRUE(m_storage->contentsOfDirectoryAtPath("/Moved", MetadataUsageContext::listing));
    ASSERT_TRUE(m_storage->contentsOfDirectoryWithEntryId("D"));
    ASSERT_TRUE(m_storage->deleteItem(folderItem("/Moved", "D", "0"), MetadataUsageContext::removing));

    // Each statement precedes its enclosing call. For "/missing" the statement itself succeeds
    // with no row, and only the read around it fails, with itemNotFound in between.
    EXPECT_EQ(aggregator->collected(),
              (std::vector<std::string>{
                  "insertItem:/Docs:success", "write:listing:success",
                  "itemCacheMiss:/Docs", "item:/Docs:success", "read:none:success",
                  "itemCacheMiss:/missing", "item:/missing:success", "itemNotFound:/missing",
                  "read:refreshing:failure",
                  "itemCacheHit:/Docs", "moveFile:/Docs:success", "moveFolder:/Docs:success",
                  "update:moving:success",
                  "contentsAtPath:/Moved:success", "read:listing:success",
                  "contentsByEntryId:D:success", "read:none:success",
                  "deleteItem:/Moved:success", "write:removing:success"}));
    // The count marks where the first part ends: it must not grow while no aggregator is set, and
    // the last check skips that many entries.
    const auto reported = aggregator->collected().size();
    m_storage->setMetricsAggregator(nullptr);
    EXPECT_FALSE(m_storage->itemAtPath("/Moved/none"));
    ASSERT_TRUE(m_storage->insertItem(folderItem("/Again", "A", "0"), true));
    EXPECT_EQ(aggregator->collected().size(), reported);

    // A statement that fails collects its action with the failure.
    auto other = SQLiteDatabase::open(databasePath().string());
    // The table is dropped through a second connection, behind the storage's back, so that its
    // next statement fails.
    ASSERT_TRUE(other && (*other)->execute("DROP TABLE FileSystemItems"));
    m_storage->setMetricsAggregator(aggregator);
    EXPECT_FALSE(m_storage->itemAtPath("/gone"));
    auto all = aggregator->collected();
    // Unlike the look-up of "/missing", the item action itself fails here and no itemNotFound is
    // reported: an error is kept apart from an absent row.
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(reported), all.end()),
              (std::vector<std::string>{"itemCacheMiss:/gone", "item:/gone:failure", "read:none:failure"}));
}

TEST(MetadataUsageContext, EachContextHasItsOwnText)
{
    // toString gives C strings, so the characters are compared, not the pointers.
    EXPECT_STREQ(toString(MetadataUsageContext::creatingFile), "creatingFile");
    EXPECT_STREQ(toString(MetadataUsageContext::creatingDirectory), "creatingDirectory");
    EXPECT_STREQ(toString(MetadataUsageContext::fetchingAttributesAfterListingParent), "fetchingAttributesAfterListingParent");
}
