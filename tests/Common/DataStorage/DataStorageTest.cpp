/*
 * Checks that keyed archives, the key-value storage built on them, property lists and group
 * defaults survive a trip through real files, and that failures come back as errors or empty
 * results. Model objects are archived through encodeWithCoder and rebuilt through decodeWithCoder,
 * which works just for the classes on the list handed to the reader. Storage tests mostly write
 * through one DKDataStorage and read through another over the same path, so a value must have
 * reached the file and not just the writer's cache. Log expectations share one process-wide
 * recorder, which has to be emptied before messages are counted.
 */
#include <fstream>
#include <mutex>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/DataStorage/AppGroupDefaults.h"
#include "Common/DataStorage/DKDataStorage.h"
#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Common/DataStorage/PListManager.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/KeyedArchive/KeyedArchiveDecoder.h"
#include "Platform/KeyedArchive/KeyedArchiveEncoder.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/ChildProcesses.h"

using nlohmann::json;
using Value = KeyedArchiveValue;

namespace {

// A stored model object: a pending drive.
struct PendingDrive : KeyedArchivable {
    // Static, so the name can be had from the type alone, before an object exists;
    // archiveClassName() returns the same constant, so the two cannot drift apart.
    static constexpr const char* kArchiveClassName = "OVPendingDrive";
    std::string driveId;
    std::int64_t attempts = 0;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiveEncoder& encoder) const override
    {
        // These keys must match the ones decodeWithCoder asks for, or a stored drive reads back
        // with other values.
        encoder.encodeObject("driveId", driveId);
        encoder.encodeInt64("attempts", attempts);
    }
    // Static because it creates the object. TRY returns early with the decoder's error, so a
    // half-filled drive is never handed out; when the decoder answers no string for driveId, the
    // drive gets an empty id rather than an error.
    static Expected<std::shared_ptr<PendingDrive>> decodeWithCoder(KeyedArchiveDecoder& decoder)
    {
        auto drive = std::make_shared<PendingDrive>();
        drive->driveId = TRY(decoder.decodeString("driveId")).value_or("");
        drive->attempts = TRY(decoder.decodeInt64("attempts"));
        return drive;
    }
    // The round-trip checks compare freshly decoded objects with the originals, so equality goes
    // by content and not by address. The cast gives null for another model class, which makes
    // objects of different types unequal.
    bool isEqual(const KeyedArchivable& other) const override
    {
        auto drive = dynamic_cast<const PendingDrive*>(&other);
        return drive && drive->driveId == driveId && drive->attempts == attempts;
    }
};

// A model object whose encoding always fails.
struct Unarchivable : KeyedArchivable {
    std::string archiveClassName() const override { return "OVUnarchivable"; }
    void encodeWithCoder(KeyedArchiveEncoder& encoder) const override
    {
        // The method returns nothing, so the failure travels through the encoder, and the save has
        // to ask the encoder about it.
        encoder.failWithError(Error::make("test", 1, "cannot encode"));
    }
};

// Records the messages the shared legacy logger delivers.
class RecordingBackend : public DKLoggerBackendProtocol {
public:
    // The static initializer runs once, so the recorder is registered with the shared logger a
    // single time however many tests ask for it. It then lives as long as the process, and so do
    // the records nobody has taken.
    static std::shared_ptr<RecordingBackend> shared()
    {
        static auto backend = [] {
            auto recording = std::make_shared<RecordingBackend>();
            DKLogger::sharedInstance()->addBackend(recording);
            return recording;
        }();
        return backend;
    }
    void logMessage(const std::string& message, int level, const json& params, const char*, const char*, int) override
    {
        // A message may arrive while take() swaps the list out, so both hold the mutex.
        std::lock_guard lock(m_mutex);
        m_records.push_back({message, level, params});
    }
    struct Record {
        std::string message;
        int level;
        json params;
    };
    std::vector<Record> take()
    {
        // Flushing comes before locking: messages still on their way are delivered through
        // logMessage, which needs the same mutex, so a flush under the lock could deadlock.
        DKLogger::sharedInstance()->flush();
        std::lock_guard lock(m_mutex);
        // The exchange leaves an empty list behind, so the next call returns just the messages
        // logged after this one.
        return std::exchange(m_records, {});
    }

private:
    std::mutex m_mutex;
    std::vector<Record> m_records;
};

// Lists the one model class the storages may rebuild. Arrays, dictionaries, strings and numbers
// need no entry, as the tests with plain values show.
KeyedArchiveClasses allowed()
{
    return KeyedArchiveClasses().allow<PendingDrive>();
}

std::shared_ptr<PendingDrive> pendingDrive(std::string id, std::int64_t attempts)
{
    auto drive = std::make_shared<PendingDrive>();
    drive->driveId = std::move(id);
    drive->attempts = attempts;
    return drive;
}

// Binary mode and stream-buffer iterators keep each byte, whitespace included, so results can be
// compared byte for byte. A file that cannot be opened reads as an empty string.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(DKDataStorage, SavedObjectsAreLoadedByANewStorageOverTheSameFile)
{
    TemporaryFolder folder;
    auto path = folder / "PendingDrives.plist";
    auto storage = DKDataStorage::storageWithStoragePath(path, allowed());
    // An array of model objects and a dictionary of plain values, so both kinds of content pass
    // through the same file.
    Value drives = Value::Array{pendingDrive("drive-1", 2), pendingDrive("drive-2", 0)};
    Value settings = Value::Dictionary{{"paused", true}, {"name", "Work"}};
    ASSERT_TRUE(storage->saveObject(drives, "drives"));
    ASSERT_TRUE(storage->saveObject(settings, "settings"));

    auto reopened = DKDataStorage::storageWithStoragePath(path, allowed());
    EXPECT_EQ(reopened->loadObject("drives").value(), drives);
    EXPECT_EQ(reopened->loadObject("settings").value(), settings);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file-type bits that st_mode also carries; what is left must be read and
    // write for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // The file is one keyed archive whose root is a dictionary.
    auto root = DKKeyedArchiving().unarchiveObjectWithFile(path, allowed());
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->dictionaryValue());
    // Two saves gave two entries, so the second save added to the dictionary instead of replacing
    // it.
    EXPECT_EQ(root->dictionaryValue()->size(), 2u);

    ASSERT_TRUE(reopened->removeObjectForKey("drives"));
    // Yet another storage is opened, so the key must be gone from the file and not just from the
    // cache of the one that removed it.
    auto missing = DKDataStorage::storageWithStoragePath(path, allowed())->loadObject("drives");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "Object don't exists in data store.");
}

TEST(DKDataStorage, MissingFileAnswersNotFoundAndRemovingAnAbsentKeyStillWrites)
{
    TemporaryFolder folder;
    auto path = folder / "SyncStatus.plist";
    auto storage = DKDataStorage::storageWithStoragePath(path, allowed());
    auto missing = storage->loadObject("anything");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, "com.orvane.data.storage");
    EXPECT_EQ(missing.error().code, -1);
    EXPECT_EQ(missing.error().message, "Object don't exists in data store.");

    // Nothing was saved before, so the file found on the next line can come just from this
    // removal.
    EXPECT_TRUE(storage->removeObjectForKey("absent"));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(DKDataStorage, UnreadableFileIsLoggedAndMovedAsideBeforeAFreshSave)
{
    auto recorder = RecordingBackend::shared();
    // Drops what earlier tests logged; otherwise the count of one below would include it.
    recorder->take();
    TemporaryFolder folder;
    auto path = folder / "UIAction.plist";
    std::ofstream(path) << "these bytes are not a keyed archive";
    // Takes the first name for a file moved aside, so the storage has to choose the next one,
    // ending in .unreadable-2, instead of overwriting older bytes.
    std::ofstream(path.string() + ".unreadable") << "an older unreadable file";

    auto storage = DKDataStorage::storageWithStoragePath(path, allowed());
    auto missing = storage->loadObject("key");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "Object don't exists in data store.");
    auto records = recorder->take();
    // The caller sees the same answer as for a missing file, so this one log record is what tells
    // an unreadable file from an absent one.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "Cannot read storage");
    EXPECT_EQ(records[0].level, DKLoggerLevelError);
    EXPECT_EQ(records[0].params["path"], path.string());
    EXPECT_FALSE(records[0].params["error"].get<std::string>().empty());

    ASSERT_TRUE(storage->saveObject("value", "new"));
    auto reopened = DKDataStorage::storageWithStoragePath(path, allowed());
    EXPECT_EQ(reopened->loadObject("new").value(), Value("value"));
    auto root = DKKeyedArchiving().unarchiveObjectWithFile(path, allowed());
    // One entry: the fresh dictionary started empty and holds just the key saved after the
    // failure.
    EXPECT_EQ(root->dictionaryValue()->size(), 1u);
    // The unreadable bytes are kept beside the file; the older aside file is untouched.
    EXPECT_EQ(readText(path.string() + ".unreadable-2"), "these bytes are not a keyed archive");
    EXPECT_EQ(readText(path.string() + ".unreadable"), "an older unreadable file");
}

TEST(DKDataStorage, FailedSaveAnswersAnErrorAndKeepsThePreviousFile)
{
    TemporaryFolder folder;
    auto path = folder / "RecentlyUploaded.plist";
    auto storage = DKDataStorage::storageWithStoragePath(path, allowed());
    ASSERT_TRUE(storage->saveObject(pendingDrive("kept", 1), "old"));
    // Raw bytes are kept rather than decoded values, so even a rewrite with equal content but
    // different bytes would show.
    auto before = readText(path);

    // The archive is written as a whole, so one entry that cannot be encoded fails the entire
    // save, although the entry under "old" is fine.
    auto saved = storage->saveObject(std::make_shared<Unarchivable>(), "broken");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().domain, "com.orvane.data.storage");
    EXPECT_EQ(saved.error().message, "Cannot save storage.");
    EXPECT_EQ(readText(path), before);
    EXPECT_EQ(DKDataStorage::storageWithStoragePath(path, allowed())->loadObject("old").value(),
              Value(pendingDrive("kept", 1)));
    // The cache keeps the requested change.
    EXPECT_TRUE(storage->loadObject("broken"));
}

TEST(DKDataStorage, ModelClassesNotAllowedReadAsAnUnreadableFile)
{
    TemporaryFolder folder;
    auto path = folder / "Cloud configurations.plist";
    ASSERT_TRUE(DKDataStorage::storageWithStoragePath(path, allowed())->saveObject(pendingDrive("d", 1), "d"));
    // An empty list admits no model class, so the stored drive cannot be rebuilt and the key does
    // not load, even though it was saved correctly.
    auto strict = DKDataStorage::storageWithStoragePath(path, KeyedArchiveClasses());
    EXPECT_FALSE(strict->loadObject("d"));
}

TEST(DKKeyedArchiving, ReadFailuresAndNonArchivesAreErrors)
{
    TemporaryFolder folder;
    DKKeyedArchiving archiving;
    auto missing = archiving.unarchiveObjectWithFile(folder / "missing", allowed());
    ASSERT_FALSE(missing);
    // A file that cannot be read keeps the system's errno as its code, while readable content that
    // is no archive gets the fixed code -1 below.
    EXPECT_EQ(missing.error().code, ENOENT);

    auto path = folder / "Actions.dat";
    // A valid property list, but a keyed archive has a dictionary at its top and not an array. The
    // failure is therefore about the archive's structure and not about broken XML.
    std::ofstream(path) << "<plist version=\"1.0\"><array/></plist>";
    auto notArchive = archiving.unarchiveObjectWithFile(path, allowed());
    ASSERT_FALSE(notArchive);
    EXPECT_EQ(notArchive.error().domain, "com.orvane.DKKeyedArchiving");
    EXPECT_EQ(notArchive.error().code, -1);
    EXPECT_EQ(notArchive.error().message, "Unable to read root object");

    // Writes over the file just refused, so archiving does not depend on what the path held
    // before.
    ASSERT_TRUE(archiving.archiveRootObject(Value::Array{1, "two"}, path));
    EXPECT_EQ(archiving.unarchiveObjectWithFile(path, allowed()).value(), (Value(Value::Array{1, "two"})));
    // The parent folder is not created on the way, so a wrong path shows up as a failed write.
    EXPECT_FALSE(archiving.archiveRootObject(Value(1), folder / "no-such-folder" / "file"));
}

TEST(PListManager, WritesXmlDictionariesAndReadsAnythingElseAsEmpty)
{
    TemporaryFolder folder;
    auto path = folder / "uninstallerLocalization.plist";
    // The inner dictionary makes the conversion to XML and back go down a level.
    json texts = {{"title", "Uninstall Orvane"}, {"buttons", {{"ok", "OK"}}}};
    PListManager::savePListWithUrl(path, texts);
    // A search backwards from offset 0 can match just at offset 0, so this is a test for the start
    // of the text.
    EXPECT_EQ(readText(path).rfind("<?xml", 0), 0u);
    EXPECT_EQ(PListManager::readPlistWithUrl(path), texts);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    auto arrayRoot = folder / "array.plist";
    std::ofstream(arrayRoot) << "<plist version=\"1.0\"><array><string>x</string></array></plist>";
    // An array root gives the same empty object as a missing file, so a caller can look up keys in
    // the result without checking its kind, but cannot tell the two cases apart.
    EXPECT_EQ(PListManager::readPlistWithUrl(arrayRoot), json::object());
    EXPECT_EQ(PListManager::readPlistWithUrl(folder / "missing.plist"), json::object());

    // A failed write is the caller's to see, and so is a root that is no dictionary.
    EXPECT_FALSE(PListManager::savePListWithUrl(folder / "no-such-folder" / "x.plist", texts));
    EXPECT_FALSE(std::filesystem::exists(folder / "no-such-folder"));
    // The refused array must not harm the file: the next line still reads the texts saved at the
    // start.
    EXPECT_FALSE(PListManager::savePListWithUrl(path, json::array({1})));
    EXPECT_EQ(PListManager::readPlistWithUrl(path), texts);
}

TEST(PListManager, ProcessesUpdatingAtOnceKeepEachOthersKeys)
{
    TemporaryFolder folder;
    auto path = folder / "shared.plist";
    constexpr int kProcesses = 3, kKeys = 15;
    // Runs once in each child process, with its index telling the children apart. A child reports
    // through its return value, since a test expectation that failed there would stay in the
    // child's own memory.
    ASSERT_TRUE(runInChildProcesses(kProcesses, [&](int index) {
        for (int key = 0; key < kKeys; ++key) {
            auto name = "p" + std::to_string(index) + "-" + std::to_string(key);
            // Reading, changing and writing happen as one update. With a separate read and save,
            // two processes could start from the same dictionary, and the later write would drop
            // the other's key.
            if (!PListManager::updatePListWithUrl(path, [&](json& dictionary) { dictionary[name] = key; }))
                return 1;
        }
        return 0;
    }));
    auto dictionary = PListManager::readPlistWithUrl(path);
    // Three processes with 15 keys each make 45; a single lost update would leave fewer.
    EXPECT_EQ(dictionary.size(), static_cast<size_t>(kProcesses * kKeys));
    EXPECT_EQ(dictionary["p2-14"], 14);
}

TEST(DKDataStorage, ProcessesSavingAtOnceKeepEachOthersEntries)
{
    TemporaryFolder folder;
    auto path = folder / "PendingDrives.plist";
    constexpr int kProcesses = 3, kEntries = 10;
    ASSERT_TRUE(runInChildProcesses(kProcesses, [&](int index) {
        // Opened inside the child, so each process has a cache of its own that knows nothing of
        // the others' entries. A save that wrote just its cache would erase them.
        auto storage = DKDataStorage::storageWithStoragePath(path, allowed());
        for (int entry = 0; entry < kEntries; ++entry)
            if (!storage->saveObject(Value(static_cast<std::int64_t>(entry)), "p" + std::to_string(index) + "-" +
                                                                            std::to_string(entry)))
                return 1;
        return 0;
    }));
    // Opened after the children have ended, so it reads the final file; all 30 names must load.
    auto reader = DKDataStorage::storageWithStoragePath(path, allowed());
    for (int index = 0; index < kProcesses; ++index)
        for (int entry = 0; entry < kEntries; ++entry)
            EXPECT_TRUE(reader->loadObject("p" + std::to_string(index) + "-" + std::to_string(entry)).has_value());
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(AppGroupDefaults, SuitesLiveUnderTheConfigFolderAndAreShared)
{
    TemporaryFolder folder;
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards the
    // pointer serves just to tell an unset variable from an empty one, which are restored
    // differently.
    std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);

    // The suites take their folder from the variable set above, so the redirection has to come
    // first, or the test would touch the user's real settings.
    auto writer = AppGroupDefaults::fuseAppGroupDefaults();
    auto reader = AppGroupDefaults::fuseAppGroupDefaults();
    EXPECT_EQ(writer->suiteName(), BuildInfo::fuseAppGroupIdentifier());
    EXPECT_EQ(writer->filePath(), folder / "Orvane" / (BuildInfo::fuseAppGroupIdentifier() + ".plist"));
    ASSERT_TRUE(writer->setObject("crashReportConfiguration", json{{"deviceID", "id"}}));
    // The reader was created before the write, so it must not answer from a copy taken at its
    // creation.
    EXPECT_EQ(reader->dictionaryForKey("crashReportConfiguration"), (json{{"deviceID", "id"}}));
    // Two different groups must not end up in one file, or their keys would mix.
    EXPECT_NE(AppGroupDefaults::fpAppGroupDefaults()->filePath(), writer->filePath());

    if (saved)
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
