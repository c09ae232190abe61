// What the co-editing session window shows for a state of its processing step: the explanation panel,
// the row of actions, the description line and its icon; and how a new state reaches a window that
// shows an older one (kept, rebuilt from scratch, or shown).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Components/Collaboration/CollaborationStep.h"

// Value type.
struct CollaborationReasonTexts {
    std::string title;  // in capitals
    std::string body;
    bool paused = false;  // dressed as a pause rather than a failure

    // The panel of an upload failure reason (9: offline; 1, 8, 19: their own; others: a general error).
    static CollaborationReasonTexts forFailure(int reason);
    // The panel of a lost connection.
    static CollaborationReasonTexts forPause();
    bool operator==(const CollaborationReasonTexts&) const = default;
};

// Value type.
struct CollaborationSessionScreen {
    enum class Action : int { progressIndicator = 0, cancel = 1, tryAgain = 2, continueCollaboration = 3 };
    enum class Update : int {
        keep = 0,     // the state shown stays (the same state, or the offline failure, which stays until the window closes)
        restart = 1,  // the document changed after it was ready: the session rebuilds the window
        show = 2,     // the window shows the new state
    };

    std::optional<CollaborationReasonTexts> reason;  // none: the panel is hidden
    std::vector<Action> actions;                     // the action row, in order (empty: nothing)
    std::string description;
    bool showsIcon = true;
    bool processingPaused = false;     // the processing row in the paused dress
    bool playsReadySequence = false;   // ready: the steps slide on and end with readySequenceEnd()

    static CollaborationSessionScreen forState(const CollaborationStepState& state);
    // The last part of the ready sequence: the action row holds "Continue" and the description says so.
    static CollaborationSessionScreen readySequenceEnd();
    // old: the processing row's state shown now (none before the first update).
    static Update update(const std::optional<CollaborationStepState>& old, const CollaborationStepState& now);

    // The three rows as the window first lists them.
    static std::vector<CollaborationStep> initialSteps();

    static std::string actionTitle(Action action);
};
