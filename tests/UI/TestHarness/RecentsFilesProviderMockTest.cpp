// The test harness's recents list over scenario documents decoded as the application decodes them: the
// scenario's entries in their order, the loads that fail while the scenario's drives are missing or
// unmounted, and the sample data of the default.
#include <gtest/gtest.h>

#include "Common/Models/Drive.h"
#include "Components/Recents/RecentsOperationErrorCode.h"
#include "Components/UIKit/TestHarness/RecentsFilesProviderMock.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

namespace {

// What one load delivered. Both parts are kept because a failed load still hands over a section,
// an empty one, beside its error.
struct Loaded {
    Provider<RecentsEntry>::Sections sections;
    std::optional<Error> error;
};

// Builds a mock over the two sub-scenarios and runs one load to its answer. If no answer comes,
// the check at the end fails and the result has no sections, which is why callers assert the
// section count before they call front() on it.
Loaded load(const nlohmann::json& recents, const nlohmann::json& drives)
{
    RecentsFilesProviderMock mock(scenarioWith({{"recentsScenario", recents}, {"drivesScenario", drives}}));
    Loaded loaded;
    bool answered = false;
    // The callback writes to this function's locals by reference, so the answer has to arrive
    // before load returns; a later one would write to variables that no longer exist.
    mock.load(ResultsPage{}, [&](Provider<RecentsEntry>::Sections sections, std::optional<Error> error) {
        loaded = {std::move(sections), std::move(error)};
        answered = true;
    });
    EXPECT_TRUE(answered) << "answers before it returns";
    return loaded;
}

// The UUID and the mount point follow from the name: "Work" gives "Work-id" and "/tmp/Work", so
// two drives of one test differ as long as their names do.
nlohmann::json drive(const std::string& name, bool mounted)
{
    return {{"driveName", name},   {"driveUUID", name + "-id"}, {"mountPoint", "/tmp/" + name},
            {"offlinePath", ""},   {"deviceID", "device"},      {"mountStatus", mounted},
            {"cloudStartPath", ""}, {"username", "ann"},         {"domainURLString", "a.example.com"},
            {"actualDomainURLString", "https://a.example.com"}};
}

nlohmann::json entry(const std::string& path, const nlohmann::json& onDrive)
{
    return {{"path", path}, {"modifiedAt", 1797603000}, {"drive", onDrive}, {"source", {{"base", "cloud"}}}};
}

}  // namespace

TEST(RecentsFilesProviderMock, WithoutEntriesListsTheSampleFilesOfEveryKind)
{
    // Neither document has an "entries" key: one is empty, the other only lifts the drive
    // requirement. Both must fall back to the sample list although the scenario has no drives.
    for (const auto& recents : {nlohmann::json::object(), nlohmann::json{{"requireDrives", false}}}) {
        auto loaded = load(recents, nlohmann::json::object());
        ASSERT_FALSE(loaded.error);
        ASSERT_EQ(loaded.sections.size(), 1u);
        const auto& entries = loaded.sections.front();
        ASSERT_EQ(entries.size(), 52u);
        EXPECT_EQ(entries.front().path(), "/mock/file.pdf");
        EXPECT_EQ(entries.back().path(), "/mock/file.rampampampam");
        for (const auto& sample : entries) {
            EXPECT_EQ(sample.drive()->driveName, "Drive 1");
            EXPECT_FALSE(sample.drive()->mountStatus);
            EXPECT_FALSE(sample.isTransfering()) << sample.path();
        }
    }
    // Built once: the same drive (and times) for the whole run.
    EXPECT_EQ(RecentsFilesProviderMock::sampleEntries().front().drive(), RecentsFilesProviderMock::sampleEntries().back().drive());
}

TEST(RecentsFilesProviderMock, RequiredDrivesDecideWhetherTheEntriesShow)
{
    const auto mounted = drive("Work", true);
    const nlohmann::json entries = nlohmann::json::array({entry("/b.txt", mounted), entry("/a.txt", mounted)});
    struct Case {
        const char* name;
        bool requireDrives;
        nlohmann::json drives;
        std::optional<int> code;  // none: the entries show
    } cases[] = {
        {"no drives", true, nlohmann::json::array(), -2},
        {"no drives key", true, nullptr, -2},
        {"none mounted", true, nlohmann::json::array({drive("A", false), drive("B", false)}), -3},
        {"one mounted", true, nlohmann::json::array({drive("A", false), mounted}), std::nullopt},
        {"not required", false, nlohmann::json::array(), std::nullopt},
    };
    for (const auto& c : cases) {
        // A null in the table stands for a missing key, so that case runs with an empty drives
        // document, not with an empty array. Both must end in -2.
        nlohmann::json drivesScenario = nlohmann::json::object();
        if (!c.drives.is_null())
            drivesScenario["drives"] = c.drives;
        auto loaded = load({{"entries", entries}, {"requireDrives", c.requireDrives}}, drivesScenario);
        ASSERT_EQ(loaded.sections.size(), 1u) << c.name;
        // The two entries are held back, not listed beside the error: -2 when there are no drives,
        // -3 when there are drives but none is mounted. One mounted drive among them is enough to
        // show the entries.
        if (c.code) {
            ASSERT_TRUE(loaded.error) << c.name;
            EXPECT_EQ(loaded.error->domain, "com.ui.tests") << c.name;
            EXPECT_EQ(loaded.error->code, *c.code) << c.name;
            EXPECT_TRUE(loaded.sections.front().empty()) << c.name;
            continue;
        }
        EXPECT_FALSE(loaded.error) << c.name;
        ASSERT_EQ(loaded.sections.front().size(), 2u) << c.name;
        // In the scenario's order, not sorted by path or date.
        EXPECT_EQ(loaded.sections.front()[0].path(), "/b.txt") << c.name;
    }
    // An empty list is not a missing one: here the section stays empty, while the same settings
    // without the "entries" key give the 52 sample files.
    auto none = load({{"entries", nlohmann::json::array()}, {"requireDrives", false}}, nlohmann::json::object());
    EXPECT_FALSE(none.error);
    ASSERT_EQ(none.sections.size(), 1u);
    EXPECT_TRUE(none.sections.front().empty());
}

TEST(RecentsFilesProviderMock, AnErrorOfTheScenarioIsTheRecentsProvidersOwn)
{
    for (int code : {-1, -2, -3}) {
        // Without the error this document would list the sample data, so the error has to be
        // looked at first. Its domain also differs from the "com.ui.tests" of the drive checks
        // above, even where the code is the same.
        auto loaded = load({{"error", code}}, nlohmann::json::object());
        ASSERT_TRUE(loaded.error) << code;
        EXPECT_EQ(loaded.error->domain, kRecentsErrorDomain) << code;
        EXPECT_EQ(static_cast<int>(*recentsOperationErrorCode(*loaded.error)), code);
    }
    // Read at each load: the mock of the default scenario lists the sample data.
    RecentsFilesProviderMock mock(nullptr);
    std::size_t listed = 0;
    mock.load(ResultsPage{}, [&](Provider<RecentsEntry>::Sections sections, std::optional<Error>) { listed = sections.front().size(); });
    EXPECT_EQ(listed, 52u);
}
