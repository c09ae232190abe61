// Onboarding tips on screen: the tip's view (title, description, accessory line, action and dismiss
// buttons) in a popover window beside the control it points at, and a veil over the rest of the window
// (white at half opacity, taking no clicks) that leaves the control itself free. A click on the control,
// the action button or the dismiss button answers the tip once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QFrame>
#include <QPointer>

#include "Components/UIKit/Onboarding/OnboardingTips.h"

class QLabel;
class GenericActionButton;

// The control a tip points at; it may go away while the tip waits.
class WidgetTipAnchor final : public OnboardingTipAnchor {
public:
    explicit WidgetTipAnchor(QWidget* widget) : m_widget(widget) {}
    bool isInWindow() const override;
    QWidget* widget() const { return m_widget; }

private:
    QPointer<QWidget> m_widget;
};

class OnboardingTipViewController : public QFrame {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "OnboardingTipViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(const OnboardingTip&, const TipPopoverStyle&, QWidget*)>;
    static constexpr const char* kPopoverIdentifier = "OnboardingTip-Popover";

    OnboardingTipViewController(const OnboardingTip& tip, const TipPopoverStyle& style, QWidget* parent = nullptr);

    std::function<void()> action;
    std::function<void()> onDismiss;

private:
    // The labels' and buttons' looks from the tip style its presenter took from the theme.
    void applyStyle(const TipPopoverStyle& style);

    QLabel* m_titleLabel;
    QLabel* m_descriptionLabel;
    QLabel* m_accessoryLabel;
    GenericActionButton* m_actionButton;
    GenericActionButton* m_dismissButton;
};

// Main queue only. The answer reaches the centre on the next turn of the event loop, so the tip's widgets
// are never destroyed inside their own click handlers.
class QtOnboardingTipPresenter final : public OnboardingTipPresenter {
public:
    std::unique_ptr<OnboardingTipPresentation> present(const OnboardingTip& tip, const std::shared_ptr<OnboardingTipAnchor>& anchor,
                                                       const TipPopoverStyle& style,
                                                       std::function<void(OnboardingTip::ActionOrigin)> answered) override;
};
