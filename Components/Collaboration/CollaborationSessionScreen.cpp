/*
 * Turns a state of the processing step into plain data for the window, and decides whether a new
 * state may replace the one on show. Nothing here draws or remembers anything: each function
 * builds its result from its arguments and the fixed texts. A ready document is shown in two
 * parts, first the progress row with playsReadySequence set, then the screen from readySequenceEnd
 * with the continue action. Failures and pauses fill the same panel, and its paused flag tells
 * them apart.
 */
#include "Components/Collaboration/CollaborationSessionScreen.h"

#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "Components/Search/SearchStrings.h"
#include "Components/Strings/GenericStrings.h"

CollaborationReasonTexts CollaborationReasonTexts::forFailure(int reason)
{
    using namespace CollaborationFailureReason;
    // Handled ahead of the switch because the offline failure has a title of its own; the other
    // reasons share the title below and differ only in the body.
    if (reason == noConnection)
        return {collaborationCapitals(CollaborationStrings::coEditingUnavailableOfflineErrorTitle()),
                CollaborationStrings::noConnectionErrorDescription(), false};
    const auto title = collaborationCapitals(CollaborationStrings::failedToLaunchCoEditingErrorTitle());
    switch (reason) {
    case permissionDenied: return {title, CollaborationStrings::permissionDeniedErrorDescription(), false};
    case fileLocked: return {title, CollaborationStrings::fileLockedErrorDescription(), false};
    case fileRemoved: return {title, CollaborationStrings::fileRemovedErrorDescription(), false};
    default: return {title, CollaborationStrings::generalErrorDescription(), false};
    }
}

CollaborationReasonTexts CollaborationReasonTexts::forPause()
{
    return {collaborationCapitals(CollaborationStrings::noInternetConnectionErrorTitle()),
            CollaborationStrings::noInternetConnectionErrorDescription(), true};
}

CollaborationSessionScreen CollaborationSessionScreen::forState(const CollaborationStepState& state)
{
    CollaborationSessionScreen screen;
    switch (state.kind()) {
    case CollaborationStepState::Kind::working:
        screen.actions = {Action::progressIndicator};
        screen.description = CollaborationStrings::preparingFile(state.progress());
        break;
    case CollaborationStepState::Kind::failed:
        screen.reason = CollaborationReasonTexts::forFailure(state.reason());
        screen.actions = {Action::cancel};
        // Reasons 1 and 8 pass: failed(8) offers cancel and then try again, while failed(19)
        // offers cancel alone.
        if (CollaborationFailureReason::isRetryable(state.reason()))
            screen.actions.push_back(Action::tryAgain);
        // A failure shows neither the icon nor a description.
        screen.showsIcon = false;
        break;
    case CollaborationStepState::Kind::ready:
        screen.actions = {Action::progressIndicator};
        // A ready state stores 0 as its progress, so the full 1.0 is passed here by hand;
        // state.progress() would describe a file not yet begun.
        screen.description = CollaborationStrings::preparingFile(1.0);
        screen.playsReadySequence = true;
        break;
    // Keeps the defaults: no panel, no actions, an empty description and the icon visible.
    case CollaborationStepState::Kind::next: break;
    case CollaborationStepState::Kind::paused:
        screen.reason = CollaborationReasonTexts::forPause();
        screen.description = CollaborationStrings::userActionStep();
        screen.processingPaused = true;
        break;
    }
    return screen;
}

CollaborationSessionScreen CollaborationSessionScreen::readySequenceEnd()
{
    CollaborationSessionScreen screen;
    screen.actions = {Action::continueCollaboration};
    screen.description = CollaborationStrings::fileIsReadyStep();
    return screen;
}

CollaborationSessionScreen::Update CollaborationSessionScreen::update(const std::optional<CollaborationStepState>& old,
                                                                      const CollaborationStepState& now)
{
    if (old && *old == now)
        return Update::keep;
    // Once the offline failure is on show, no later state replaces it: failed(9) followed by
    // working(0.2) is kept, whereas failed(8) followed by working(0.2) is shown.
    if (old && old->is(CollaborationStepState::Kind::failed) && old->reason() == CollaborationFailureReason::noConnection)
        return Update::keep;
    // Ready after ready was already kept by the equality test above. That test has to come first,
    // or each refresh of a finished document would rebuild the window.
    if (old && old->is(CollaborationStepState::Kind::ready))
        return Update::restart;
    return Update::show;
}

std::vector<CollaborationStep> CollaborationSessionScreen::initialSteps()
{
    // Only the processing row starts enabled. The last row has no state at all, which is not the
    // same as next.
    return {{CollaborationStepCategory::processingFile, CollaborationStepState::working(0), false},
            {CollaborationStepCategory::connectWithCloud, CollaborationStepState::next(), true},
            {CollaborationStepCategory::beginToCoEdit, std::nullopt, true}};
}

std::string CollaborationSessionScreen::actionTitle(Action action)
{
    switch (action) {
    case Action::progressIndicator: return {};
    case Action::cancel: return CollaborationStrings::cancelCollaborationTitle();
    case Action::tryAgain: return SearchStrings::tryAgain();
    case Action::continueCollaboration: return GenericStrings::continueButton();
    }
    return {};
}
