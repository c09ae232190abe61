// A profiled metadata storage reports each call as a timed action with the caller's context and collects
// it once with its outcome; calls without a context or without an aggregator behave the same.
#include <mutex>

#include "FileSystem/Metadata/MetadataMetrics.h"
#include "tests/FileSystem/Metadata/MetadataTestSupport.h"

namespace {

class RecordingAggregator : public MetadataMetricsAggregator {
public:
    std::optional<MetadataActionMarker> startAction(const MetadataAction& action) override
    {
        std::string text = std::to_string(static_cast<int>(action.kind)) + ":" +
                           (action.context ? toString(*action.context) : "none");
        return MetadataActionMarker{[this, text](const MetadataActionStatus& status) {
            std::lock_guard lock(m_mutex);
            m_collected.push_back(text + (status.failure ? ":failure" : ":success"));
        }};
    }
    void recordEvent(const MetadataEvent&) override {}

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
    m_storage->setMetricsAggregator(aggregator);

    ASSERT_TRUE(m_storage->insertItem(folderItem("/Docs", "D", "0"), true, MetadataUsageContext::listing));
    ASSERT_TRUE(m_storage->itemAtPath("/Docs"));
    EXPECT_FALSE(m_storage->itemAtPath("/missing", MetadataUsageContext::refreshing));
    auto moved = m_storage->move("/Docs", "/Moved", MetadataUsageContext::moving);
    ASSERT_TRUE(moved) << moved.error().message;

    EXPECT_EQ(aggregator->collected(), (std::vector<std::string>{"1:listing:success", "0:none:success",
                                                                 "0:refreshing:failure", "2:moving:success"}));
    m_storage->setMetricsAggregator(nullptr);
    ASSERT_TRUE(m_storage->itemAtPath("/Moved"));
    EXPECT_EQ(aggregator->collected().size(), 4u);
}

TEST(MetadataUsageContext, EachContextHasItsOwnText)
{
    EXPECT_STREQ(toString(MetadataUsageContext::creatingFile), "creatingFile");
    EXPECT_STREQ(toString(MetadataUsageContext::creatingDirectory), "creatingDirectory");
    EXPECT_STREQ(toString(MetadataUsageContext::fetchingAttributesAfterListingParent), "fetchingAttributesAfterListingParent");
}
