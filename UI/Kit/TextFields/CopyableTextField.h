// Single-line inputs that carry out the editing shortcuts themselves: Ctrl with exactly X, C, V or A
// cuts, copies, pastes or selects all; any other modifier together with Ctrl is left to the field's own
// handling. The secure variant hides what is typed and only pastes and selects all.
#pragma once

#include <QLineEdit>

class QKeyEvent;

// Main queue only.
class CopyableTextField : public QLineEdit {
public:
    enum class Kind { plain, secure };
    explicit CopyableTextField(Kind kind = Kind::plain, QWidget* parent = nullptr);

    // Carries out the shortcut of the key when it is one of the field's; true when it did.
    bool performKeyEquivalent(const QKeyEvent& event);
    Kind kind() const { return m_kind; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Set once in the constructor.
    const Kind m_kind;
};
