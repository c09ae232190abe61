// A label that runs an action when clicked: the clickable text beside a check box or a link.
#pragma once

#include <functional>

#include <QLabel>
#include <QMouseEvent>

// Main queue only.
class ClickableLabel final : public QLabel {
public:
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) { setCursor(Qt::PointingHandCursor); }
    void setOnClick(std::function<void()> action) { m_onClick = std::move(action); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};
