// One progress step of the co-editing session window: which step it is, its state (a row may have none
// yet) and whether it is dimmed; with the texts, images and badge colours of each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// In the order the window lists them.
enum class CollaborationStepCategory : int { processingFile = 0, connectWithCloud = 1, beginToCoEdit = 2 };

enum class CollaborationPausedReason : int { noConnection = 0 };

// The upload failure reasons (0 to 20) the session gives a meaning to; any other is a general error.
namespace CollaborationFailureReason {
inline constexpr int permissionDenied = 1;
inline constexpr int fileLocked = 8;
inline constexpr int noConnection = 9;
inline constexpr int fileRemoved = 19;
// "Try again" retries the skipped upload of these.
inline bool isRetryable(int reason) { return reason == permissionDenied || reason == fileLocked; }
}  // namespace CollaborationFailureReason

// Value type.
class CollaborationStepState {
public:
    enum class Kind : int { working = 0, failed = 1, ready = 2, next = 3, paused = 4 };

    static CollaborationStepState working(double progress) { return {Kind::working, progress, 0}; }
    static CollaborationStepState failed(int reason) { return {Kind::failed, 0, reason}; }
    static CollaborationStepState ready() { return {Kind::ready, 0, 0}; }
    static CollaborationStepState next() { return {Kind::next, 0, 0}; }
    static CollaborationStepState paused(CollaborationPausedReason reason = CollaborationPausedReason::noConnection)
    {
        return {Kind::paused, 0, static_cast<int>(reason)};
    }

    Kind kind() const { return m_kind; }
    bool is(Kind kind) const { return m_kind == kind; }
    double progress() const { return m_progress; }  // working
    int reason() const { return m_reason; }         // failed

    // Same kind; working: equal progress (a NaN equals nothing); failed: equal reason; paused: always.
    bool operator==(const CollaborationStepState& other) const;

    // The badge's text, in capitals, and its fill colour (0xRRGGBB).
    std::string badgeText() const;
    std::uint32_t badgeColor() const;
    // For logs and test names: "working(0.5)", "failed(9)", "ready", ...
    std::string description() const;

private:
    CollaborationStepState(Kind kind, double progress, int reason) : m_kind(kind), m_progress(progress), m_reason(reason) {}

    Kind m_kind;
    double m_progress;
    int m_reason;
};

// Value type.
struct CollaborationStep {
    CollaborationStepCategory category = CollaborationStepCategory::processingFile;
    std::optional<CollaborationStepState> state;
    bool disabled = false;

    static std::string title(CollaborationStepCategory category);
    static std::string imageName(CollaborationStepCategory category);
    // "1", "2", "3".
    static std::string numberText(CollaborationStepCategory category);
};

// Upper-cased by Unicode's full case mapping in the root locale (badges and panel titles).
std::string collaborationCapitals(const std::string& text);
