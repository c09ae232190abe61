// The part of every dropdown that does not depend on its item type: the face in the layout, the list's
// frameless window attached to a corner of the face, opening and closing on a click on the face, and
// closing on a press anywhere else in the application (the press still reaches what it was meant for;
// nothing grabs the input).
#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "Components/UIKit/Dropdown/DropdownAnchor.h"

// Main queue only. Owns the face (a child) and the list (in its window, made on first opening).
class DropdownBase : public QWidget {
public:
    ~DropdownBase() override;

    // Opens the list by the face; nothing when already open or when the dropdown is in no window.
    void expand();
    // Closes the list; nothing when it is closed.
    void collapse();
    bool isExpanded() const;

    void setAnchor(DropdownAnchor anchor) { m_anchor = anchor; }
    void setDirection(DropdownDirection direction) { m_direction = direction; }
    void setShouldExpand(std::function<bool()> shouldExpand) { m_shouldExpand = std::move(shouldExpand); }
    void setOnExpand(std::function<void()> onExpand) { m_onExpand = std::move(onExpand); }
    void setOnCollapse(std::function<void()> onCollapse) { m_onCollapse = std::move(onCollapse); }
    // Whether a click on the face opens the dropdown; writing it restyles the face and closes the list.
    bool isDropdownEnabled() const { return m_isEnabled; }
    void setDropdownEnabled(bool enabled);

    QWidget& face() const { return *m_face; }
    QWidget& list() const { return *m_list; }
    // The list's window; made on first use and kept.
    QWidget& contentsWindow();

protected:
    DropdownBase(QWidget* face, QWidget* list, QWidget* parent);
    // Passes the enabled state to the face and applies the theme to it again.
    virtual void faceEnabledChanged(bool enabled) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clickRecognized();
    void startClickMonitor();
    void stopClickMonitor();

    // Set once in the constructor.
    QWidget* const m_face;  // a child
    QWidget* const m_list;  // in the contents window once made; owned until then
    // Main queue only.
    std::unique_ptr<QWidget> m_contentsWindow;
    std::unique_ptr<QWidget> m_unshownList;  // the list until the first opening
    bool m_monitoring = false;
    bool m_isEnabled = true;
    DropdownAnchor m_anchor = DropdownAnchor::bottomLeft;
    DropdownDirection m_direction = DropdownDirection::down;
    std::function<bool()> m_shouldExpand = [] { return true; };
    std::function<void()> m_onExpand = [] {};
    std::function<void()> m_onCollapse = [] {};
};
