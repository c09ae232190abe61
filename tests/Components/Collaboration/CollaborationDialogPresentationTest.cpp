// The co-editing dialog's texts for its view model (who holds the running session, which integration is
// chosen, whether the answer can be remembered) and the dropdown's entries (their titles, tool tips and
// whether they can be chosen), with the list's width.
#include <gtest/gtest.h>

#include "Components/Collaboration/CollaborationDialogPresentation.h"
#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "tests/Components/OpenFileManager/OpenFileFakes.h"

namespace {

// The name is fixed, so messages can expect "Bea Kim". Tests vary the id, which decides whether
// the session is the user's own, and the e-mail, which is added in brackets when present.
OVFileLockOwner owner(const std::string& id, std::optional<std::string> email = std::nullopt)
{
    return OVFileLockOwner{id, "Bea", "Kim", std::move(email)};
}

// The star unwraps the parse result, so the JSON here must stay valid. The lock lists integration
// e1 whatever application is passed in.
std::optional<RemoteFileLock> sessionLock(const std::string& appId)
{
    return *RemoteFileLockBridge::fromJson({{"collaboration", {{"appId", appId}, {"integrationIds", {"e1"}}}}});
}

// The limit and the fact that it was hit are separate entries. The extra braces make
// limitationsHit an array holding one object, not an object.
const nlohmann::json kSizeLimited = {{"limitations", {{"sizeKB", 2048}}}, {"limitationsHit", {{{"key", "sizeKB"}}}}};

}  // namespace

TEST(CollaborationDialogTexts, TitleMessageAndAnswersFollowTheLockOwnerAndTheChosenIntegration)
{
    // The lock owner, user id and integration are the inputs; the four strings are the texts they
    // must lead to.
    struct Case {
        const char* name;
        std::optional<OVFileLockOwner> lockOwner;
        std::optional<std::string> userId;
        std::optional<partnerkit::Integration> integration;
        std::string title, message, confirm, cancel;
    };
    const auto word = makeIntegration("msword", "e1", 1, {{"editorName", "Word Online"}});
    const auto desktop = makeIntegration("mscollabdesktop", "e2", 1, {{"editorName", "Word"}});
    const auto unnamed = makeIntegration("other", "e3", 1);
    // Without a lock owner the confirm title names the chosen editor. With one, the session is the
    // user's own if the ids match, and also if the user's id is unknown, as in the third row. The
    // confirm title is then general and doesn't name the editor, although the second row has one.
    // A session of another user names that person, and with no integration chosen the confirm
    // title ends in dots.
    const Case cases[] = {
        {"nobody's session", std::nullopt, "42", word, "Co-edit with Orvane",
         "You can choose whether you would like to co-edit or work on your own.", "Co-edit in Word Online", "Lock and work on your own"},
        {"own session", owner("42"), "42", desktop, "Co-editing session in progress",
         "You have already started co-editing this file. Join the ongoing session here.", "Co-edit with others", "Preview in read-only mode"},
        {"owner taken to be the user", owner("7"), std::nullopt, unnamed, "Co-editing session in progress",
         "You have already started co-editing this file. Join the ongoing session here.", "Co-edit with others", "Preview in read-only mode"},
        {"another user", owner("7"), "42", std::nullopt, "Co-editing session in progress", "Bea Kim has already started co-editing this file.",
         "Co-edit in...", "Preview in read-only mode"},
        {"another user with e-mail", owner("7", "bea@example.com"), "42", std::nullopt, "Co-editing session in progress",
         "Bea Kim (bea@example.com) has already started co-editing this file.", "Co-edit in...", "Preview in read-only mode"},
    };
    for (const auto& c : cases) {
        // The rows share one loop, so the name tells which of them failed.
        SCOPED_TRACE(c.name);
        CollaborationDialogViewModel model{"/mnt/d1/Shared/Plan.docx", {}, c.integration, c.userId, c.lockOwner, "LibreOffice Writer"};
        auto dialog = CollaborationDialogPresentation::forViewModel(model);
        EXPECT_EQ(dialog.title, c.title);
        EXPECT_EQ(dialog.message, c.message);
        EXPECT_EQ(dialog.confirmTitle, c.confirm);
        EXPECT_EQ(dialog.cancelTitle, c.cancel);
        EXPECT_EQ(dialog.showsDropdown, !c.integration) << "no chosen integration: the dropdown replaces the confirm button";
    }
}

TEST(CollaborationDialogTexts, TheDocumentAndTheRememberRowComeFromThePathAndThePrompt)
{
    CollaborationDialogViewModel model{"/mnt/d1/Shared/Plan.docx", {}, std::nullopt, std::nullopt, std::nullopt, "LibreOffice Writer"};
    auto dialog = CollaborationDialogPresentation::forViewModel(model);
    EXPECT_EQ(dialog.fileName(), "Plan.docx");
    EXPECT_EQ(dialog.folderPath(), "/mnt/d1/Shared");
    EXPECT_EQ(dialog.documentCaption(), "DOCUMENT");
    EXPECT_EQ(dialog.folderCaption(), "FOLDER");
    ASSERT_TRUE(dialog.checkboxLabel);
    EXPECT_EQ(*dialog.checkboxLabel, "Always perform this action for LibreOffice Writer");
    // The emphasised part is given as a length counted from the end of the label. Here it is 18
    // characters, exactly the application's name, so the name has to stay last in the sentence.
    EXPECT_EQ(dialog.checkboxLabel->substr(dialog.checkboxLabel->size() - dialog.checkboxEmphasisLength), "LibreOffice Writer");

    // An empty prompt removes the row altogether instead of leaving a label without a name.
    model.checkboxPrompt.clear();
    EXPECT_FALSE(CollaborationDialogPresentation::forViewModel(model).checkboxLabel) << "a plain dialog has no remember row";
    // A plain message keeps an empty cancel title as it is, with no default text filled in, and
    // has no dropdown.
    auto message = CollaborationDialogPresentation::forMessage("/mnt/d1/A.docx", "T", "B", "OK", "");
    EXPECT_FALSE(message.showsDropdown);
    EXPECT_TRUE(message.cancelTitle.empty());
}

TEST(CollaborationDialogEntries, ARunningSessionOrASizeLimitDecidesWhetherAnEntryCanBeChosen)
{
    // A copy, because the shared constant lacks the editor name that the expected title needs.
    auto limited = kSizeLimited;
    limited["editorName"] = "Word Online";
    const auto word = makeIntegration("msword", "e1", 1, {{"editorName", "Word Online"}});
    const auto wordLimited = makeIntegration("msword", "e1", 1, limited);
    const auto docs = makeIntegration("gdocs", "e9", 1, {{"editorName", "Docs"}});
    struct Case {
        const char* name;
        IntegrationWrapperForCollaboration wrapper;
        std::optional<std::string> tooltip;
        bool enabled;
    };
    // A size limit alone disables the entry, but a running session of the same application keeps
    // it enabled while the tool tip still gives the limit, 2048 KB or 2,097,152 bytes. A session
    // of another application disables it, even though the lock lists e1, the id of the Word entry
    // too. If that other integration isn't known, the tool tip says "Microsoft" in place of its
    // editor name.
    const Case cases[] = {
        {"free", {word, std::nullopt, std::nullopt}, std::nullopt, true},
        {"size limit", {wordLimited, std::nullopt, std::nullopt}, CollaborationStrings::fileTooBig(std::nullopt, 2048 * 1024), false},
        {"own application's session, size limit", {wordLimited, sessionLock("msword"), word},
         CollaborationStrings::fileTooBig(std::nullopt, 2048 * 1024), true},
        {"another application's session", {word, sessionLock("gdocs"), docs},
         "Current co-editing session was started in Docs. You cannot join this session via Word Online.", false},
        {"another application's session, unknown", {word, sessionLock("gdocs"), std::nullopt},
         "Current co-editing session was started in Microsoft. You cannot join this session via Word Online.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = CollaborationIntegrationEntry::make(c.wrapper);
        // The title depends on the entry's own integration, so it stays the same whatever session
        // or limit applies.
        EXPECT_EQ(entry.title, "Co-edit in Word Online");
        EXPECT_EQ(entry.tooltip, c.tooltip);
        EXPECT_EQ(entry.enabled, c.enabled);
    }
    EXPECT_EQ(CollaborationIntegrationEntry::make({makeIntegration("x", "e", 1), std::nullopt, std::nullopt}).title, "Edit in x")
        << "without an editor name the integration's text";
}

TEST(CollaborationDialogEntries, TheListIsAtLeast285PointsAnd7Point2PerCharacterOfTheLongestTitle)
{
    // Only the title's length matters for the width, so a single entry with a repeated letter is
    // enough.
    auto entries = [](std::size_t length) { return std::vector<CollaborationIntegrationEntry>{{std::string(length, 'a'), {}, true}}; };
    EXPECT_EQ(CollaborationDialogPresentation::listWidthFor({}), 285);
    // 30 characters need 30 × 7.2 = 216 points, so the minimum of 285 applies, as it does for an
    // empty list. 50 characters need 360 and exceed it. The change comes between 39 characters
    // (280.8) and 40 (288).
    EXPECT_EQ(CollaborationDialogPresentation::listWidthFor(entries(30)), 285);
    EXPECT_EQ(CollaborationDialogPresentation::listWidthFor(entries(50)), 360);
}
