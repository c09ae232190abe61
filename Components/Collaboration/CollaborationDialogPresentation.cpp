#include "Components/Collaboration/CollaborationDialogPresentation.h"

#include <algorithm>
#include <cmath>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"
#include "Components/Collaboration/CollaborationStep.h"
#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "PartnerIntegrations/IntegrationIdentity.h"

namespace {

constexpr const char* kDesktopCollaborationAppId = "mscollabdesktop";

// Characters, not bytes: the list's width follows what the user reads.
std::size_t characterCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

CollaborationIntegrationEntry CollaborationIntegrationEntry::make(const IntegrationWrapperForCollaboration& wrapper)
{
    const auto& integration = wrapper.integration;
    CollaborationIntegrationEntry entry;
    entry.title = integration.editorName() ? CollaborationStrings::coEditInApp(*integration.editorName()) : integration.text();
    const auto limit = partnerkit::fileSizeLimit(integration);
    const OVCollaboration* collaboration = wrapper.lock && wrapper.lock->collaboration() ? &*wrapper.lock->collaboration() : nullptr;
    if (collaboration && collaboration->appId != integration.appId()) {
        std::optional<std::string> sessionEditor;
        if (wrapper.integrationAssociatedWithLock)
            sessionEditor = wrapper.integrationAssociatedWithLock->editorName();
        entry.tooltip = CollaborationStrings::incompatibleIntegrationToJoinCollaboration(sessionEditor, integration.editorName());
    } else if (limit) {
        entry.tooltip = CollaborationStrings::fileTooBig(integration.collaborationProviderName(), *limit * 1024);
    }
    // A running session can be joined only through its own application; otherwise a size limit bars it.
    entry.enabled = collaboration ? collaboration->appId == integration.appId() : !limit;
    return entry;
}

std::string CollaborationDialogPresentation::documentCaption() const { return collaborationCapitals(GenericStrings::document()); }
std::string CollaborationDialogPresentation::folderCaption() const { return collaborationCapitals(GenericStrings::folder()); }

std::string CollaborationDialogPresentation::fileName() const { return CloudPath::lastComponent(path); }

std::string CollaborationDialogPresentation::folderPath() const { return CloudPath::parent(path); }

std::string CollaborationDialogPresentation::messageFor(const CollaborationDialogViewModel& viewModel)
{
    if (!viewModel.lockOwner)
        return CollaborationStrings::startCollaborationDescription();
    const auto& owner = *viewModel.lockOwner;
    if (!viewModel.userId || *viewModel.userId == owner.id)
        return CollaborationStrings::joinCollaborationOwnerDescription();
    return CollaborationStrings::joinCollaboration(owner.firstName + " " + owner.lastName, owner.email);
}

std::string CollaborationDialogPresentation::confirmTitleFor(const std::optional<partnerkit::Integration>& chosen)
{
    if (!chosen)
        return CollaborationStrings::coEditInButton();
    if (chosen->editorName() && chosen->appId() != kDesktopCollaborationAppId)
        return CollaborationStrings::coEditInApp(*chosen->editorName());
    return CollaborationStrings::coEditWithOthersButton();
}

int CollaborationDialogPresentation::listWidthFor(const std::vector<CollaborationIntegrationEntry>& entries)
{
    std::size_t longest = 0;
    for (const auto& entry : entries)
        longest = std::max(longest, characterCount(entry.title));
    return std::max(285, static_cast<int>(std::lround(7.2 * static_cast<double>(longest))));
}

CollaborationDialogPresentation CollaborationDialogPresentation::forViewModel(const CollaborationDialogViewModel& viewModel)
{
    CollaborationDialogPresentation presentation;
    presentation.path = viewModel.localPath;
    presentation.title = viewModel.lockOwner ? CollaborationStrings::joinCoEditTitle() : CollaborationStrings::coEditTitle();
    presentation.message = messageFor(viewModel);
    presentation.confirmTitle = confirmTitleFor(viewModel.integration);
    presentation.cancelTitle = viewModel.lockOwner ? CollaborationStrings::readOnlyModeButton() : CollaborationStrings::workOnYourOwnButton();
    if (!viewModel.checkboxPrompt.empty()) {
        presentation.checkboxLabel = CollaborationStrings::alwaysPerformInApp(viewModel.checkboxPrompt);
        presentation.checkboxEmphasisLength = viewModel.checkboxPrompt.size();
    }
    presentation.showsDropdown = !viewModel.integration;
    for (const auto& wrapper : viewModel.integrations)
        presentation.entries.push_back(CollaborationIntegrationEntry::make(wrapper));
    presentation.listWidth = listWidthFor(presentation.entries);
    return presentation;
}

CollaborationDialogPresentation CollaborationDialogPresentation::forMessage(std::string path, std::string title, std::string body,
                                                                            std::string confirmTitle, std::string cancelTitle)
{
    CollaborationDialogPresentation presentation;
    presentation.path = std::move(path);
    presentation.title = std::move(title);
    presentation.message = std::move(body);
    presentation.confirmTitle = std::move(confirmTitle);
    presentation.cancelTitle = std::move(cancelTitle);
    return presentation;
}
