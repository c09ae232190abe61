// Move and rename validation over fake collaborators: destination, name, permission and modify-access
// refusals with their alerts and withdrawn deletion marks, and the offline-folder boundary.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "FileSystem/Volume/Validation/DKMoveItemFactory.h"

namespace {

// Each test fills in-memory fakes with items, permissions and locks, runs a move through the real
// factory and validator, and then reads the recorded alerts and withdrawn deletion marks. This
// fake supplies the item and permission facts. A path missing from items is unknown, a folder
// missing from permissions grants nothing, and locking is enabled unless the path is listed as an
// exception.
class FakeContext final : public DKMoveValidationContext {
public:
    std::map<std::string, int> items;                  // path -> type
    std::map<std::string, int> permissions;            // folder -> granted bits
    std::set<std::string> uploading, lockingDisabled;
    std::vector<std::string> withdrawn;

    std::optional<int> itemType(const std::string& path) override
    {
        auto found = items.find(path);
        return found == items.end() ? std::nullopt : std::optional<int>(found->second);
    }
    bool hasPermission(const std::string& folder, int bits, std::string& errorMessage) override
    {
        auto found = permissions.find(folder);
        // All asked bits must be granted, not just some: with 2 granted and 3 asked, 2 & 3 is 2,
        // which differs from 3, so the answer is a denial.
        bool granted = found != permissions.end() && (found->second & bits) == bits;
        errorMessage = granted ? "" : "denied";
        return granted;
    }
    bool isUploadInProgress(const std::string& path) override { return uploading.contains(path); }
    void withdrawPendingDeletion(const std::string& path) override { withdrawn.push_back(path); }
    bool isLockingEnabled(const std::string& path) override { return !lockingDisabled.contains(path); }
    bool isMSApplication(const std::optional<std::string>& bundleId) override
    {
        return bundleId && bundleId->starts_with("com.microsoft.");
    }
};

// An owner is reported for a co-edited file as well as for a locked one, so alerts of both kinds
// can name a person.
class FakeLocks final : public DKMoveLockQueries {
public:
    std::set<std::string> coEdited, lockedByOther;
    bool isCollaborationActive(const std::string& path) override { return coEdited.contains(path); }
    bool isLockedByOtherUser(const std::string& path) override { return lockedByOther.contains(path); }
    std::optional<DKMoveLockOwner> remoteLockOwner(const std::string& path) override
    {
        if (!lockedByOther.contains(path) && !coEdited.contains(path))
            return std::nullopt;
        return DKMoveLockOwner{"7", "Ann", "Lee"};
    }
};

// Each alert becomes one line of text in call order, so a test can compare the kind, the path and
// the flags in a single string.
class RecordingAlerts final : public DKMoveAlerts {
public:
    std::vector<std::string> shown;
    void invalidMove(const std::string& destination) override { shown.push_back("invalid " + destination); }
    void itemNameCannotContain(const std::string& source, bool rename) override
    {
        shown.push_back("name " + source + (rename ? " rename" : ""));
    }
    void lackOfPermission(const std::string& path, std::optional<bool> rename) override
    {
        // The outer condition tests whether the optional holds a value, the inner one the value
        // itself: empty adds nothing, true adds " rename" and false adds " move".
        shown.push_back("permission " + path + (rename ? (*rename ? " rename" : " move") : ""));
    }
    void fileLocked(const std::string& path, bool rename, const std::optional<DKMoveLockOwner>& owner, bool collaboration) override
    {
        shown.push_back("locked " + path + (rename ? " rename" : "") + (owner ? " by " + owner->firstName : "") +
                        (collaboration ? " coediting" : ""));
    }
};

class MoveValidation : public ::testing::Test {
protected:
    // A new factory is built for each call over the same fakes, so changes made between two calls
    // take effect, while alerts and withdrawn marks add up over the whole test. Each refusal must
    // also fill in the POSIX error.
    bool canMove(const std::string& source, const std::string& destination, std::optional<std::string> bundleId = std::nullopt)
    {
        DKMoveItemFactory factory(m_context, m_alerts, m_locks, DKFileSystemItemValidator::makeDefault(), nullptr);
        Error error;
        bool allowed = factory.moveItemHandler().canMoveItem(source, destination, &error, {.applicationPath = {}, .bundleId = std::move(bundleId)});
        if (!allowed) {
            EXPECT_EQ(error.domain, "NSPOSIXErrorDomain");
            EXPECT_EQ(error.code, -1);
        }
        return allowed;
    }
    std::string lastAlert() { return m_alerts.shown.empty() ? "" : m_alerts.shown.back(); }

    FakeContext m_context;
    FakeLocks m_locks;
    RecordingAlerts m_alerts;
};

}  // namespace

TEST(DKMoveOperationType, ARenameKeepsTheFolderAndChangesTheName)
{
    EXPECT_TRUE((DKMoveOperationType{"/A/a.txt", "/A/A.txt"}.isRename()));
    // The folders /A and /a count as the same one, while the names are compared with their case:
    // a.txt to A.txt in the line above is a rename.
    EXPECT_TRUE((DKMoveOperationType{"/A/a.txt", "/a/b.txt"}.isRename()));
    EXPECT_FALSE((DKMoveOperationType{"/A/a.txt", "/B/b.txt"}.isRename()));
    // An unchanged path is not a rename, although the folder is the same.
    EXPECT_FALSE((DKMoveOperationType{"/A/a.txt", "/A/a.txt"}.isRename()));
}

TEST_F(MoveValidation, TopLevelDestinationsNeedAKnownItem)
{
    // Both folders grant 7, so a refusal here cannot come from missing permissions.
    m_context.permissions = {{"/Shared/Team", 7}, {"/Shared", 7}};
    m_context.items["/Shared/Team/Report.docx"] = 0;
    EXPECT_TRUE(canMove("/Shared/Team/Report.docx", "/Shared/Report.docx"));
    // The two moves differ in whether the source is listed in items: Report.docx is, New.docx is
    // not.
    EXPECT_FALSE(canMove("/Shared/Team/New.docx", "/Shared/New.docx"));
    EXPECT_EQ(lastAlert(), "invalid /Shared/New.docx");
}

TEST_F(MoveValidation, InvalidNamesAreRefusedAsRenames)
{
    m_context.permissions["/A"] = 7;
    // The colon makes the new name invalid. The folder stays the same, so the alert is marked as a
    // rename.
    EXPECT_FALSE(canMove("/A/a.txt", "/A/a:b.txt"));
    EXPECT_EQ(lastAlert(), "name /A/a.txt rename");
}

TEST_F(MoveValidation, PermissionsDependOnTheKindOfMove)
{
    m_context.items["/A/Report.docx"] = 0;
    // /A grants writing but not deleting, /B reading and writing; the cases below turn on that
    // difference.
    m_context.permissions = {{"/A", 2}, {"/B", 3}};
    EXPECT_TRUE(canMove("/A/a.txt", "/A/A.txt"));                 // rename in place: write
    EXPECT_TRUE(canMove("/A/Report.docx", "/A/Report.tmp"));      // rename to a local-only name: write
    EXPECT_FALSE(canMove("/A/Report.docx", "/B/Report.tmp"));     // out of /A: delete needed
    EXPECT_EQ(lastAlert(), "permission /A/Report.docx move");
    // The list holds exactly two entries, so the two allowed moves before withdrew nothing. The
    // refused one withdrew the destination first, then the source.
    EXPECT_EQ(m_context.withdrawn, (std::vector<std::string>{"/B/Report.tmp", "/A/Report.docx"}));
    m_context.uploading.insert("/A/Report.docx");
    EXPECT_TRUE(canMove("/A/Report.docx", "/B/Report.tmp"));      // ... unless its upload runs
    EXPECT_TRUE(canMove("/A/Report.docx", "/B/Report.docx"));
    m_context.permissions.erase("/B");
    EXPECT_FALSE(canMove("/A/Report.docx", "/B/Report.docx"));    // adding to /B needs read and write
    // /B grants nothing at this point, so success shows that a move between two local-only names
    // does not depend on its permission.
    EXPECT_TRUE(canMove("/A/x.tmp", "/B/y.tmp"));                 // local-only on both sides
}

TEST_F(MoveValidation, LockedAndCoEditedFilesCannotBeMoved)
{
    m_context.items["/A/a.docx"] = 0;
    m_context.permissions["/A"] = 7;
    m_locks.lockedByOther.insert("/A/a.docx");
    EXPECT_FALSE(canMove("/A/a.docx", "/A/b.docx"));
    EXPECT_EQ(lastAlert(), "locked /A/a.docx rename by Ann");
    EXPECT_EQ(m_context.withdrawn, (std::vector<std::string>{"/A/b.docx", "/A/a.docx"}));
    // The other user's lock is still set; with locking disabled for this path it no longer counts.
    m_context.lockingDisabled.insert("/A/a.docx");
    EXPECT_TRUE(canMove("/A/a.docx", "/A/b.docx"));
    // Co-editing blocks the move even though locking is still disabled for the path.
    m_locks.coEdited.insert("/A/a.docx");
    EXPECT_FALSE(canMove("/A/a.docx", "/A/b.docx"));
    EXPECT_EQ(lastAlert(), "locked /A/a.docx rename by Ann coediting");
}

TEST(DKMoveOriginValidator, KeepsItemsOnTheirSideOfTheOfflineBoundary)
{
    DKMoveOriginValidator validator([](const std::string& path) { return path.starts_with("/Offline"); });
    // The predicate is case-sensitive and calls only the first path offline, yet the move is
    // accepted, because the two folders differ in letter case alone.
    EXPECT_TRUE(validator.validate("/Offline/a.txt", "/offline/b.txt"));
    EXPECT_TRUE(validator.validate("/Offline/a.txt", "/Offline/Sub/a.txt"));
    // The source is offline and the destination is not, so the move would cross the boundary.
    EXPECT_FALSE(validator.validate("/Offline/a.txt", "/Online/a.txt"));
    EXPECT_TRUE(validator.validate("/Online/a.txt", "/Other/a.txt"));
}
