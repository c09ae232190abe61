// Onboarding tips: small popovers that point at one control of the main window, explain it and offer an
// action button and, optionally, a dismiss button. The tips centre shows one tip at a time and queues the
// others, asks the tips storage whether a tip may appear at all, and records a tip that was acted on or
// dismissed as done so that it does not come back. The windows (popover, veil over the window) sit behind
// OnboardingTipPresenter; everything here is plain C++ and runs on the main queue.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Components/UIKit/Theme/Theme.h"

class UserDefaults;

struct OnboardingTipId {
    std::string id;
    bool operator==(const OnboardingTipId&) const = default;
    auto operator<=>(const OnboardingTipId&) const = default;
};

// The recorded state of a tip, stored as its integer.
enum class OnboardingTipState { undecided = 0, done = 1, enabled = 2 };

// The edge of the anchor at which a tip opens.
enum class OnboardingTipEdge { minX = 0, minY = 1, maxX = 2, maxY = 3 };

struct OnboardingTip {
    // What ended the tip.
    enum class ActionOrigin { button = 0, dimissButton = 1, view = 2 };
    using Action = std::function<void(ActionOrigin)>;

    OnboardingTipId id;
    std::optional<std::string> title;          // absent shows as empty
    std::string description;
    std::optional<std::string> button;         // absent: the generic "OK"
    std::optional<std::string> dismissButton;  // absent: no dismiss button
    std::string accessory;
    OnboardingTipEdge edge = OnboardingTipEdge::minX;
    Action action;
    bool enabledByDefault = false;
};

class OnboardingTipsStorage {
public:
    virtual ~OnboardingTipsStorage() = default;
    virtual void enableTip(const std::string& id) = 0;
    virtual void disableTip(const std::string& id) = 0;  // records done
    virtual OnboardingTipState tipState(const std::string& id) const = 0;
    // Enabled: shown; done: never; undecided: the tip's own default.
    virtual bool isTipEnabled(const OnboardingTip& tip) const;
};

// The user's defaults: one integer under the tip's identifier (2 enabled, 1 done; anything else reads as
// undecided).
class UserDefaultsTipsStorage final : public OnboardingTipsStorage {
public:
    explicit UserDefaultsTipsStorage(std::shared_ptr<UserDefaults> defaults);
    void enableTip(const std::string& id) override;
    void disableTip(const std::string& id) override;
    OnboardingTipState tipState(const std::string& id) const override;

private:
    const std::shared_ptr<UserDefaults> m_defaults;
};

// The test harness's store: a tip may show exactly when its identifier is among the enabled ones, whatever
// was recorded.
class InMemoryTipsStorage final : public OnboardingTipsStorage {
public:
    explicit InMemoryTipsStorage(std::set<std::string> enabledIdentifiers);
    void enableTip(const std::string& id) override;
    void disableTip(const std::string& id) override;
    OnboardingTipState tipState(const std::string& id) const override;
    bool isTipEnabled(const OnboardingTip& tip) const override;

private:
    std::set<std::string> m_enabled;
    std::set<std::string> m_done;
};

// The control a tip points at.
class OnboardingTipAnchor {
public:
    virtual ~OnboardingTipAnchor() = default;
    virtual bool isInWindow() const = 0;
};

// A tip on screen (its popover and veil); closing it removes both and reports nothing.
class OnboardingTipPresentation {
public:
    virtual ~OnboardingTipPresentation() = default;
    virtual void close() = 0;
};

class OnboardingTipPresenter {
public:
    virtual ~OnboardingTipPresenter() = default;
    // Shows the tip at the anchor in the style its screen took from the theme; `answered` runs once with what ended it (its action button, dismiss
    // button, or a click on the anchor). Null when it cannot be shown (the anchor left its window).
    virtual std::unique_ptr<OnboardingTipPresentation> present(const OnboardingTip& tip, const std::shared_ptr<OnboardingTipAnchor>& anchor,
                                                               const TipPopoverStyle& style,
                                                               std::function<void(OnboardingTip::ActionOrigin)> answered) = 0;
};

// One per application, shared by the screens that show or settle tips. Main queue only; no lock.
class OnboardingTipsCenter final : public std::enable_shared_from_this<OnboardingTipsCenter> {
public:
    static std::shared_ptr<OnboardingTipsCenter> create(std::shared_ptr<OnboardingTipsStorage> storage,
                                                        std::shared_ptr<OnboardingTipPresenter> presenter);

    // Shows the tip now, or after the tips before it; nothing when the storage does not allow it or the
    // same tip is shown or waiting.
    void showTip(OnboardingTip tip, std::shared_ptr<OnboardingTipAnchor> anchor, TipPopoverStyle style);
    // The tip was acted on or is obsolete: closed or dropped from the queue, and recorded as done.
    void markTipAsDone(const std::string& id);
    // Closes the tip on screen without recording anything, and shows the next waiting one.
    void closeShownTip();
    void dismissAllTips();
    // Shows the tip on screen again at its anchor (after its window was reopened).
    void representShownTip();

    std::optional<std::string> shownTipId() const;
    bool isQueued(const std::string& id) const;
    const std::shared_ptr<OnboardingTipsStorage>& storage() const { return m_storage; }

private:
    struct Entry {
        OnboardingTip tip;
        std::shared_ptr<OnboardingTipAnchor> anchor;
        TipPopoverStyle style;
    };
    struct Shown {
        Entry entry;
        std::unique_ptr<OnboardingTipPresentation> presentation;
    };

    OnboardingTipsCenter(std::shared_ptr<OnboardingTipsStorage> storage, std::shared_ptr<OnboardingTipPresenter> presenter);
    void present(Entry entry);
    void answered(const OnboardingTip& tip, OnboardingTip::ActionOrigin origin);

    const std::shared_ptr<OnboardingTipsStorage> m_storage;
    const std::shared_ptr<OnboardingTipPresenter> m_presenter;
    std::deque<Entry> m_queue;
    std::optional<Shown> m_shown;
};
