// The action button of the login pages: a flat button whose title gets a spinner to its left while the
// button is disabled (a request runs).
#pragma once

#include <string>

#include <QWidget>

#include "UI/Kit/Buttons/GenericActionButton.h"

class QLabel;
class QHBoxLayout;
class SpinnerView;

class LoginButtonView : public QWidget {
public:
    static constexpr int kIndicatorSize = 25;
    static constexpr int kIndicatorSpacing = 8;

    explicit LoginButtonView(QWidget* parent = nullptr);

    void setTitle(const std::string& title);
    // False shows the spinner left of the title, 8 points apart; true removes both.
    void setButtonEnabled(bool enabled);
    bool isButtonEnabled() const { return m_isEnabled; }
    // On the clickable surface and the title; the view itself keeps none.
    void setAccessibilityIdentifier(const std::string& identifier);
    void setTitleStyle(const char* style);

    GenericActionButton& actionButton() { return *m_actionButton; }
    QLabel& titleLabel() { return *m_titleLabel; }
    bool showsIndicator() const;
    QSize sizeHint() const override { return {260, 38}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    GenericActionButton* m_actionButton;
    QWidget* m_titleContainer;
    QHBoxLayout* m_titleLayout;
    QWidget* m_indicatorContainer;
    SpinnerView* m_indicator = nullptr;
    QLabel* m_titleLabel;
    bool m_isEnabled = true;
};
