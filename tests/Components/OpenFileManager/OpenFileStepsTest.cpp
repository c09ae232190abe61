// The vocabulary and the checks of the open-file pipeline, each over small fixed collaborators: which
// kinds are taken, where a document lies, when a lock, the settings, the integrations or the size stop
// the chain, and that the chain stops at the first failure.
#include <gtest/gtest.h>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"
#include "Components/OpenFileManager/CollaborationPreferencesUpdater.h"
#include "Components/OpenFileManager/FileSystemInteractor.h"
#include "Components/OpenFileManager/FileValidationFailureReason.h"
#include "Components/OpenFileManager/Steps/CloudConnectionStep.h"
#include "Components/OpenFileManager/Steps/CollaborationSettingsStep.h"
#include "Components/OpenFileManager/Steps/DefaultApplicationStep.h"
#include "Components/OpenFileManager/Steps/FileLocationStep.h"
#include "Components/OpenFileManager/Steps/FileSizeLimitationStep.h"
#include "Components/OpenFileManager/Steps/IntegrationStep.h"
#include "Components/OpenFileManager/Steps/RemoteFileLockStep.h"
#include "Components/SupportLogs/Steps/CombineSteps.h"
#include "tests/Components/OpenFileManager/OpenFileFakes.h"

using Reason = FileValidationFailureReason;

namespace {

// Empty in two cases: the step gave no error, or its error did not start as a reason. Comparing
// with an expected Reason therefore fails in both instead of dereferencing nothing.
std::optional<Reason> reasonOf(const std::optional<Error>& error) { return error ? Reason::from(*error) : std::nullopt; }

OVRemoteFileLock lockOf(nlohmann::json json) { return *OVRemoteFileLock::fromJson(json); }

const nlohmann::json kBob = {{"id", "7"}, {"firstName", "Bob"}, {"lastName", "Stone"}};

}  // namespace

TEST(FileExtension, ClassifiesOnlyTheSevenKindsWhateverTheirCase)
{
    // What counts is the last extension of the last path component, in any case. archive.tar.docx
    // is taken for its docx, a folder called a.docx lends nothing to the Report inside it, and
    // .docx is a hidden name without an extension while .b.docx has one. The macro variant is
    // taken for spreadsheets (xlsm) but not for word documents (docm).
    struct Row {
        std::string path;
        std::optional<FileExtension> kind;
    } rows[] = {{"/a/Report.DOCX", FileExtension::wordProcessing}, {"/a/archive.tar.docx", FileExtension::wordProcessing},
                {"/a/b.Xlsm", FileExtension::spreadsheetMacro},      {"/a/b.pptx", FileExtension::presentation},
                {"/a/b.gsheet", FileExtension::gsheet},              {"/a/Report.docm", std::nullopt},
                {"/a/Report.doc", std::nullopt},                     {"/a/Report", std::nullopt},
                {"/a.docx/Report", std::nullopt},                    {"/a/Report.", std::nullopt},
                {"/a/.docx", std::nullopt},                          {"/a/.b.docx", FileExtension::wordProcessing}};
    for (const auto& row : rows)
        EXPECT_EQ(fileextension::fromPathExtension(CloudPath::pathExtension(row.path)), row.kind) << row.path;
    ASSERT_EQ(fileextension::officeExtensions().size(), 4u);
    EXPECT_EQ(fileextension::officeExtensions().front(), FileExtension::spreadsheet);
    EXPECT_EQ(fileextension::officeExtensions().back(), FileExtension::spreadsheetMacro);
    EXPECT_EQ(fileextension::mimeType(FileExtension::spreadsheetMacro), "application/vnd.ms-excel.sheet.macroEnabled.12");
    // gdoc is a known kind without a MIME type, so mimeType returns an optional that has to be
    // checked for such kinds.
    EXPECT_FALSE(fileextension::mimeType(FileExtension::gdoc));
}

// Steps report failures as a general Error, and the reason has to be recoverable from it with its
// fields. Each row goes from reason to error and back, so a field lost on the way shows up as an
// inequality even where the description does not mention it, such as the path in
// NoCloudConnection.
TEST(FileValidationFailureReason, DescribesEachCaseAndSurvivesTheErrorItTravelsAs)
{
    auto owner = *OVFileLockOwner::decodeFrom(kBob);
    struct Row {
        Reason reason;
        std::string description;
    } rows[] = {
        {{Reason::UnsupportedDefaultApplication{"writer.desktop"}}, "Unsupported default application - writer.desktop"},
        {{Reason::NoCloudConnection{"/m/a.docx"}}, "There is no cloud connection to co-edit file"},
        {{Reason::FileLocked{"Plan.docx", owner}}, "File is locked - Bob Stone"},
        {{Reason::FileTooBig{"Microsoft", "/m/a.docx", owner, "42", 104857600}}, "File is too big - limit: 104857600"},
        {{Reason::Plain::unsupportedFileLocation}, "Unsupported file location"},
        {{Reason::Plain::ongoingActivityPresent}, "Detected ongoing activity"},
    };
    for (const auto& row : rows) {
        auto error = row.reason.error();
        EXPECT_EQ(error.localizedDescription(), row.description);
        EXPECT_EQ(Reason::from(error), row.reason) << row.description;
    }
    // An error from another source must not be mistaken for a reason, even with a small code such
    // as 4.
    EXPECT_FALSE(Reason::from(Error::make("com.orvane.other", 4, "x")));
}

TEST(DefaultApplicationStep, TakesOnlyOfficeEntriesDeclaringTheDocumentsType)
{
    const std::string docx = *fileextension::mimeType(FileExtension::wordProcessing);
    const std::string xlsx = *fileextension::mimeType(FileExtension::spreadsheet);
    // An application passes when it has the Office category and lists the MIME type of the
    // document's kind; failing either one is enough to be refused. The resulting application
    // follows the kind, not the entry: the same office.desktop becomes word for a word-processing
    // document and excel for a spreadsheet.
    struct Row {
        DesktopApplication application;
        FileExtension kind;
        std::optional<CollaborativeApplication> expected;
        std::string failureNames;
    } rows[] = {
        {{"office.desktop", "/a/office.desktop", "Office", {"Office", "WordProcessor"}, {docx, xlsx}}, FileExtension::wordProcessing,
         CollaborativeApplication::word, ""},
        {{"office.desktop", "/a/office.desktop", "Office", {"Office"}, {docx, xlsx}}, FileExtension::spreadsheet,
         CollaborativeApplication::excel, ""},
        // An editor that opens the type but is no office program, and an office program of other types.
        {{"editor.desktop", "/a/editor.desktop", "Editor", {"Utility"}, {docx}}, FileExtension::wordProcessing, std::nullopt, "editor.desktop"},
        {{"sheets.desktop", "/a/sheets.desktop", "Sheets", {"Office"}, {xlsx}}, FileExtension::wordProcessing, std::nullopt, "sheets.desktop"},
        // Without a desktop ID the failure names the entry's file.
        {{std::nullopt, "/tmp/x.desktop", "X", {}, {}}, FileExtension::presentation, std::nullopt, "/tmp/x.desktop"},
    };
    auto step = std::make_shared<DefaultApplicationStep>();
    for (const auto& row : rows) {
        auto [output, error] = runStep(step, OpenFileRecordA{"/m/doc", row.application, row.kind});
        if (row.expected) {
            ASSERT_TRUE(output) << row.application.name();
            EXPECT_EQ(output->application, *row.expected);
        } else {
            EXPECT_EQ(reasonOf(error), Reason{Reason::UnsupportedDefaultApplication{row.failureNames}});
        }
    }
}

TEST(FileLocationStep, FindsTheDriveByComponentsThenTheConnectedFolders)
{
    auto drives = std::make_shared<FixedDrives>();
    auto first = makeDrive("d1", "/volumes/drive");
    // This drive starts at a folder inside the cloud, so the part of a path after the mount point
    // goes behind /Shared/Team: /home/ann/Orvane/Team/Plan.docx leaves Plan.docx and becomes
    // /Shared/Team/Plan.docx.
    auto second = makeDrive("d2", "/home/ann/Orvane/Team", "/Shared/Team");
    drives->drives = {first, second};
    // This folder lies outside both mount points, so it can be found through the connected folders
    // alone; its cloud path replaces the local one, giving /Private/Work/Q1/Plan.docx for
    // /home/ann/Work/Q1/Plan.docx.
    drives->folders["d2"] = {ConnectedFolder("/home/ann/Work", "/Private/Work")};
    auto step = std::make_shared<FileLocationStep>(drives, drives);
    // In decomposed form é is an e followed by a combining accent. The expected remote path is
    // decomposed too, so matching may ignore case but must not rewrite the rest of the name.
    std::string decomposed = Unicode::decomposed("/volumes/drive/Café/Plan.docx");
    struct Row {
        std::string localPath;
        std::string remotePath;  // empty: unsupported location
        std::string driveUUID;
    } rows[] = {
        {"/Volumes/Drive/Shared/Plan.docx", "/Shared/Plan.docx", "d1"},  // components compare without case
        {"/home/ann/Orvane/Team/Plan.docx", "/Shared/Team/Plan.docx", "d2"},
        {decomposed, Unicode::decomposed("/Café/Plan.docx"), "d1"},      // the document's own letters stay
        {"/home/ann/Work/Q1/Plan.docx", "/Private/Work/Q1/Plan.docx", "d2"},
        {"/volumes/drivers/Plan.docx", "", ""},                         // a longer name is another folder
        {"/volumes/drive/../etc/Plan.docx", "", ""},
        {"/home/ann/Other/Plan.docx", "", ""},
    };
    for (const auto& row : rows) {
        auto [output, error] = runStep(step, OpenFileRecordB{row.localPath, CollaborativeApplication::word});
        // Covers three refusals: /volumes/drivers merely shares letters with /volumes/drive, the
        // path with .. is refused although it begins with the mount point, and /home/ann/Other
        // belongs to no drive or connected folder.
        if (row.remotePath.empty()) {
            EXPECT_EQ(reasonOf(error), Reason{Reason::Plain::unsupportedFileLocation}) << row.localPath;
            continue;
        }
        ASSERT_TRUE(output) << row.localPath;
        EXPECT_EQ(output->remotePath, row.remotePath);
        EXPECT_EQ(output->drive->driveUUID, row.driveUUID);
        EXPECT_EQ(output->localPath, row.localPath);
    }
}

TEST(CloudConnectionAndSettingsSteps, StopOfflineOrWhenCoEditingIsOffForTheApplication)
{
    auto connection = std::make_shared<SwitchedConnection>();
    auto cloud = std::make_shared<CloudConnectionStep>(connection);
    OpenFileRecordD record;
    record.localPath = "/m/Plan.docx";
    record.drive = makeDrive("d1", "/m");
    // Both switches start on, so this run is the passing baseline; the next one turns off the
    // internet switch alone, leaving drive on, and that is enough to stop.
    EXPECT_TRUE(runStep(cloud, record).first);
    connection->internet = false;
    EXPECT_EQ(reasonOf(runStep(cloud, record).second), Reason{Reason::NoCloudConnection{"/m/Plan.docx"}});

    auto settings = std::make_shared<MemorySettings>();
    auto step = std::make_shared<CollaborationSettingsStep>(settings);
    // The second and third rows share the same settings and differ in the application: never stops
    // word while ask lets excel through. An application without a stored option passes, and the
    // general switch set to false stops word even though its option is ask.
    struct Row {
        CollaborationSettings settings;
        CollaborativeApplication application;
        bool passes;
    } rows[] = {
        {CollaborationSettings::defaultSettings(), CollaborativeApplication::word, true},
        {CollaborationSettings::makeForTesting(true, CollaborationOption::never, CollaborationOption::ask, CollaborationOption::always),
         CollaborativeApplication::word, false},
        {CollaborationSettings::makeForTesting(true, CollaborationOption::never, CollaborationOption::ask, CollaborationOption::always),
         CollaborativeApplication::excel, true},
        {CollaborationSettings(true, std::nullopt, {}), CollaborativeApplication::powerPoint, true},
        {CollaborationSettings::makeForTesting(false, CollaborationOption::ask, CollaborationOption::ask, CollaborationOption::ask),
         CollaborativeApplication::word, false},
    };
    for (const auto& row : rows) {
        settings->settings = row.settings;
        OpenFileRecordC input{"/m/Plan.docx", "/Plan.docx", record.drive, row.application};
        auto [output, error] = runStep(step, input);
        EXPECT_EQ(output.has_value(), row.passes);
        if (!row.passes) {
            EXPECT_EQ(reasonOf(error), Reason{Reason::Plain::collaborationDisabled});
        }
    }
}

TEST(RemoteFileLockStep, APlainLockOfAnotherUserStopsTheChainASessionsLockPasses)
{
    auto locks = std::make_shared<FixedLocks>();
    auto step = std::make_shared<RemoteFileLockStep>(locks);
    OpenFileRecordD input;
    input.localPath = "/m/Shared/Plan.docx";
    input.remotePath = "/Shared/Plan.docx";
    input.drive = makeDrive("d1", "/m");

    auto [free, noError] = runStep(step, input);
    ASSERT_TRUE(free);
    EXPECT_FALSE(free->lock);
    // The lock is asked for by cloud path, not by local path, and once per run.
    EXPECT_EQ(locks->asked, std::vector<std::string>{"/Shared/Plan.docx"});

    locks->lock = lockOf({{"owner", kBob}});
    // The reason carries the file's name rather than its path, along with the lock's owner. The
    // extra parentheses keep the macro from splitting the argument at the comma inside the braces.
    EXPECT_EQ(reasonOf(runStep(step, input).second), (Reason{Reason::FileLocked{"Plan.docx", *OVFileLockOwner::decodeFrom(kBob)}}));

    // The owner is the same Bob as before; the collaboration part is what turns a blocking lock
    // into a session that can be joined, and it stays in the record for IntegrationStep to match
    // against.
    locks->lock = lockOf({{"owner", kBob}, {"collaboration", {{"appId", "mswopi"}, {"integrationIds", {"edit"}}}}});
    auto [joined, none] = runStep(step, input);
    ASSERT_TRUE(joined);
    ASSERT_TRUE(joined->lock);
    EXPECT_EQ(joined->lock->collaboration()->appId, "mswopi");

    locks->lock = lockOf(nlohmann::json::object());  // nobody's lock
    // A lock without owner and session is dropped: the step passes and the record's lock is empty,
    // just as if none had been reported.
    EXPECT_FALSE(runStep(step, input).first->lock);

    // The fake hands over lock and error together, so the lock is cleared to leave a plain
    // failure; its message must come through unchanged.
    locks->lock.reset();
    locks->error = Error::make("com.orvane.locking", 3, "Unknown drive");
    EXPECT_EQ(runStep(step, input).second->message, "Unknown drive");
}

TEST(IntegrationStep, OrdersByPriorityAndProposesTheSessionsTheDefaultOrTheOnlyOne)
{
    auto provider = std::make_shared<FixedIntegrations>();
    auto step = std::make_shared<IntegrationStep>(provider);
    // With 50 and 40 these two would lead the list, so their absence from the expected orders
    // shows that they are filtered out by action type and by the collaboration flag, not by rank.
    auto share = makeIntegration("share", "s", 50, {{"actionType", "share"}});
    auto noCollab = makeIntegration("plain", "p", 40, {{"collaboration", false}});
    auto low = makeIntegration("gdocs", "g-edit", 5);
    auto high = makeIntegration("mswopi", "m-edit", 10);
    auto marked = makeIntegration("mscollabdesktop", "d-edit", 5, {{"collaborationDefault", true}});
    auto session = lockOf({{"owner", kBob}, {"collaboration", {{"appId", "gdocs"}, {"integrationIds", {"g-edit"}}}}});
    // A session names an app and its entry IDs. This one fits gdocs by app but not by entry, so
    // the list is still offered but nothing is proposed, while the zoho session, whose app is not
    // offered, fails with noIntegrations.
    auto elsewhere = lockOf({{"owner", kBob}, {"collaboration", {{"appId", "gdocs"}, {"integrationIds", {"other"}}}}});
    auto otherApp = lockOf({{"owner", kBob}, {"collaboration", {{"appId", "zoho"}, {"integrationIds", {"z"}}}}});
    struct Row {
        const char* name;
        std::vector<partnerkit::Integration> offered;
        std::optional<std::string> preferred;
        std::optional<OVRemoteFileLock> lock;
        std::vector<std::string> order;   // app ids; empty: noIntegrations
        std::optional<std::string> proposed;
    } rows[] = {
        {"priority order, none proposed", {share, noCollab, low, high}, std::nullopt, std::nullopt, {"mswopi", "gdocs"}, std::nullopt},
        {"the preferred one", {low, high}, "gdocs", std::nullopt, {"mswopi", "gdocs"}, "gdocs"},
        {"default beats preferred", {low, marked, high}, "gdocs", std::nullopt, {"mswopi", "gdocs", "mscollabdesktop"}, "mscollabdesktop"},
        {"the only one", {low}, std::nullopt, std::nullopt, {"gdocs"}, "gdocs"},
        {"the session's integration", {low, high}, std::nullopt, session, {"mswopi", "gdocs"}, "gdocs"},
        {"session of the app, other entry", {low, high}, std::nullopt, elsewhere, {"mswopi", "gdocs"}, std::nullopt},
        {"session of an app not offered", {low, high}, std::nullopt, otherApp, {}, std::nullopt},
        {"nothing to co-edit", {share, noCollab}, std::nullopt, std::nullopt, {}, std::nullopt},
    };
    for (const auto& row : rows) {
        provider->integrations = row.offered;
        OpenFileRecordE input;
        input.drive = makeDrive("d1", "/m");
        input.remotePath = "/Plan.docx";
        input.settings = CollaborationSettings(true, row.preferred, {});
        input.lock = row.lock;
        auto [output, error] = runStep(step, input);
        if (row.order.empty()) {
            EXPECT_EQ(reasonOf(error), Reason{Reason::Plain::noIntegrations}) << row.name;
            continue;
        }
        ASSERT_TRUE(output) << row.name;
        std::vector<std::string> order;
        for (const auto& wrapper : output->integrations)
            order.push_back(wrapper.integration.appId());
        EXPECT_EQ(order, row.order) << row.name;
        EXPECT_EQ(output->integration ? std::optional(output->integration->appId()) : std::nullopt, row.proposed) << row.name;
    }
}

TEST(FileSizeLimitationStep, TheProposalsLimitOrTheLargestWhenEveryOneHasOne)
{
    // The entry states its limit and also reports it as hit. No file is created at /m/Plan.docx,
    // so the step has to judge by the integration's data and not by measuring the file.
    auto limited = [](const std::string& app, int kilobytes) {
        return makeIntegration(app, app + "-edit", 1, {{"limitations", {{"sizeKB", kilobytes}}}, {"limitationsHit", {{{"key", "sizeKB"}}}}});
    };
    auto step = std::make_shared<FileSizeLimitationStep>();
    auto record = [](std::vector<partnerkit::Integration> integrations, std::optional<partnerkit::Integration> proposed) {
        OpenFileRecordF input;
        input.localPath = "/m/Plan.docx";
        input.drive = makeDrive("d1", "/m");
        for (auto& integration : integrations)
            input.integrations.push_back({integration, std::nullopt, std::nullopt});
        input.integration = std::move(proposed);
        return input;
    };
    // With no proposal and a limit on every integration, the largest one is reported: 200 KB is
    // 200 * 1024 = 204800 bytes. The provider name Google belongs to gdocs, the integration that
    // gave this limit.
    auto [tooBig, error] = runStep(step, record({limited("mswopi", 100), limited("gdocs", 200)}, std::nullopt));
    auto reason = reasonOf(error);
    ASSERT_TRUE(reason);
    auto fields = std::get<Reason::FileTooBig>(reason->value);
    EXPECT_EQ(fields.size, 204800);
    EXPECT_EQ(fields.collaborationProviderName, "Google");
    EXPECT_EQ(fields.userId, "42");
    // gdocs states no limit, so one possible choice remains and the file passes although mswopi's
    // limit was hit.
    EXPECT_TRUE(runStep(step, record({limited("mswopi", 100), makeIntegration("gdocs", "g", 1)}, std::nullopt)).first);
    // Once an integration is proposed, its own limit decides: 100 * 1024 = 102400 bytes.
    EXPECT_EQ(std::get<Reason::FileTooBig>(reasonOf(runStep(step, record({limited("mswopi", 100)}, limited("mswopi", 100))).second)->value).size,
              102400);
    // The proposed gdocs has no limit, so the hit limit of the listed mswopi does not matter.
    EXPECT_TRUE(runStep(step, record({limited("mswopi", 100)}, makeIntegration("gdocs", "g", 1))).first);
}

TEST(CombineSteps, TheFirstFailureStopsTheChainBeforeLaterSteps)
{
    auto drives = std::make_shared<FixedDrives>();
    auto locks = std::make_shared<FixedLocks>();
    auto location = std::make_shared<FileLocationStep>(drives, drives);
    auto settings = std::make_shared<CollaborationSettingsStep>(std::make_shared<MemorySettings>());
    auto lock = std::make_shared<RemoteFileLockStep>(locks);
    // The output type of one step must be the input type of the next, here B to C to D to E; the
    // inner combine makes a single B to D step that the outer one extends.
    auto chain = combine(combine(AnyStep<OpenFileRecordB, OpenFileRecordC>(location), AnyStep<OpenFileRecordC, OpenFileRecordD>(settings)),
                         AnyStep<OpenFileRecordD, OpenFileRecordE>(lock));
    std::optional<Error> error;
    chain.perform()(OpenFileRecordB{"/nowhere/Plan.docx", CollaborativeApplication::word},
                    [&](std::optional<OpenFileRecordE>, std::optional<Error> e) { error = e; });
    EXPECT_EQ(reasonOf(error), Reason{Reason::Plain::unsupportedFileLocation});
    // An empty list proves that the lock step did not run; the error alone would not show that.
    EXPECT_TRUE(locks->asked.empty());
}

TEST(CollaborationPreferencesUpdater, FillsTheClearDefaultAndTurnsAlwaysBackIntoAskWhenThePreferredIsGone)
{
    auto store = std::make_shared<MemorySettings>();
    CollaborationPreferencesUpdater updater(store);
    auto drive = makeDrive("d1", "/m");
    auto high = makeIntegration("mswopi", "m", 10);
    auto low = makeIntegration("gdocs", "g", 1);
    // Shares the top priority 10 with mswopi. A tie at the top gives no default, which is what
    // leaves the later update with high, tied and low without one.
    auto tied = makeIntegration("zoho", "z", 10);
    auto shared = makeIntegration("share", "s", 50, {{"actionType", "share"}});

    EXPECT_EQ(CollaborationPreferencesUpdater::defaultIntegration({low, high})->appId(), "mswopi");
    EXPECT_FALSE(CollaborationPreferencesUpdater::defaultIntegration({high, tied}));
    EXPECT_EQ(CollaborationPreferencesUpdater::defaultIntegration({shared, low})->appId(), "gdocs");

    // The default settings name no preferred integration, so the clear winner is filled in: mswopi
    // with 10 against gdocs with 1.
    updater.integrationsDidUpdate({low, high}, *drive);
    EXPECT_EQ(store->settings.preferredIntegration(), "mswopi");
    store->settings = CollaborationSettings(true, "gdocs", {});
    updater.integrationsDidUpdate({low, high}, *drive);
    EXPECT_EQ(store->settings.preferredIntegration(), "gdocs");  // never overwritten

    // No default, the preferred one still offered: nothing is written.
    store->stored = 0;
    updater.integrationsDidUpdate({high, tied, low}, *drive);
    EXPECT_EQ(store->stored, 0);
    // The preferred one gone: always becomes ask, never stays.
    store->settings = CollaborationSettings(true, "gone", {{CollaborativeApplication::word, CollaborationOption::always},
                                                           {CollaborativeApplication::excel, CollaborationOption::never}});
    // An empty offer removes the preferred integration as well as any default. Word goes from
    // always to ask, excel keeps never, and the name "gone" stays stored.
    updater.integrationsDidUpdate({}, *drive);
    EXPECT_EQ(store->settings.option(CollaborativeApplication::word), CollaborationOption::ask);
    EXPECT_EQ(store->settings.option(CollaborativeApplication::excel), CollaborationOption::never);
    EXPECT_EQ(store->settings.preferredIntegration(), "gone");
}

TEST(FileSystemInteractor, ALocalPathExistsOnlyForPathsInsideTheStartFolderAndStaysUnderTheMountPoint)
{
    auto team = makeDrive("d1", "/home/ann/Orvane/Team", "/Shared/Team");
    auto root = makeDrive("d2", "/home/ann/Orvane/All", "/");
    // The start folder is cut off by whole components without regard to case, and the rest goes
    // behind the mount point: /shared/team/Q1/Plan.docx leaves Q1/Plan.docx. The start folder
    // itself maps to the mount point. The paths with . or .. get no local path, even where the
    // single dot would have stayed inside. With / as start folder the whole cloud path is kept.
    struct Row {
        std::shared_ptr<Drive> drive;
        std::string cloudPath;
        std::optional<std::string> local;
    } rows[] = {
        {team, "/Shared/Team/Plan.docx", "/home/ann/Orvane/Team/Plan.docx"},
        {team, "/Shared/Team", "/home/ann/Orvane/Team"},
        {team, "/shared/team/Q1/Plan.docx", "/home/ann/Orvane/Team/Q1/Plan.docx"},
        {team, "/Shared/Teamwork/Plan.docx", std::nullopt},  // begins with the same letters, another folder
        {team, "/Shared/Other/Plan.docx", std::nullopt},
        {team, "/Shared/Team/../../etc/passwd", std::nullopt},
        {team, "/Shared/Team/./Plan.docx", std::nullopt},
        {root, "/Shared/Plan.docx", "/home/ann/Orvane/All/Shared/Plan.docx"},
    };
    for (const auto& row : rows) {
        auto local = FileSystemInteractor::localPath(row.cloudPath, *row.drive);
        EXPECT_EQ(local ? std::optional(local->string()) : std::nullopt, row.local) << row.cloudPath;
    }
}
