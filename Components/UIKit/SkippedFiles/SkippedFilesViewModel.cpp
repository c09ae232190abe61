#include "Components/UIKit/SkippedFiles/SkippedFilesViewModel.h"

#include "Common/Logger/Logger.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesStrings.h"

namespace {

constexpr double kSectionHeaderHeight = 36.0;  // points, for each shown section header

}  // namespace

std::shared_ptr<SkippedFilesViewModel> SkippedFilesViewModel::create(Collaborators collaborators, Flow flow)
{
    return std::shared_ptr<SkippedFilesViewModel>(new SkippedFilesViewModel(std::move(collaborators), std::move(flow)));
}

SkippedFilesViewModel::SkippedFilesViewModel(Collaborators collaborators, Flow flow)
    : m_collaborators(std::move(collaborators)), m_flow(std::move(flow))
{
}

double SkippedFilesViewModel::headerHeight(int section, const std::vector<SkippedFilesEntry>& entries, bool newSectionHasEntries)
{
    switch (skipSectionFromRawValue(section).value_or(static_cast<SkipSection>(-1))) {
    case SkipSection::newSkips:
        return entries.empty() ? 0.0 : kSectionHeaderHeight;
    case SkipSection::earlier:
        // Without new skips the earlier ones are listed without a header.
        return !entries.empty() && newSectionHasEntries ? kSectionHeaderHeight : 0.0;
    }
    return 0.0;
}

std::string SkippedFilesViewModel::headerTitle(int section)
{
    return section == 0 ? SkippedFilesStrings::sectionNew() : SkippedFilesStrings::sectionEarlier();
}

bool SkippedFilesViewModel::headerShowsSeparator(int section) { return section != 0; }

std::vector<SkippedFilesEntry> SkippedFilesViewModel::allEntries(const std::vector<std::vector<SkippedFilesEntry>>& sections)
{
    std::vector<SkippedFilesEntry> all;
    for (int section : {0, 1})
        if (section < static_cast<int>(sections.size()))
            all.insert(all.end(), sections[section].begin(), sections[section].end());
    return all;
}

std::vector<SkippedFilesViewModel::MenuItem> SkippedFilesViewModel::contextMenu(const SkippedFilesEntry& entry) const
{
    const bool keys = isRunningUITests();
    std::vector<MenuItem> items;
    if (!entry.isFolder())
        items.push_back({MenuAction::openFile, SkippedFilesStrings::contextMenuOpen(), keys ? "F" : ""});
    items.push_back({MenuAction::openFolder, SkippedFilesStrings::contextMenuOpenFolder(), keys ? "O" : ""});
    items.push_back({MenuAction::viewReason, SkippedFilesStrings::contextMenuViewReason(), keys ? "R" : ""});
    items.push_back({MenuAction::ignore, SkippedFilesStrings::contextMenuIgnore(), keys ? "I" : ""});
    return items;
}

void SkippedFilesViewModel::didLoad(const std::vector<std::vector<SkippedFilesEntry>>& sections)
{
    if (m_collaborators.skippedFilesManager && !sections.empty())
        m_collaborators.skippedFilesManager->markOpened(sections[0]);
}

void SkippedFilesViewModel::willDisappear(const std::vector<std::vector<SkippedFilesEntry>>& sections)
{
    if (m_collaborators.skippedFilesManager)
        m_collaborators.skippedFilesManager->markViewed(allEntries(sections));
}

void SkippedFilesViewModel::alert(const std::string& text, AlertKind kind) const
{
    if (m_flow.showAlert)
        m_flow.showAlert(text, kind);
}

void SkippedFilesViewModel::closeFlow() const
{
    if (auto delegate = m_flow.flowDelegate.lock())
        delegate->close();
    else if (m_flow.close)
        m_flow.close();
}

void SkippedFilesViewModel::showReasonTooltip(const SkippedFilesEntry& entry, SkippedFilesFlowControllerProtocol::Point point) const
{
    if (auto delegate = m_flow.flowDelegate.lock())
        delegate->showReasonTooltip(entry, point);
}

void SkippedFilesViewModel::hideTooltip() const
{
    if (auto delegate = m_flow.flowDelegate.lock())
        delegate->hideTooltip();
}

void SkippedFilesViewModel::showInFinder(const SkippedFilesEntry& entry) { interact(entry, false); }

void SkippedFilesViewModel::openFile(const SkippedFilesEntry& entry) { interact(entry, true); }

void SkippedFilesViewModel::interact(const SkippedFilesEntry& entry, bool open)
{
    if (m_collaborators.hasInternetConnection && !m_collaborators.hasInternetConnection()) {
        alert(GenericStrings::noConnection(), AlertKind::error);
        return;
    }
    auto interactor = m_collaborators.fileSystemInteractor;
    if (!interactor)
        return;
    std::weak_ptr<SkippedFilesViewModel> weakSelf = weak_from_this();
    // The interactor waits for the mount and the opener: off the main queue, the answer back on it.
    m_collaborators.workQueue->async([weakSelf, interactor, entry, open, mainQueue = m_collaborators.mainQueue] {
        bool done = open ? interactor->openFile(entry.path, entry.driveId) : interactor->showInFinder(entry.path, entry.driveId);
        if (!done)
            return;  // the screen stays open
        mainQueue->async([weakSelf] {
            if (auto self = weakSelf.lock())
                self->closeFlow();
        });
    });
}

void SkippedFilesViewModel::openHelpArticle(int reason)
{
    auto address = SkippedFilesStrings::helpArticleAddress(reason, m_collaborators.helpCentreBase);
    if (!address || !m_flow.openURL)
        return;
    std::weak_ptr<SkippedFilesViewModel> weakSelf = weak_from_this();
    m_flow.openURL(*address, [weakSelf, mainQueue = m_collaborators.mainQueue] {
        mainQueue->async([weakSelf] {
            if (auto self = weakSelf.lock())
                self->closeFlow();
        });
    });
}

void SkippedFilesViewModel::retryUploads(const std::vector<SkippedFilesEntry>& entries)
{
    if (m_collaborators.isInterfaceEnabled && !m_collaborators.isInterfaceEnabled()) {
        alert(SkippedFilesStrings::noInternetConnection(), AlertKind::warning);
        return;
    }
    if (m_collaborators.isSyncEnabled && !m_collaborators.isSyncEnabled()) {
        alert(SkippedFilesStrings::syncDisabled(), AlertKind::warning);
        return;
    }
    if (m_collaborators.skippedFilesManager)
        m_collaborators.skippedFilesManager->retryUploads(entries);
    if (m_flow.dismiss)
        m_flow.dismiss();
}

void SkippedFilesViewModel::moveToDesktop(const std::vector<SkippedFilesEntry>& entries)
{
    auto migrator = m_collaborators.uploadingFilesMigrator;
    if (!migrator)
        return;
    std::weak_ptr<SkippedFilesViewModel> weakSelf = weak_from_this();
    const auto count = static_cast<std::int64_t>(entries.size());
    migrator->migrateSkippedFiles(entries, [weakSelf, count, mainQueue = m_collaborators.mainQueue](
                                               std::optional<UploadingFilesMigrator::Failures> failures) {
        mainQueue->async([weakSelf, count, failures = std::move(failures)] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (failures && !failures->empty()) {
                Logger::sharedLogger()->error("Unable to migrate skipped files", nlohmann::json(*failures));
                self->alert(SkippedFilesStrings::moveFailed(), AlertKind::error);
                return;
            }
            self->alert(SkippedFilesStrings::ignored(count), AlertKind::info);
        });
    });
}

void SkippedFilesViewModel::confirmMoveToDesktop(const SkippedFilesEntry& entry, std::vector<SkippedFilesEntry> allListed)
{
    if (!m_flow.showConfirmation)
        return;
    Confirmation confirmation{SkippedFilesStrings::confirmationTitle(), SkippedFilesStrings::confirmationMessage(),
                              SkippedFilesStrings::confirmationCheckbox(), GenericStrings::continueButton(),
                              GenericStrings::cancel()};
    // The confirmation holds the model and the entries until it answers.
    m_flow.showConfirmation(confirmation, [self = shared_from_this(), entry, allListed = std::move(allListed)](ConfirmationOutcome outcome) {
        if (!outcome.confirmed)
            return;
        self->moveToDesktop(outcome.checkboxTicked ? allListed : std::vector<SkippedFilesEntry>{entry});
    });
}
