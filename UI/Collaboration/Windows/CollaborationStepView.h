// One numbered step row of the co-editing session window: the number, the step's picture, its title, a
// coloured badge with its state and the arrow towards the next step. A dimmed row is at half opacity; a
// row that slides comes forward to full opacity while its indent shrinks by the offset.
#pragma once

#include <optional>

#include <QLabel>
#include <QWidget>

#include "Components/Collaboration/CollaborationStep.h"

class CollaborationStepView : public QWidget {
public:
    static constexpr int kSlideMilliseconds = 500;

    explicit CollaborationStepView(QWidget* parent = nullptr);

    // Title, picture and number of the category; the state and its badge; the arrow hidden; dimmed when
    // disabled. indent: the row's starting offset to the right (a later slide takes it back).
    void configure(CollaborationStepCategory category, std::optional<CollaborationStepState> state, bool disabled, int indent = 0);
    // None: the badge is hidden; otherwise its colour and text follow the state (its visibility stays).
    void refreshState();
    void setState(std::optional<CollaborationStepState> state) { m_state = std::move(state); }
    const std::optional<CollaborationStepState>& state() const { return m_state; }
    void showArrow();
    // Moves the row horizontally by the offset (points) and fades it in, over half a second.
    void slide(int offset);
    // The row dressed for a paused step (the badge's colour says the rest).
    void setPausedStyle(bool paused);

    QLabel& titleLabel() const { return *m_titleLabel; }
    QLabel& numberLabel() const { return *m_numberLabel; }
    QLabel& stateLabel() const { return *m_stateLabel; }
    QWidget& stateContainer() const { return *m_stateContainer; }
    QLabel& arrowImage() const { return *m_arrowImage; }
    // 0.5 while dimmed, 1 once it came forward. The row's colours are blended towards the window's white
    // (no graphics effect: one caches its drawing, and the rows change under it).
    double opacity() const { return m_opacityLevel; }
    void setOpacity(double opacity);
    int indent() const { return m_indent; }

private:
    void setIndent(int indent);
    void applyStyle();
    void applyColors();

    QLabel* m_titleLabel;
    QLabel* m_numberLabel;
    QLabel* m_imageView;
    QLabel* m_stateLabel;
    QWidget* m_stateContainer;
    QLabel* m_arrowImage;
    std::optional<CollaborationStepCategory> m_category;
    double m_opacityLevel = 1.0;
    bool m_paused = false;
    std::optional<CollaborationStepState> m_state;
    int m_indent = 0;
};
