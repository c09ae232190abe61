/*
 * Each key press is first tried as a shortcut, and only a press that performKeyEquivalent() turns
 * down goes on to QLineEdit.
 */
#include "UI/Kit/TextFields/CopyableTextField.h"

#include <QKeyEvent>

CopyableTextField::CopyableTextField(Kind kind, QWidget* parent) : QLineEdit(parent), m_kind(kind)
{
    if (m_kind == Kind::secure)
        setEchoMode(QLineEdit::Password);
}

bool CopyableTextField::performKeyEquivalent(const QKeyEvent& event)
{
    // Ctrl alone: with Shift, Alt or Meta it is another shortcut (keypad keys still count).
    if (event.type() != QEvent::KeyPress || (event.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    const bool secure = m_kind == Kind::secure;
    switch (event.key()) {
    case Qt::Key_X:
        // Returning false passes the key on to QLineEdit, whose own cut and copy do nothing in
        // password echo mode.
        if (secure)
            return false;
        cut();
        return true;
    case Qt::Key_C:
        if (secure)
            return false;
        copy();
        return true;
    case Qt::Key_V:
        paste();
        return true;
    case Qt::Key_A:
        selectAll();
        return true;
    default:
        return false;
    }
}

void CopyableTextField::keyPressEvent(QKeyEvent* event)
{
    if (performKeyEquivalent(*event)) {
        // Accepting the event keeps a handled shortcut from travelling on to the parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
