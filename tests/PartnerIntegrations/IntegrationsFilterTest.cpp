/*
 * Runs the filter from end to end: a configuration and file items are encoded for JavaScript, a
 * script picks the integrations, and its answer is decoded into collections. One test uses the
 * script that ships with the library; the others load small fixture scripts or an empty folder to
 * control what comes back. Errors take separate paths: script exceptions are printed to standard
 * output, answers of the wrong shape go to the logger, and failures in encoding, decoding or
 * loading are returned to the caller. A filter keeps its script context between queries, so the
 * tests that count calls depend on the order of their queries.
 */
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordingLogBackend.h"

#include "PartnerIntegrations/IntegrationIdentity.h"
#include "PartnerIntegrations/IntegrationsFilter.h"
#include "PartnerIntegrations/JavaScriptErrors.h"
#include "PartnerIntegrations/JavaScriptWrapper.h"

using namespace partnerkit;

namespace {

// The id is derived from the path, so "/a" gets "id-/a" and items with different paths have
// different ids. A null lock means the item carries no lock information.
std::shared_ptr<const FileSystemItem> item(std::string path, std::int64_t size,
                                           FileSystemItemType type = FileSystemItemType::file,
                                           FileSystemItemPermission permission = FileSystemItemPermission::editor,
                                           std::shared_ptr<const FileSystemItemLock> lock = nullptr)
{
    return std::make_shared<FileSystemItem>("id-" + path, path, size, type, permission, std::move(lock));
}

// A failed creation is recorded as a test failure and returns null, so callers must assert the
// pointer before they use it. The wrapper is given to the filter, which gets a script context of
// its own; nothing carries over from one filter to the next.
std::unique_ptr<IntegrationsFilter> filterWithFixture(const std::string& fixture, nlohmann::json definitions = nlohmann::json::object(),
                                                      std::shared_ptr<Logger> logger = nullptr)
{
    auto configuration = std::make_shared<IntegrationsFilterConfiguration>("acme.example.com", std::move(definitions));
    auto bundle = std::make_shared<ResourceBundle>(std::string(PARTNERKIT_FIXTURES) + "/" + fixture);
    auto filter = IntegrationsFilter::create(configuration, std::make_unique<JavaScriptWrapper>(bundle), std::move(logger));
    EXPECT_TRUE(filter.has_value()) << (filter ? "" : filter.error().message);
    return filter ? std::move(*filter) : nullptr;
}

bool allEmpty(const IntegrationsCollection& collection)
{
    return collection.contextMenu.empty() && collection.newMenu.empty() && collection.moreMenu.empty() &&
           collection.preview.empty();
}

// Stands for an item that cannot be turned into JSON, so that a query fails while its arguments
// are prepared, before the script runs.
class FailingEncodable : public FileSystemItem {
public:
    FailingEncodable() : FileSystemItem("x", "/x", 1, FileSystemItemType::file, FileSystemItemPermission::owner, nullptr) {}
    Expected<nlohmann::json> javaScriptRepresentation() const override
    {
        return makeUnexpected(Error::make("com.orvane.test", 7, "cannot encode"));
    }
};

// The entries differ in the conditions the test below needs: wordEdit depends on extension,
// permission and size, folderShare accepts several folders at once, and the preview entry accepts
// several items but not folders. The last key belongs to no menu and must do no harm.
const nlohmann::json kDefinitions = {
    {"context_menu",
     {{{"appId", "mswopi"}, {"id", "wordEdit"}, {"text", "Edit in Word Online"}, {"extensions", {"docx", "doc"}},
       {"permissions", {"owner", "full", "editor"}}, {"collaboration", true}, {"limitations", {{"sizeKB", 100}}}},
      {{"appId", "gdocs"}, {"id", "folderShare"}, {"text", "Share folder"}, {"folders", true}, {"multiSelect", true}}}},
    {"link_preview", {{{"appId", "preview"}, {"id", "pv"}, {"text", "Preview"}, {"extensions", {"docx"}}, {"multiSelect", true}}}},
    {"unknown_key_the_library_never_reads", {{"kept", true}}},
};

}  // namespace

TEST(IntegrationsFilter, ShippedScriptChoosesActionsByExtensionPermissionAndSize)
{
    auto configuration = std::make_shared<IntegrationsFilterConfiguration>("acme.example.com", kDefinitions);
    auto created = IntegrationsFilter::create(configuration);
    ASSERT_TRUE(created.has_value()) << created.error().message;
    auto& filter = **created;

    // 50 * 1024 bytes are 50 KB, below the limit of 100, so no limitation is reported. The
    // upper-case extension still matches "docx", and folderShare is left out because the item is a
    // file.
    auto small = filter.integrationsForItem(item("/Shared/Report.DOCX", 50 * 1024));
    ASSERT_TRUE(small.has_value());
    ASSERT_EQ(small->contextMenu.size(), 1u);
    EXPECT_EQ(small->contextMenu[0].entryActionId(), "wordEdit");
    EXPECT_EQ(small->contextMenu[0].limitationsHit(), std::nullopt);
    EXPECT_EQ(small->preview.size(), 1u);

    // 200 KB exceed the limit of 100, yet the action stays in the menu. It carries the limitation
    // it hit, so a caller can show the action together with the reason it cannot be used.
    auto large = filter.integrationsForItem(item("/Shared/Report.docx", 200 * 1024));
    ASSERT_TRUE(large.has_value());
    ASSERT_EQ(large->contextMenu.size(), 1u);
    EXPECT_EQ(fileSizeLimit(large->contextMenu[0]), 100);

    // One byte rules out the size as the cause: the viewer permission is not among owner, full and
    // editor, so the edit action is dropped.
    auto viewer = filter.integrationsForItem(item("/Shared/Report.docx", 1, FileSystemItemType::file,
                                                  FileSystemItemPermission::viewer));
    ASSERT_TRUE(viewer.has_value());
    EXPECT_TRUE(viewer->contextMenu.empty());

    // With two folders selected only folderShare fits, as it has both folders and multiSelect set.
    // The preview entry allows several items but not folders.
    auto folders = filter.integrationsForSelection(
        {item("/A", 0, FileSystemItemType::folder), item("/B", 0, FileSystemItemType::folder)});
    ASSERT_TRUE(folders.has_value());
    ASSERT_EQ(folders->contextMenu.size(), 1u);
    EXPECT_EQ(folders->contextMenu[0].appId(), "gdocs");
    EXPECT_TRUE(folders->preview.empty());

    // Without an item nothing is filtered: both context menu entries and the preview come back,
    // read from "context_menu" and "link_preview". A menu without a key gives an empty list.
    auto defined = filter.integrations();
    ASSERT_TRUE(defined.has_value());
    EXPECT_EQ(defined->contextMenu.size(), 2u);
    EXPECT_EQ(defined->preview.size(), 1u);
    EXPECT_TRUE(defined->newMenu.empty());
}

TEST(IntegrationsFilter, ScriptReceivesConfigurationAndItemsInTheirDocumentedShapes)
{
    nlohmann::json definitions{{"custom", {{"anything", 1}}}};
    // The echo script returns the arguments it received as JSON in the text of an integration,
    // which lets the test inspect the script's side of the call.
    auto filter = filterWithFixture("echo", definitions);
    ASSERT_TRUE(filter);
    auto collaboration = std::make_shared<FileSystemItemCollaboration>("integration-1", "mswopi");
    // The size lies above 4,294,967,295, so a conversion to 32 bits on the way would change it. It
    // reaches the script as decimal text, not as a number.
    auto answer = filter->integrationsForItem(item("/big.bin", 5'000'000'000LL, FileSystemItemType::file,
                                                   FileSystemItemPermission::viewer,
                                                   std::make_shared<FileSystemItemLock>(true, collaboration)));
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->contextMenu.size(), 1u);
    auto seen = nlohmann::json::parse(answer->contextMenu[0].text());
    EXPECT_EQ(seen["configuration"], (nlohmann::json{{"domain", "acme.example.com"}, {"definitions", definitions}}));
    EXPECT_EQ(seen["item"]["size"], "5000000000");
    EXPECT_EQ(seen["item"]["permission"], "viewer");
    EXPECT_EQ(seen["item"]["lock"], (nlohmann::json{{"isLocked", true},
                                                    {"collaboration", {{"integrationId", "integration-1"}, {"appId", "mswopi"}}}}));
    // The functions are called with the global object as `this`; a script that relies on that
    // would break under another receiver.
    EXPECT_EQ(seen["receiverIsGlobal"], true);

    auto zero = filter->integrationsForItem(item("/empty", 0, FileSystemItemType::folder));
    ASSERT_TRUE(zero.has_value());
    auto zeroSeen = nlohmann::json::parse(zero->contextMenu[0].text());
    EXPECT_EQ(zeroSeen["item"]["size"], "0");
    EXPECT_EQ(zeroSeen["item"]["type"], "folder");
    // An item without a lock still sends a lock object that says false, so a script can read
    // isLocked without checking for null first.
    EXPECT_EQ(zeroSeen["item"]["lock"], (nlohmann::json{{"isLocked", false}}));
    EXPECT_EQ(zeroSeen["calls"], 2);  // the script's globals live as long as the filter

    // An empty selection is not answered early: the script is called and receives an empty array.
    // The fixture answers selections in moreMenu, which also shows which of its two functions ran.
    auto none = filter->integrationsForSelection({});
    ASSERT_TRUE(none.has_value());
    ASSERT_EQ(none->moreMenu.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(none->moreMenu[0].text())["items"], nlohmann::json::array());
    EXPECT_TRUE(none->contextMenu.empty());
}

TEST(IntegrationsFilter, BrokenScriptsGiveEmptyAnswersAndReportOnce)
{
    struct Case {
        const char* fixture;
        bool expectException;  // reported by the exception hook on standard output
        size_t expectedLogRecords;  // answers of the wrong shape, one per query
    };
    // Exceptions and wrong shapes are reported in different places. The throwing and
    // missing-functions scripts print an exception and leave the log empty, while wrong-types logs
    // one record for each of the two queries.
    for (const Case& c : {Case{"throwing", true, 0}, Case{"missing-functions", true, 0}, Case{"wrong-types", false, 2}}) {
        SCOPED_TRACE(c.fixture);
        auto backend = std::make_shared<RecordingLogBackend>();
        auto logger = std::make_shared<Logger>(Logger::Backends{backend}, DispatchQueue::createSerial("com.orvane.test.partnerkit"));
        // Capturing starts before the filter is created, because creation loads the script and may
        // already print an exception.
        testing::internal::CaptureStdout();
        auto filter = filterWithFixture(c.fixture, nlohmann::json::object(), logger);
        ASSERT_TRUE(filter);
        auto one = filter->integrationsForItem(item("/a.docx", 1));
        auto many = filter->integrationsForSelection({item("/a.docx", 1), item("/b.docx", 2)});
        auto output = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(one.has_value());
        ASSERT_TRUE(many.has_value());
        // A broken script costs the user the menu entries, not the query: both calls succeed with
        // four empty lists.
        EXPECT_TRUE(allEmpty(*one));
        EXPECT_TRUE(allEmpty(*many));
        if (c.expectException) {
            EXPECT_NE(output.find("\"[JS RUNTIME EXCEPTION] "), std::string::npos) << output;
        }
        // The logger hands its records to a serial queue, so they must be flushed before the
        // backend is read; otherwise the count could come too early.
        logger->flush();
        EXPECT_EQ(backend->takeMessages().size(), c.expectedLogRecords);
    }
}

// The configuration accepts any JSON as definitions, and creating the filter with an array
// succeeds. The wrong kind shows only when integrations() reads them, and the exact comparison
// proves that it is logged once.
TEST(IntegrationsFilter, DefinitionsThatAreNotAnObjectDefineNothingWithOneLogRecord)
{
    auto backend = std::make_shared<RecordingLogBackend>();
    auto logger = std::make_shared<Logger>(Logger::Backends{backend}, DispatchQueue::createSerial("com.orvane.test.partnerkit"));
    auto filter = filterWithFixture("echo", nlohmann::json::array({1, 2}), logger);
    ASSERT_TRUE(filter);
    auto defined = filter->integrations();
    ASSERT_TRUE(defined.has_value());
    EXPECT_TRUE(defined->contextMenu.empty() && defined->preview.empty() && defined->moreMenu.empty() &&
                defined->newMenu.empty());
    logger->flush();
    EXPECT_EQ(backend->takeMessages(), std::vector<std::string>{"Integration definitions are not an object"});
}

TEST(IntegrationsFilter, QueryFailsWholeOnMissingKeyOrUnencodableArgument)
{
    auto filter = filterWithFixture("missing-text");
    ASSERT_TRUE(filter);
    // The script answers, but its integration has no text. The decoding error is passed on
    // unchanged with its own domain, and no shortened list is returned.
    auto answer = filter->integrationsForItem(item("/a.docx", 1));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().domain, "PartnerKit.JavaScriptDecodableError");
    EXPECT_EQ(answer.error().code, 0);
    EXPECT_EQ(answer.error().message, "Missing key: text for type: Integration");

    auto echo = filterWithFixture("echo");
    ASSERT_TRUE(echo);
    // The first item can be encoded and the second cannot, so the whole call fails. The wrapper
    // places the item's message, "cannot encode", inside its own and reports its own domain and
    // code, not code 7 of the cause.
    auto failed = echo->integrationsForSelection({item("/a", 1), std::make_shared<FailingEncodable>()});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().domain, "PartnerKit.JavaScriptWrapperError");
    EXPECT_EQ(failed.error().code, 2);
    EXPECT_EQ(failed.error().message, "Parsing arguments error: cannot encode.");
    auto next = echo->integrationsForItem(item("/a", 1));  // the filter stays usable; the script was not called
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(nlohmann::json::parse(next->contextMenu[0].text())["calls"], 1);
}

// A script that is missing altogether is the one script problem here that stops creation; a script
// that throws still gives a filter.
TEST(IntegrationsFilter, MissingScriptFailsConstruction)
{
    auto configuration = std::make_shared<IntegrationsFilterConfiguration>("d", nlohmann::json::object());
    auto bundle = std::make_shared<ResourceBundle>(std::string(PARTNERKIT_FIXTURES) + "/empty");
    auto filter = IntegrationsFilter::create(configuration, std::make_unique<JavaScriptWrapper>(bundle));
    ASSERT_FALSE(filter.has_value());
    EXPECT_EQ(filter.error().code, 0);
    EXPECT_EQ(filter.error().message, "No script at intergo-core.min.js was found in the provided bundle.");
    // Decoding definitions needs no script, so it still works on the same configuration after
    // creation failed.
    auto defined = IntegrationDefinitionsCollection::fromJavaScriptRepresentation(configuration->definitions());
    ASSERT_TRUE(defined.has_value());
    EXPECT_TRUE(defined->contextMenu.empty() && defined->preview.empty() && defined->moreMenu.empty() &&
                defined->newMenu.empty());
}

TEST(JavaScriptWrapper, UndefinedGlobalIsAValueAndCallingItIsReportedNotFatal)
{
    JavaScriptWrapper wrapper(std::make_shared<ResourceBundle>(std::string(PARTNERKIT_FIXTURES) + "/empty"));
    // Looking up an unknown global gives a real object that holds undefined, not a null pointer,
    // so callers test isUndefined() and not the pointer.
    auto missing = wrapper.javaScriptValue("neverDefined");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isUndefined());
    EXPECT_FALSE(missing->boolValue());
    testing::internal::CaptureStdout();
    // Calling undefined raises a TypeError in the script engine. It is printed, and execute still
    // returns a value, one that does not convert to a dictionary.
    auto result = missing->execute({});
    auto output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(*result);
    EXPECT_FALSE((*result)->dictionaryValue().has_value());
    EXPECT_NE(output.find("[JS RUNTIME EXCEPTION] TypeError"), std::string::npos) << output;

    wrapper.evaluateScript("function nest(a) { return { depth: Array.isArray(a[0]) ? 2 : 1, count: arguments.length }; }");
    auto nest = wrapper.javaScriptValue("nest");
    // The single argument is [[1, "two"]], so a[0] is itself an array and depth is 2. Had the
    // outer array been spread or flattened into the call, a[0] would be 1 and depth would be 1.
    auto nested = nest->execute({JavaScriptArgument::array(
        {JavaScriptArgument::array({JavaScriptArgument::integer(1), JavaScriptArgument::string("two")})})});
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ((*nested)->dictionaryValue(), (nlohmann::json{{"depth", 2}, {"count", 1}}));
}

TEST(IntegrationsFilter, NamesThatAreNotUTF8ReachTheScriptReplacedAndNeverEndTheProcess)
{
    auto filter = filterWithFixture("echo");
    ASSERT_TRUE(filter);
    // The first two paths hold bytes that are not valid UTF-8, as file systems may allow; the
    // third is valid and shows that accented names also pass. By default the JSON library throws
    // when it writes invalid UTF-8, so the bytes must be replaced before that point.
    for (const std::string& path : std::vector<std::string>{"/Docs/r\xe9sum\xe9.docx", "/bad\xff\xfe/x\x80y.txt",
                                                          "/ok/\xC3\xA9t\xC3\xA9.txt"}) {
        SCOPED_TRACE(path);
        auto answer = filter->integrationsForItem(item(path, 10));
        ASSERT_TRUE(answer.has_value()) << answer.error().message;
        ASSERT_EQ(answer->contextMenu.size(), 1u);
        // Parsing without exceptions turns malformed text into a discarded value, so the next
        // assertion fails with the path in its trace and the loop does not end in a throw.
        auto seen = nlohmann::json::parse(answer->contextMenu[0].text(), nullptr, false);
        ASSERT_TRUE(seen.is_object());
        auto seenPath = seen["item"]["path"].get<std::string>();
        // The raw byte must be gone while the leading slash stays: only the invalid bytes are
        // replaced, and the path is not dropped.
        EXPECT_EQ(seenPath.find('\xe9'), std::string::npos);
        EXPECT_EQ(seenPath.rfind("/", 0), 0u);
    }
    // One such name in a selection must not fail the query for the other items.
    auto selection = filter->integrationsForSelection({item("/a\xe9", 1), item("/b", 2)});
    EXPECT_TRUE(selection.has_value());
}
