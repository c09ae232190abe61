// Names, JSON forms and mappings of the engine's values, commands and events.
#include <gtest/gtest.h>

#include "Upload/HttpStatusCode.h"
#include "Upload/UploadAggregates.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadEvents.h"
#include "Upload/UploadPaths.h"
#include "Upload/UploadRecords.h"
#include "Upload/UploadWorkers.h"

namespace upload {
namespace {

// Checks the upload engine's plain values and helpers: JSON forms, status code classes, skip
// reasons, path handling and the task holder that aborts go through. Most tests walk a table of
// cases and print the failing one. The helper here encodes a value and decodes it as the same
// type, so a comparison covers both directions at once. It cannot notice a key misspelled alike in
// both, which is why some tests also pin literal JSON. The tests share no state and may run in any
// order.
template <class T>
T roundTrip(const T& value)
{
    return nlohmann::json(value).get<T>();
}

TEST(UploadValues, FailureReasonsRoundTripThroughJson)
{
    // Counts up to unknownIssue, so a reason is covered only while the enumerators run without
    // gaps from 0 and unknownIssue stays last.
    for (int index = 0; index <= static_cast<int>(UploadFailureReason::unknownIssue); ++index) {
        auto reason = static_cast<UploadFailureReason>(index);
        EXPECT_EQ(roundTrip(reason), reason) << toString(reason);
    }
    // The cases differ in what they carry: a code with text, a code whose text is absent, a nested
    // reason, or nothing.
    ChunkedUploadFailureReason chunked[] = {
        ChunkedUploadFailureReason::unableToCreateChunk({5, "disk"}), ChunkedUploadFailureReason::unableToReadFile({2, std::nullopt}),
        ChunkedUploadFailureReason::unableToUploadChunk(UploadFailureReason::noConnection), ChunkedUploadFailureReason::invalidChecksum(),
        ChunkedUploadFailureReason::unableToStartSession()};
    for (const auto& reason : chunked)
        EXPECT_EQ(roundTrip(reason), reason) << nlohmann::json(reason).dump();
    // A reason without a payload is an object holding just its base; an extra key, even a null
    // one, would fail here.
    EXPECT_EQ(nlohmann::json(ChunkedUploadFailureReason::unableToStartSession()), nlohmann::json({{"base", "unableToStartSession"}}));
    UploadPreparationFailureReason preparation{UploadPreparationFailureReason::Case::unableToCopyFile, {13, "denied"}};
    EXPECT_EQ(roundTrip(preparation), preparation);
    // Only the text differs, so equality has to include it. Otherwise the round trip above would
    // pass even if the text were lost.
    EXPECT_NE(preparation, (UploadPreparationFailureReason{UploadPreparationFailureReason::Case::unableToCopyFile, {13, "other"}}));
}

TEST(UploadValues, DecodingRejectsUnknownOrIncompleteForms)
{
    // The rows cover an unknown base, a base without the payload it needs, a base in the wrong
    // letter case, and objects short of a required key.
    const char* invalid[][2] = {
        {"UploadFailureReason", R"({"base":"bogus"})"},
        {"ChunkedUploadFailureReason", R"({"base":"unableToUploadChunk"})"},
        {"UploadFileStatus", R"({"base":"moved","from":"/a"})"},
        {"UploadFileStatus", R"({"base":"Moved"})"},
        {"UploadChunk", R"({"path":"p","number":1,"checksum":"c"})"},
        {"UploadInvalidatedEvent", R"({"entityId":"e","cloudPath":"/a","attributes":{"modifiedDate":1,"fileSize":0,"fileType":"t"}})"},
    };
    for (const auto& [type, text] : invalid) {
        // Parsed outside the throw check, so a typing mistake in a row's JSON fails the test
        // instead of passing as a rejection.
        auto json = nlohmann::json::parse(text);
        std::string name = type;
        // The last branch takes every name not matched before it. A row of a new type needs its
        // own branch, or it is decoded as the event and may throw for the wrong reason.
        EXPECT_ANY_THROW({
            if (name == "UploadFailureReason") (void)json.get<UploadFailureReason>();
            else if (name == "ChunkedUploadFailureReason") (void)json.get<ChunkedUploadFailureReason>();
            else if (name == "UploadFileStatus") (void)json.get<UploadFileStatus>();
            else if (name == "UploadChunk") (void)json.get<UploadChunk>();
            else (void)json.get<UploadInvalidatedEvent>();
        }) << type << " " << text;
    }
    // A key the case has no use for is ignored, not rejected.
    EXPECT_EQ(nlohmann::json::parse(R"({"base":"removed","from":"x"})").get<UploadFileStatus>(), UploadFileStatus::removed());
}

TEST(UploadValues, HttpStatusCodeRanges)
{
    struct Case {
        int code;
        bool known;
        bool success;
        bool serverError;
    };
    // The range alone does not decide: 210 and 299 are not known codes and so are no success, and
    // 520 is no server error while 522 is. The code -1 is known but belongs to neither class.
    Case cases[] = {{-1, true, false, false}, {200, true, true, false}, {208, true, true, false}, {226, true, true, false},
                    {210, false, false, false}, {299, false, false, false}, {304, true, false, false}, {499, true, false, false},
                    {500, true, false, true}, {520, false, false, false}, {522, true, false, true}, {599, true, false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(httpStatusCode(c.code).has_value(), c.known) << c.code;
        EXPECT_EQ(isSuccessStatus(c.code), c.success) << c.code;
        EXPECT_EQ(isServerErrorStatus(c.code), c.serverError) << c.code;
    }
    // These numbers depend on the whole list of codes, so adding or moving one means updating
    // them.
    EXPECT_EQ(httpStatusCodeCount(), 77u);
    EXPECT_EQ(position(HttpStatusCode::ok), 4u);
    EXPECT_EQ(position(HttpStatusCode::internalServerError), 62u);
}

TEST(UploadValues, EventsEncodeByFieldNamesAndLeaveOutAbsentOptionals)
{
    UploadEnqueuedEvent enqueued;
    enqueued.id = "E1", enqueued.cloudPath = "/a.txt", enqueued.versionPath = "/v/a.txt";
    // The half second has to survive the JSON form, or the attributes compared below would differ.
    enqueued.attributes = FileAttributes{dateFromSecondsSince1970(100.5), 7, kFileTypeRegular};
    auto json = nlohmann::json(enqueued);
    // Absent optionals leave no key at all, and decoding takes the missing key as empty.
    EXPECT_FALSE(json.contains("groupId"));
    EXPECT_FALSE(json.contains("entryId"));
    EXPECT_EQ(json["entityId"], "E1");
    auto decoded = json.get<UploadEnqueuedEvent>();
    EXPECT_EQ(decoded.attributes, enqueued.attributes);
    EXPECT_FALSE(decoded.entryId);

    UploadCancelledEvent cancelled;
    cancelled.id = "/docs/report.docx", cancelled.cloudPath = "/Docs/Report.docx", cancelled.options = CancelUploadOptions::all();
    EXPECT_EQ(nlohmann::json(cancelled)["options"], 3);

    EXPECT_EQ(std::string(UploadSuceededEvent::kind), "UploadSuceededEvent");
    EXPECT_EQ(std::string(ReportRegularUploadSuceededCommand::kind), "ReportRegularUploadSuceededCommand");

    UploadChunk chunk{"/v/a_1", 1, std::nullopt, false, "abc"};
    // Of the five members the empty optional is left out, while false is still written, which
    // leaves four keys.
    EXPECT_EQ(nlohmann::json(chunk).size(), 4u);
    EXPECT_EQ(roundTrip(chunk), chunk);

    UploadFinishedEvent finished;
    finished.id = "E", finished.result = UploadResult::succeeded({"g", "e", std::nullopt}), finished.fileStatus = UploadFileStatus::moved("/a", "/b");
    auto back = nlohmann::json(finished).get<UploadFinishedEvent>();
    EXPECT_EQ(back.result, finished.result);
    EXPECT_EQ(back.fileStatus, finished.fileStatus);
}

TEST(UploadValues, SkipReasonMappingOfFailures)
{
    using V = UploadValidationFailureReason;
    using U = UploadFailureReason;
    // Each helper fills only the slot its case selects and leaves the others at their defaults, so
    // the mapping has to go by the case.
    auto validation = [](V reason) { return skipReason(FileUploadFailure{FileUploadFailure::Case::validation, {}, reason, {}}); };
    auto upload = [](U reason) { return skipReason(FileUploadFailure{FileUploadFailure::Case::upload, {}, {}, reason}); };
    EXPECT_EQ(validation(V::fileTooLarge), SkipReason::fileIsTooLarge);
    EXPECT_EQ(validation(V::throttledExtension), SkipReason::activeDatabase);
    // No value means the failure gives no skip reason, which is different from
    // SkipReason::unknown, as for internalServerError below.
    EXPECT_EQ(validation(V::invalidParent), std::nullopt);
    EXPECT_EQ(validation(V::invalidFilename), SkipReason::unsupportedCharacters);
    EXPECT_EQ(upload(U::tooManyRequests), SkipReason::serverTooBusy);
    EXPECT_EQ(upload(U::fileExists), SkipReason::insufficientPermissions);
    EXPECT_EQ(upload(U::internalServerError), SkipReason::unknown);
    EXPECT_EQ(skipReason(FileUploadFailure{FileUploadFailure::Case::preparation, UploadPreparationFailureReason{}, {}, {}}), std::nullopt);
}

TEST(UploadValues, RecordsAreKeyedByLowerCasedPath)
{
    RecentUpload upper{"/Shared/Report.PDF", {}, "e"};
    EXPECT_EQ(upper.id(), "/shared/report.pdf");
    SkippedFile a{"/A.txt", {}, SkipReason::excluded};
    SkippedFile b{"/a.txt", {}, SkipReason::excluded};
    // Both spellings share one key, yet the records stay unequal because equality compares the
    // path as written.
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_EQ(uploadingFileStatusFromString("paused"), UploadingFileStatus::paused);
    // Status names are matched in exact letter case, and an unmatched one gives no value instead
    // of throwing.
    EXPECT_EQ(uploadingFileStatusFromString("Paused"), std::nullopt);
    EXPECT_ANY_THROW((void)nlohmann::json::parse(R"({"path":"/a","timestamp":1})").get<RecentUpload>());
}

TEST(UploadValues, ModificationTextAndApplianceEntryIds)
{
    // 1609459200 is midnight UTC at the start of 2021, so five seconds more shows the zero padding
    // and the GMT form.
    EXPECT_EQ(uploadModificationText(dateFromSecondsSince1970(1609459205)), "Fri, 01 Jan 2021 00:00:05 GMT");
    EXPECT_TRUE(isVortiqEntryID("1234567890.12-34-56"));
    // The groups after the dot may be empty, but both hyphens are required: the last case has one
    // and fails.
    EXPECT_TRUE(isVortiqEntryID("1234567890.--"));
    EXPECT_FALSE(isVortiqEntryID("ABC123"));
    EXPECT_FALSE(isVortiqEntryID("1234567890.12-34"));
}

// A folder move rewrites the paths below the folder: matched in any letter case, the rest spelled as the
// row has it, whatever slashes the event's paths carry.
TEST(UploadPaths, MovesPathsWithTheirFolder)
{
    struct Case {
        const char* path;
        const char* source;
        const char* target;
        const char* moved;
    };
    // Slashes at the end of either folder or doubled after it collapse to one, and the folder's
    // own path becomes the target. The UTF-8 pair C3 84 and C3 A4 is one letter in upper and lower
    // case, so folding ASCII alone would miss it. /Docs2 merely starts with the same letters and
    // comes back unchanged.
    const Case cases[] = {
        {"/Docs/Sub/y.TXT", "/docs", "/Archive", "/Archive/Sub/y.TXT"},
        {"/Docs/a.txt", "/Docs/", "/Archive", "/Archive/a.txt"},
        {"/Docs/a.txt", "/Docs", "/Archive/", "/Archive/a.txt"},
        {"/Docs//a.txt", "/Docs", "/Archive", "/Archive/a.txt"},
        {"/Docs", "/docs/", "/Archive", "/Archive"},
        {"/\xC3\x84rger/b.txt", "/\xC3\xA4rger", "/X", "/X/b.txt"},
        {"/Docs2/a.txt", "/Docs", "/Archive", "/Docs2/a.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(movedPath(c.path, c.source, c.target), c.moved) << c.path << " from " << c.source;
}

TEST(UploadPaths, CaseInsensitivePrefixesAndCacheRoots)
{
    EXPECT_TRUE(hasCaseInsensitivePathPrefix("/docs/x.txt", "/Docs"));
    EXPECT_TRUE(hasCaseInsensitivePathPrefix("/Docs", "/Docs"));
    // A prefix has to end where a path component ends.
    EXPECT_FALSE(hasCaseInsensitivePathPrefix("/Docs2/z.txt", "/Docs"));
    EXPECT_EQ(dropGraphemes("/Docs/sub/y.txt", 5), "/sub/y.txt");

    const char* refused[] = {"relative/a.txt", "", "/a/../b", "/a/./b", "/a/..", "/.."};
    for (const char* path : refused)
        EXPECT_FALSE(validateCloudPath(path)) << path;
    // The explicit length keeps the zero byte inside the string; built from the bare literal it
    // would end at /a and test nothing.
    EXPECT_FALSE(validateCloudPath(std::string("/a\0b", 4)));
    // Dots within a name are fine, so the check goes by whole components and not by a search for
    // two dots.
    EXPECT_TRUE(validateCloudPath("/a/b..c/d.txt"));

    EXPECT_EQ(joinUnderRoot("/cache", {"/a/b.txt"}).value(), "/cache/a/b.txt");
    // Joined as it stands, /cache/a/../../etc would resolve to /etc, outside the root. The bare
    // slash below is refused too, as it names no file under the root.
    EXPECT_FALSE(joinUnderRoot("/cache", {"/a/../../etc"}));
    EXPECT_FALSE(joinUnderRoot("/cache", {"/"}));
    EXPECT_TRUE(isUnderRoot("/cache/x", "/cache"));
    EXPECT_FALSE(isUnderRoot("/cache2/x", "/cache"));
    // The root does not count as being under itself.
    EXPECT_FALSE(isUnderRoot("/cache", "/cache"));
}

// An abort cancels the worker's request whether it arrives before the request started or after.
TEST(UploadValues, AnAbortCancelsTheRequestWhicheverComesFirst)
{
    struct CountingTask : UploadTask {
        int cancels = 0;
        void cancel() override { ++cancels; }
    };
    for (bool abortFirst : {true, false}) {
        SCOPED_TRACE(abortFirst ? "abort before start" : "abort after start");
        AbortableUploadTask holder;
        auto task = std::make_shared<CountingTask>();
        if (abortFirst)
            holder.cancel();
        // After an early abort no second one follows, so attaching has to cancel the task at once.
        holder.attach(task);
        if (!abortFirst) {
            EXPECT_EQ(task->cancels, 0);
            holder.cancel();
        }
        // Exactly one cancel in either order: the abort is neither lost nor passed on twice.
        EXPECT_EQ(task->cancels, 1);
    }
}

}  // namespace
}  // namespace upload
