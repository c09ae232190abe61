// The base of every login page: after construction the owner calls load(), which sets the controls'
// accessibility identifiers and texts and styles them, in that order.
#pragma once

#include <string>

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

class LoginBaseViewController : public QWidget {
public:
    explicit LoginBaseViewController(QWidget* parent = nullptr);

    // Once, before the page is shown.
    void load();
    // The page has been placed in the window (the field that wants focus takes it).
    virtual void didAppear() {}

    // The page's name in the log (its scene's identifier, "PasswordViewController"); empty when unnamed.
    void setPageName(std::string name) { m_pageName = std::move(name); }
    const std::string& pageName() const { return m_pageName; }

protected:
    virtual void setupAccessibility() {}
    virtual void setupTexts() {}
    virtual void applyTheme() {}
    virtual void didLoad() {}

    // Helpers of the pages' layouts.
    QLabel* addLabel(QVBoxLayout& layout);
    QPushButton* addLinkButton(QVBoxLayout& layout);

private:
    bool m_loaded = false;
    std::string m_pageName;
};
