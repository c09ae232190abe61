// The one event model every process shares: what one process encodes another decodes to the same event,
// stored forms that break the rules do not decode, mergeable events merge as the buckets rely on, and the
// log form and properties carry the keys the warehouse reads.
#include <set>

#include <gtest/gtest.h>

#include "Components/AnalyticsEvents/AnalyticsEventCoder.h"
#include "Components/AnalyticsEvents/ApplicationAnalyticsEvents.h"

namespace {

using namespace std::chrono_literals;

// Seconds count from the reference date, which lies 978307200 s after the Unix epoch, so this is
// Unix time 1709307200.25. The quarter second is exactly representable as a double.
const AnalyticsDate kDate = analyticsDateFromReferenceSeconds(731000000.25);

// Registers the event types the tests decode; a kind that is not registered fails to decode. A new
// event type belongs both here and in oneOfEach(), since nothing compares the two lists and a type
// missing from the latter would go untested without notice.
AnalyticsEventCoder fullCoder()
{
    AnalyticsEventCoder coder;
    coder.registerType<ContextMenuAnalyticsEvent>()
        .registerType<OpenedContextMenuAnalyticsEvent>()
        .registerType<PartnerIntegrationAnalyticsEvent>()
        .registerType<RenamingExcludedPathAnalyticsEvent>()
        .registerType<AppStartupAnalyticsEvent>()
        .registerType<FileMissingAnalyticsEvent>()
        .registerType<FileSkippedAnalyticsEvent>()
        .registerType<CallbackListingPerformanceAnalyticsEvent>()
        .registerType<NetworkAnalyticsEvent>()
        .registerType<ServiceDiscoveryAnalyticsEvent>()
        .registerType<LocalReadAnalyticsEvent>()
        .registerType<HomeTabPressedAnalyticsEvent>()
        .registerType<SyncAvailabilityAnalyticsEvent>()
        .registerType<RecentSelectedAnalyticsEvent>()
        .registerType<SearchSelectedAnalyticsEvent>()
        .registerType<SearchInitiatedAnalyticsEvent>()
        .registerType<SearchLazyLoadedAnalyticsEvent>()
        .registerType<ConnectFolderAnalyticsEvent>()
        .registerType<DisconnectFolderAnalyticsEvent>()
        .registerType<EventLimitReachedAnalyticsEvent>()
        .registerType<CollaborationAnalyticsEvent>();
    return coder;
}

// Builds one event for each type registered in fullCoder(). Some fields are left unset on purpose
// or by default, so the round trip covers absent values along with present ones.
std::vector<std::shared_ptr<AnalyticsEvent>> oneOfEach()
{
    std::vector<std::shared_ptr<AnalyticsEvent>> events;
    auto menu = std::make_shared<ContextMenuAnalyticsEvent>();
    menu->name = eventNameOf(ContextMenuAction::copyLink);
    menu->date = kDate;
    menu->menuItemLabel = "Copy link";
    // One selected item made of two key and value pairs; the outermost braces are the list of
    // items.
    menu->itemsSelected = {{{"type", "file"}, {"cloud_path", "/a.txt"}}};
    events.push_back(menu);
    auto opened = std::make_shared<OpenedContextMenuAnalyticsEvent>();
    opened->driveID = "D";
    // The load time is kept as text, so its six decimals come back exactly as written.
    opened->loadTime = "12.500000";
    events.push_back(opened);
    auto partner = std::make_shared<PartnerIntegrationAnalyticsEvent>();
    partner->driveID = "D";
    partner->appId = "app";
    partner->entryActionId = "entry";
    events.push_back(partner);
    events.push_back(std::make_shared<RenamingExcludedPathAnalyticsEvent>(RenamingExcludedPathAnalyticsEvent::make("D", "/a", "/b")));
    auto startup = std::make_shared<AppStartupAnalyticsEvent>();
    startup->startupTime = 1234;
    events.push_back(startup);
    events.push_back(std::make_shared<FileMissingAnalyticsEvent>(FileMissingAnalyticsEvent::make("D", "/m", "e", 3)));
    events.push_back(std::make_shared<FileSkippedAnalyticsEvent>(FileSkippedAnalyticsEvent::make("D", "/s", 4, "online")));
    events.push_back(std::make_shared<CallbackListingPerformanceAnalyticsEvent>(
        CallbackListingPerformanceAnalyticsEvent::make("D", 1, 2, 3.5, 4, 0, 6)));
    events.push_back(std::make_shared<NetworkAnalyticsEvent>(NetworkAnalyticsEvent::make("D", 1, 2, "u", 3, "s", "")));
    auto discovery = std::make_shared<ServiceDiscoveryAnalyticsEvent>();
    discovery->driveID = "D";
    discovery->hostType = 1;
    events.push_back(discovery);
    auto read = std::make_shared<LocalReadAnalyticsEvent>();
    read->path = "/r";
    read->appName = "cat";
    read->driveId = "D";
    // A single read starts and ends at the same moment; the two dates move apart when reads are
    // merged.
    read->startDate = read->endDate = kDate;
    events.push_back(read);
    events.push_back(std::make_shared<HomeTabPressedAnalyticsEvent>(ActionSource::shortcut));
    events.push_back(std::make_shared<SyncAvailabilityAnalyticsEvent>("airplane_mode_disabled", ActionSource::contextMenu));
    auto recent = std::make_shared<RecentSelectedAnalyticsEvent>();
    recent->driveID = "D";
    recent->rank = 2;
    events.push_back(recent);
    auto selected = std::make_shared<SearchSelectedAnalyticsEvent>();
    selected->driveID = "D";
    selected->uuid = "q";
    events.push_back(selected);
    auto initiated = std::make_shared<SearchInitiatedAnalyticsEvent>();
    initiated->driveID = "D";
    // A list with one filter, itself a map from name to value.
    initiated->filters = {{{"type", "pdf"}}};
    initiated->executionTime = 17;
    events.push_back(initiated);
    auto lazy = std::make_shared<SearchLazyLoadedAnalyticsEvent>();
    lazy->driveID = "D";
    lazy->index = 3;
    events.push_back(lazy);
    auto connect = std::make_shared<ConnectFolderAnalyticsEvent>();
    connect->driveID = "D";
    connect->cloudPath = "/c";
    events.push_back(connect);
    auto disconnect = std::make_shared<DisconnectFolderAnalyticsEvent>();
    disconnect->driveID = "D";
    events.push_back(disconnect);
    events.push_back(std::make_shared<EventLimitReachedAnalyticsEvent>(20000));
    auto collaboration = std::make_shared<CollaborationAnalyticsEvent>();
    collaboration->name = "join_collab_from_file_open";
    collaboration->driveId = "D";
    events.push_back(collaboration);
    return events;
}

TEST(AnalyticsEventCoder, EveryKindComesBackAsTheSameEvent)
{
    auto coder = fullCoder();
    for (const auto& event : oneOfEach()) {
        SCOPED_TRACE(event->kind());
        auto descriptor = coder.encode(*event);
        // Stops before the descriptor is used, and prints the coder's own message for the kind
        // named in the trace.
        ASSERT_TRUE(descriptor) << descriptor.error().message;
        EXPECT_EQ(descriptor->kind, event->kind());
        auto decoded = coder.decode(*descriptor);
        ASSERT_TRUE(decoded) << decoded.error().message;
        // The events are held through their base type, so they are compared by their JSON text.
        // The JSON library sorts object keys by default, which makes equal content give equal
        // text.
        EXPECT_EQ((*decoded)->encoded().dump(), event->encoded().dump());
        // Checked on its own, as the type need not be part of the encoded text.
        EXPECT_EQ((*decoded)->eventType(), event->eventType());
    }
}

TEST(AnalyticsEventCoder, UnknownKindsAndBrokenStoredFormsDoNotDecode)
{
    auto coder = fullCoder();
    // A valid stored form from which the variants below are made. Each changes a single key, so a
    // refusal can be traced to that key.
    auto missing = FileMissingAnalyticsEvent::make("D", "/m", "e", 1).encoded();
    auto withoutCount = missing;
    withoutCount.erase("count");
    auto badModule = missing;
    // Module and name are fixed for a kind, so a stored form that names others is refused even
    // though both are plain strings.
    badModule["module"] = "download_file_task";
    auto badName = missing;
    badName["name"] = "file_missing";
    auto home = HomeTabPressedAnalyticsEvent(ActionSource::trayBar).encoded();
    auto badSource = home;
    // One past the highest raw value that makes a source, which is 9.
    badSource["actionSource"] = 10;
    struct Case {
        std::string kind;
        std::string data;
    };
    // The unknown kind comes with valid JSON, so the kind is what fails there. "[1,2" is cut off
    // in the middle and must come back as a failed result; an exception from the parser escaping
    // the coder would fail the test.
    for (const auto& [kind, data] : std::vector<Case>{{"NoSuchEvent", "{}"},
                                                      {"FileMissingAnalyticsEvent", withoutCount.dump()},
                                                      {"FileMissingAnalyticsEvent", badModule.dump()},
                                                      {"FileMissingAnalyticsEvent", badName.dump()},
                                                      {"FileMissingAnalyticsEvent", "[1,2"},
                                                      {"HomeTabPressedAnalyticsEvent", badSource.dump()}}) {
        SCOPED_TRACE(data);
        auto decoded = coder.decode({kind, data});
        EXPECT_FALSE(decoded);
    }
    auto unregistered = coder.decode({"NoSuchEvent", "{}"});
    ASSERT_FALSE(unregistered);
    // The error names the kind, so a forgotten registration can be recognised from the message.
    EXPECT_EQ(unregistered.error().message, "unregisteredCoder(kind: \"NoSuchEvent\")");
}

TEST(AggregatableEvents, MergeAsTheBucketsExpect)
{
    // Path, group and drive stay fixed, so reads built here differ only in the four arguments.
    auto read = [](std::optional<std::string> entryId, std::string app, AnalyticsDate date, std::int64_t count) {
        LocalReadAnalyticsEvent event;
        event.path = "/a";
        event.groupId = "g1";
        event.entryId = std::move(entryId);
        event.appName = std::move(app);
        event.driveId = "D";
        event.startDate = event.endDate = date;
        event.count = count;
        return event;
    };
    auto first = read("e", "cat", kDate, 1);
    // The newer event carries the earlier date, as can happen when events arrive out of order. The
    // merged range must take the smaller start and the larger end, running from kDate - 3s to
    // kDate, and the counts add up to 1 + 2 = 3.
    auto merged = std::dynamic_pointer_cast<LocalReadAnalyticsEvent>(first.aggregate(read("e", "cat", kDate - 3s, 2)));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->count, 3);
    EXPECT_EQ(merged->startDate, kDate - 3s);
    EXPECT_EQ(merged->endDate, kDate);
    EXPECT_EQ(merged->groupId, "g1");
    // The entry ID is part of a read's key, and having none is different from having "e". Two
    // reads without one do share a key, as checked below.
    EXPECT_FALSE(first.aggregateKey() == read(std::nullopt, "cat", kDate, 1).aggregateKey());
    EXPECT_FALSE(first.aggregateKey() == read("e", "less", kDate, 1).aggregateKey());
    EXPECT_TRUE(read(std::nullopt, "cat", kDate, 1).aggregateKey() == read(std::nullopt, "cat", kDate, 1).aggregateKey());

    auto missing = FileMissingAnalyticsEvent::make("D", "/m", "e1", 1);
    missing.additionalParams = {{"os", "Linux"}};
    // Unlike reads, missing files merge across entry IDs. The counts are summed, while entry ID
    // and additional parameters stay those of the event being merged into.
    auto sum = std::dynamic_pointer_cast<FileMissingAnalyticsEvent>(missing.aggregate(FileMissingAnalyticsEvent::make("D", "/m", "e2", 2)));
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->count, 3);
    EXPECT_EQ(sum->entryId, "e1");
    EXPECT_EQ(sum->additionalParams, missing.additionalParams);
    // Drive and path agree, but the type does not; a mismatch gives null, which callers have to
    // check for.
    EXPECT_EQ(missing.aggregate(FileSkippedAnalyticsEvent::make("D", "/m", 1, "online")), nullptr);

    // The held event ends up with a, b and a composed é, all "online".
    auto skipped = FileSkippedAnalyticsEvent::make("D", "a", 1, "online");
    skipped.items.push_back({"b", 1, "online"});
    // The newer event brings b, c twice and a decomposed é, with other counts and "offline". Only
    // the file name decides what is a duplicate, so of these just the first c is new to the merged
    // list.
    auto other = FileSkippedAnalyticsEvent::make("D", "b", 2, "offline");
    other.items.push_back({"c", 2, "offline"});
    other.items.push_back({"c", 3, "offline"});
    other.items.push_back({"e\xCC\x81", 3, "offline"});  // decomposed é
    skipped.items.push_back({"\xC3\xA9", 1, "online"});  // composed é
    auto report = std::dynamic_pointer_cast<FileSkippedAnalyticsEvent>(skipped.aggregate(other));
    ASSERT_TRUE(report);
    std::vector<std::string> names;
    for (const auto& item : report->items)
        names.push_back(item.fileName);
    // Held items keep their order and new ones follow. The é keeps its composed bytes, so the held
    // item wins and the two spellings are treated as one name.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "\xC3\xA9", "c"}));

    // As a sub-bucket holds them: plain events, merged through the aggregatable protocols.
    std::vector<std::shared_ptr<AnalyticsEvent>> held = {std::make_shared<LocalReadAnalyticsEvent>(first),
                                                         std::make_shared<FileMissingAnalyticsEvent>(missing),
                                                         std::make_shared<FileSkippedAnalyticsEvent>(skipped)};
    // Lines up with the list above by index, so each pair has the same type.
    std::vector<std::shared_ptr<AnalyticsEvent>> newer = {std::make_shared<LocalReadAnalyticsEvent>(read("e", "cat", kDate, 4)),
                                                          std::make_shared<FileMissingAnalyticsEvent>(FileMissingAnalyticsEvent::make("D", "/m", "e", 5)),
                                                          std::make_shared<FileSkippedAnalyticsEvent>(other)};
    for (std::size_t index = 0; index < held.size(); ++index) {
        const auto* aggregatable = dynamic_cast<const AggregatableAnalyticsEvent*>(held[index].get());
        ASSERT_NE(aggregatable, nullptr) << held[index]->kind();
        // Equal keys are what allow two events to be merged. The cast to a reference throws if the
        // newer event is not aggregatable, where the pointer cast above gives null.
        EXPECT_TRUE(aggregatable->aggregateKey() == dynamic_cast<const AggregatableAnalyticsEvent&>(*newer[index]).aggregateKey());
        auto result = aggregatable->aggregate(*newer[index]);
        ASSERT_NE(result, nullptr) << held[index]->kind();
        EXPECT_EQ(result->kind(), held[index]->kind());
        // Reads give 1 + 4 = 5 and missing files 1 + 5 = 6. The 6 also shows that the earlier
        // merge left `missing` unchanged at 1. Skipped files have no counter and are measured by
        // their four distinct items.
        if (const auto* counter = dynamic_cast<const CounterAggregatableAnalyticsEvent*>(result.get()))
            EXPECT_EQ(counter->eventCount(), index == 0 ? 5 : 6);
        else
            EXPECT_EQ(dynamic_cast<const SetAggregatableAnalyticsEvent<FileSkippedEventProperties>&>(*result).aggregatedItems().size(), 4u);
    }
    EXPECT_EQ(dynamic_cast<const BigQueryAnalyticsEvent*>(held[0].get()), nullptr);  // local reads never go to the warehouse
    EXPECT_EQ(dynamic_cast<const AggregatableAnalyticsEvent*>(std::make_shared<AppStartupAnalyticsEvent>().get()), nullptr);
}

TEST(AnalyticsEventLogForm, OwnPropertiesWinAndLocalReadsHaveTwoMembers)
{
    HomeTabPressedAnalyticsEvent home(ActionSource::trayBar);
    // "click_source" collides with a property the event sets itself, while "os" does not. The
    // event's own value must win, so the result has "traybar" and not "other".
    home.additionalParams = {{"click_source", "other"}, {"os", "Linux"}};
    auto json = home.jsonRepresentation();
    EXPECT_EQ(json["type"], "HomeTabPressedAnalyticsEvent");
    EXPECT_EQ(json["module"], "home_tab");
    EXPECT_EQ(json["event"], "home_clicked");
    EXPECT_EQ(json["properties"], (nlohmann::json{{"click_source", "traybar"}, {"os", "Linux"}}));

    LocalReadAnalyticsEvent read;
    // Less than a second after the reference date: the timestamp drops the fraction and gives
    // 978307200, where rounding would give 978307201.
    read.startDate = read.endDate = analyticsDateFromReferenceSeconds(0.9);
    auto local = read.jsonRepresentation();
    // A local read's log form is smaller than that of the event above, which has type, module,
    // event and properties.
    EXPECT_EQ(local.size(), 2u);
    EXPECT_EQ(local["properties"]["timestamp"], 978307200);
    EXPECT_TRUE(local["properties"]["groupId"].is_null());
    // The stored form leaves an unset group out altogether and does not write a null for it.
    EXPECT_FALSE(read.encoded().contains("groupId"));

    ServiceDiscoveryAnalyticsEvent discovery;
    EXPECT_TRUE(discovery.properties()["response_time"].is_null());
    // The host type is a number in the event and becomes text in its properties; the default value
    // reads "cloud".
    EXPECT_EQ(discovery.properties()["host_type"], "cloud");
    EXPECT_FALSE(discovery.encoded().contains("responseTime"));

    SearchLazyLoadedAnalyticsEvent lazy;
    lazy.driveID = "D";
    // The member is driveID but the property key is drive_id, so renaming one does not rename the
    // other.
    EXPECT_EQ(lazy.properties()["drive_id"], "D");
    ContextMenuAnalyticsEvent menu;
    // An event without a drive counts as a general one, and its stored form then carries no drive
    // key.
    EXPECT_EQ(menu.eventType(), AnalyticsEventType::general());
    EXPECT_FALSE(menu.encoded().contains("driveID"));
    EXPECT_EQ(menu.properties()["num_items_selected"], 0);
    // These names are not spelled like the enumerators: copyLink gains "default_options" and
    // shareLink does not. They have to stay fixed for whoever reads the events.
    EXPECT_EQ(eventNameOf(ContextMenuAction::copyLink), "clicked_copy_link_default_options");
    EXPECT_EQ(eventNameOf(ContextMenuAction::shareLink), "clicked_share_link");
}

TEST(AnalyticsDates, WarehouseTextIsUTCWithMilliseconds)
{
    // 2024-01-01 00:00:00.5 UTC.
    AnalyticsDate date{std::chrono::milliseconds(1704067200500)};
    // The half second becomes exactly three digits, and the text has no zone suffix, so a reader
    // has to know that it is UTC.
    EXPECT_EQ(analyticsWarehouseDateText(date), "2024-01-01T00:00:00.500");
    // Whole seconds only: 1704067200500 ms gives 1704067200, with the remaining 500 ms dropped.
    EXPECT_EQ(analyticsUnixSeconds(date), 1704067200);
}

}  // namespace

TEST(ActionSource, OnlyRawValuesZeroToNineMakeASourceAndEachHasItsOwnText)
{
    // Together with the next line this tests the values just outside the range on both sides.
    EXPECT_EQ(actionSourceFromRaw(-1), std::nullopt);
    EXPECT_EQ(actionSourceFromRaw(10), std::nullopt);
    std::set<std::string> texts;
    // Walks the whole valid range and checks that each number converts to a source and back to the
    // same number, which stored events depend on.
    for (int raw = 0; raw <= 9; ++raw) {
        auto source = actionSourceFromRaw(raw);
        ASSERT_TRUE(source.has_value()) << raw;
        EXPECT_EQ(static_cast<int>(*source), raw);
        texts.insert(analyticsValue(*source));
    }
    // A set drops duplicates, so ten entries mean that no two sources share a text.
    EXPECT_EQ(texts.size(), 10u);
    // The texts follow no single pattern: this one has an underscore, while "traybar" and
    // "contextmenu" do not, so they cannot be derived from the enumerators.
    EXPECT_EQ(analyticsValue(ActionSource::advancedView), "advanced_view");
    EXPECT_EQ(analyticsValue(ActionSource::trayBar), "traybar");
    EXPECT_EQ(analyticsValue(ActionSource::contextMenu), "contextmenu");
}
