// The search box: a single-line input with a small image button floating over its trailing end; while a
// search runs, a spinner takes the button's place (the same spinner each time).
#pragma once

#include <QWidget>

#include "UI/Kit/Buttons/HoverableButton.h"

class CopyableTextField;
class SpinnerView;

// Main queue only.
class TextInputWithButton : public QWidget {
public:
    static constexpr int kButtonSize = 14;
    static constexpr int kButtonMargin = 12;

    explicit TextInputWithButton(QWidget* parent = nullptr);

    void showProgress();
    void hideProgress();

    CopyableTextField& textField() const { return *m_textField; }
    CursorAwareButton& button() const { return *m_button; }
    // The spinner, made on first use; null before.
    SpinnerView* progressIndicator() const { return m_progressIndicator; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Set once in the constructor; children.
    CopyableTextField* m_textField;
    QWidget* m_buttonContainer;
    // The arrow cursor over it, not the field's I-beam.
    CursorAwareButton* m_button;
    // Main queue only; a child once made.
    SpinnerView* m_progressIndicator = nullptr;
};
