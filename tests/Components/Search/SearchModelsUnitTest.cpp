// The search's values without the network: request parameters per query and filter, page decoding and
// merging, row matches and identity, filter rules and the texts with a count.
#include <gtest/gtest.h>

#include "Components/Search/SearchError.h"
#include "Components/Search/SearchFilters.h"
#include "Components/Search/SearchLocation.h"
#include "Components/Search/SearchQueryBuilder.h"
#include "Components/Search/SearchRequest.h"
#include "Components/Search/SearchResultEntry.h"
#include "Components/Search/SearchResultsContainer.h"
#include "Components/Search/SearchStrings.h"
#include "Components/Search/TypeSearchFilter.h"
#include "Components/Search/UpdatedBySearchFilter.h"
#include "Components/Search/UploadedDateSearchFilter.h"

namespace {

// Each call builds a new Drive object, so two calls with the default arguments share a uuid
// without being the same drive object; the SearchLocation test depends on that. The user "ann"
// given here is the name the "me" filter is expected to write further down.
std::shared_ptr<Drive> makeDrive(std::string uuid = "drive-1", std::string start = "/Shared")
{
    auto drive = Drive::make("Team", std::move(uuid), "/tmp/mnt", "", "ann", "team.example.com", "", "dev", std::move(start), 7);
    drive->mountStatus = true;
    return drive;
}

}  // namespace

// Each case changes one field of the same base query and compares the whole JSON object, so a key
// that should not be there fails the test just as a missing one does.
TEST(SearchRequest, CarriesEachConstraintUnderItsOwnKeyAndOnlyWhenPresent)
{
    auto drive = makeDrive();
    struct Case {
        const char* name;
        std::function<void(SearchQuery&)> edit;
        nlohmann::json expected;
    };
    // What counts is whether an optional is set, not whether it is empty: an empty username is
    // still sent. Seconds become whole milliseconds, with halves rounded away from zero: 1.2345 s
    // is 1234.5 ms and gives 1235, while -0.0015 s is -1.5 ms and gives -2, not -1.
    const Case cases[] = {
        {"bare", [](SearchQuery&) {}, {{"query", "abc"}, {"offset", 40}, {"snippetRequested", false}}},
        {"location", [](SearchQuery& q) { q.location = "/"; }, {{"query", "abc"}, {"offset", 40}, {"snippetRequested", false}, {"location", "/"}}},
        {"empty user", [](SearchQuery& q) { q.username = ""; }, {{"query", "abc"}, {"offset", 40}, {"snippetRequested", false}, {"username", ""}}},
        {"category", [](SearchQuery& q) { q.category = "PDF"; }, {{"query", "abc"}, {"offset", 40}, {"snippetRequested", false}, {"extensionsCategory", "PDF"}}},
        {"type", [](SearchQuery& q) { q.type = "FOLDER"; }, {{"query", "abc"}, {"offset", 40}, {"snippetRequested", false}, {"type", "FOLDER"}}},
        {"half up", [](SearchQuery& q) { q.createdAfter = 1.5; }, {{"query", "abc"}, {"offset", 40}, {"snippetRequested", false}, {"createdAfter", 1500}}},
        {"rounded", [](SearchQuery& q) { q.createdAfter = 1.2345; }, {{"query", "abc"}, {"offset", 40}, {"snippetRequested", false}, {"createdAfter", 1235}}},
        {"half away from zero", [](SearchQuery& q) { q.createdAfter = -0.0015; }, {{"query", "abc"}, {"offset", 40}, {"snippetRequested", false}, {"createdAfter", -2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchQuery query{"abc", drive};
        c.edit(query);
        // The offset and the snippet flag come from the constructor and not from the query, which
        // is why they appear in every expected object, even the bare one.
        SearchRequest request(query, 40, false);
        // nlohmann compares integers and floating-point numbers by value, so this check fixes the
        // amount sent and not the JSON number type that holds it.
        EXPECT_EQ(*request.parameters(), c.expected);
        EXPECT_EQ(request.endpoint(), "/rest/public/1.0/search");
        EXPECT_EQ(request.method(), HTTPMethod::get);
        EXPECT_EQ(request.excludedStatusCodes().size(), 100u);
        EXPECT_EQ(request.timeout(), std::chrono::seconds(120));
    }
}

// A type filter owns two query fields, the type and the extension category, and must write both.
// The query therefore starts with "PDF" and "FILE" filled in: "spreadsheet" has to replace the
// first and clear the second, and "any" has to clear both.
TEST(SearchFilters, EachValueWritesItsWholeCategoryIntoTheQuery)
{
    auto drive = makeDrive();
    using Type = TypeSearchFilter::Value;
    struct Case {
        SearchFilterPtr filter;
        // An empty value here means the field must be unset after apply(), not that it is left
        // unchecked.
        std::optional<std::string> type, category, username;
        bool createdAfter;
    };
    const Case cases[] = {
        {TypeSearchFilter::make(Type::any), {}, {}, {}, false},
        {TypeSearchFilter::make(Type::files), "FILE", {}, {}, false},
        {TypeSearchFilter::make(Type::folders), "FOLDER", {}, {}, false},
        {TypeSearchFilter::make(Type::spreadsheet), {}, "SPREADSHEET", {}, false},
        {UpdatedBySearchFilter::make(UpdatedBySearchFilter::Value::me), {}, {}, "ann", false},
        {UploadedDateSearchFilter::make(UploadedDateSearchFilter::Value::week), {}, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter->title());
        SearchQuery query{"abc", drive};
        query.category = "PDF";  // what an earlier value of the same category wrote
        query.type = "FILE";
        // Filters of the other categories do not touch these two fields, so the leftovers are
        // removed first; otherwise the expected empty values could not match.
        if (c.filter->category() != SearchFilterCategory::type) {
            query.category.reset();
            query.type.reset();
        }
        c.filter->apply(query);
        EXPECT_EQ(query.type, c.type);
        EXPECT_EQ(query.category, c.category);
        EXPECT_EQ(query.username, c.username);
        // Only presence is compared, because apply() without a time argument counts back from the
        // current clock. The amounts are checked in the next test with a fixed time.
        EXPECT_EQ(query.createdAfter.has_value(), c.createdAfter);
    }
}

// The time is passed in, so the results do not depend on when the test runs.
TEST(SearchFilters, DatesCountBackInTheCalendarAndMonthOptionsDiffer)
{
    auto now = std::chrono::system_clock::from_time_t(1'750'000'000);
    SearchQuery query;
    UploadedDateSearchFilter::make(UploadedDateSearchFilter::Value::day)->apply(query, now);
    // One calendar day back is 86,400 s except where a daylight saving change makes the day 23 or
    // 25 hours long, hence the tolerance of one hour. With this start the value lies around
    // 1,749,913,600.
    EXPECT_NEAR(*query.createdAfter, 1'750'000'000.0 - 86'400, 3'600);
    UploadedDateSearchFilter::make(UploadedDateSearchFilter::Value::week)->apply(query, now);
    EXPECT_NEAR(*query.createdAfter, 1'750'000'000.0 - 7 * 86'400, 3'600);
    // The same query is reused on purpose: it still holds the week's date, so this shows that
    // "any" clears an earlier date and does not merely leave the field alone.
    UploadedDateSearchFilter::make(UploadedDateSearchFilter::Value::any)->apply(query, now);
    EXPECT_FALSE(query.createdAfter);

    std::set<std::string> titles;
    auto groups = availableSearchFilters(SearchFilterCategory::uploadDate);
    for (const auto& filter : groups.at(0))
        titles.insert(filter->title());
    // The set merges equal titles, so two month options that read the same would bring the count
    // below seven.
    EXPECT_EQ(titles.size(), 7u) << "every uploaded option reads differently";
    EXPECT_EQ(UploadedDateSearchFilter::make(UploadedDateSearchFilter::Value::months, 6)->title(), "Last 6 months");
    // The count is passed in but does not show up in the English text.
    EXPECT_EQ(SearchStrings::showFilters(3), "Filters");
}

// The three filters depend on one another: the chosen type decides whether the other two
// categories may be used at all.
TEST(SearchFilters, FoldersDisablesTheOtherTwoCategoriesAndResetsThem)
{
    SearchFilters filters = defaultSearchFilters();
    filters[SearchFilterCategory::uploadDate] = UploadedDateSearchFilter::make(UploadedDateSearchFilter::Value::week);
    filters[SearchFilterCategory::updatedBy] = UpdatedBySearchFilter::make(UpdatedBySearchFilter::Value::me);
    // Only filters that differ from their default count, so the untouched type filter adds nothing
    // to the two set above.
    EXPECT_EQ(activeSearchFilterCount(filters), 2);
    filters[SearchFilterCategory::type] = TypeSearchFilter::make(TypeSearchFilter::Value::folders);
    // The map still holds "week" and "me" at this point. The status is worked out from the type
    // filter and does not need the other values to be reset first.
    for (auto category : {SearchFilterCategory::uploadDate, SearchFilterCategory::updatedBy})
        EXPECT_EQ(searchFilterStatus(filters, category).disallowReason, "Not applicable for folders");
    EXPECT_TRUE(searchFilterStatus(filters, SearchFilterCategory::type).isAllowed());
    // Resolving puts the disallowed categories back to their defaults, so of the three filters set
    // only the folder type is left and the count is 1.
    auto resolved = resolvedSearchFilters(filters);
    EXPECT_EQ(activeSearchFilterCount(resolved), 1);
    // The filters are held by pointer, so isEqual() is needed to compare their values; filters of
    // different classes are unequal whatever they hold.
    EXPECT_TRUE(resolved[SearchFilterCategory::uploadDate]->isEqual(*defaultSearchFilter(SearchFilterCategory::uploadDate)));
    EXPECT_FALSE(TypeSearchFilter(TypeSearchFilter::Value::pdf).isEqual(*UpdatedBySearchFilter::make(UpdatedBySearchFilter::Value::anyone)));
    EXPECT_FALSE(searchFilterCategoryFromRawValue(3));
}

// Two kinds of bad input are kept apart. Some row fields with an unexpected form are dropped and
// the page survives, while a missing or mistyped required field makes the whole page fail to
// decode. A null lastResultsCount counts as absent, but a text there is refused.
TEST(SearchResultsContainer, DecodesLenientFieldsAndRefusesMissingRequiredOnes)
{
    struct Case {
        const char* body;
        bool decodes;
    };
    const Case cases[] = {
        {R"({"results": [], "realOffset": 0, "hasMore": false})", true},
        {R"({"results": [{"path": "/a", "lastModifiedTimestamp": 5, "type": "FOLDER", "owner": {"firstName": "A"}, "entryId": 3}], "realOffset": 1, "hasMore": false, "lastResultsCount": null})", true},
        {R"({"results": [{"path": "/a"}], "realOffset": 1, "hasMore": false})", false},
        {R"({"results": [], "realOffset": "1", "hasMore": false})", false},
        {R"({"results": [], "realOffset": 0, "hasMore": false, "lastResultsCount": "5"})", false},
        {R"({})", false},
        {"not json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto page = SearchResultsContainer::decode(std::string(c.body));
        EXPECT_EQ(page.has_value(), c.decodes);
        // Only the second case gets here. Its type is in capitals, its owner has no last name and
        // its entryId is a number, so the row falls back to a file without owner or id.
        if (page && !page->results.empty()) {
            EXPECT_EQ(page->results[0].kind, SearchResult::Kind::file) << "only exact \"folder\" is a folder";
            EXPECT_FALSE(page->results[0].owner);
            EXPECT_FALSE(page->results[0].entryId);
        }
    }
}

// Twenty rows plus a page of three make 23, and the first new row lands at index 20. The offset is
// taken over from the page, and lastResultsCount comes from the number of rows the page holds,
// since the page never sets that field itself.
TEST(SearchResultsContainer, AppendKeepsOrderAndCountsThePage)
{
    SearchResultsContainer all;
    for (int i = 0; i < 20; ++i)
        all.results.push_back({"/r" + std::to_string(i)});
    SearchResultsContainer page;
    page.results = {{"/x"}, {"/y"}, {"/z"}};
    page.realOffset = 40;
    all.append(page);
    EXPECT_EQ(all.results.size(), 23u);
    EXPECT_EQ(all.results[20].path, "/x");
    EXPECT_EQ(all.realOffset, 40);
    EXPECT_FALSE(all.hasMore);
    EXPECT_EQ(all.lastResultsCount, 3);
    // An empty page adds no rows but still resets lastResultsCount, which describes the latest
    // page and not the total.
    all.append({});
    EXPECT_EQ(all.lastResultsCount, 0);
    EXPECT_EQ(all.results.size(), 23u);
}

TEST(SearchResultEntry, MatchesTheNameOnlyAndIsOneUnderCaseFolding)
{
    auto drive = makeDrive();
    SearchResultEntry entry({"/Shared/Team/MyReport.docx"}, drive, "REP");
    // In "MyReport.docx" the text "rep" begins after two letters and is three long, whatever its
    // case.
    EXPECT_EQ(entry.match(), (SearchMatchRange{2, 3}));
    EXPECT_FALSE(SearchResultEntry({"/Shared/Report/notes.txt"}, drive, "rep").match().found());
    // Case folding turns ß into ss, so the seven letters of STRASSE cover the six characters of
    // Straße. Seven is also the length of Straße in UTF-8 bytes.
    EXPECT_EQ(SearchResultEntry::matchOf("Straße.txt", "STRASSE"), (SearchMatchRange{0, 7}));

    // Both the case of the path and the search text differ here. Neither is part of an entry's
    // identity, and equal entries must give equal hashes or hashed containers would keep both.
    SearchResultEntry same({"/shared/team/myreport.DOCX"}, drive, "x");
    EXPECT_EQ(entry, same);
    EXPECT_EQ(entry.hash(), same.hash());
    EXPECT_NE(entry, SearchResultEntry({"/Shared/Team/MyReport.docx"}, makeDrive("drive-2"), "REP"));

    auto json = entry.encode();
    ASSERT_TRUE(json);
    EXPECT_EQ(json->size(), 3u);
    auto decoded = SearchResultEntry::decode(*json);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, entry);
    // This needs its own check: equality ignores the search text, so the line above would pass
    // even if the match were lost on the way through JSON.
    EXPECT_EQ(decoded->match(), entry.match());
}

// Locations compare the path without case but the drive by object: the second makeDrive() has the
// same uuid and is still a different location.
TEST(SearchLocation, PathsEqualWithoutCaseOnTheSameDriveObject)
{
    auto drive = makeDrive();
    EXPECT_EQ(SearchLocation(drive, "/Shared"), SearchLocation(drive, "/shared"));
    EXPECT_NE(SearchLocation(drive, "/Shared"), SearchLocation(makeDrive(), "/Shared"));
    EXPECT_TRUE(SearchLocation(drive, "/SHARED").isDriveStart());
    SearchQuery one{"Abc", drive};
    SearchQuery two{"abc", drive};
    // The text of a query, unlike a path, is compared with case. Once the texts agree, the date
    // set on one side alone must be enough to keep the two queries apart.
    EXPECT_FALSE(one == two);
    two.text = "Abc";
    two.createdAfter = 1;
    EXPECT_FALSE(one == two);
}

// The texts are compared exactly, including the typographic apostrophe and the unusual "there!."
// punctuation, so tidying up a string breaks this test.
TEST(SearchStrings, EnglishEntriesAreByteForByte)
{
    EXPECT_EQ(SearchStrings::genericError(), "This search can\u2019t be performed now. Please try again later");
    EXPECT_EQ(SearchStrings::longResponseTime(), "Hang in there!. We are still working to get your search results.");
    EXPECT_EQ(SearchStrings::placeholder(), "Search for files and folders...");
    EXPECT_EQ(SearchStrings::tooFewCharacters(), "Please enter at least 3 characters");
    EXPECT_EQ(*SearchError::codeOf(SearchError::make(SearchError::Code::alreadyInProgress)), SearchError::Code::alreadyInProgress);
}
