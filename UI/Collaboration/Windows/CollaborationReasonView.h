// The co-editing session window's explanation panel: why co-editing failed, or that the connection is
// gone, in a box dressed as a failure (red) or as a pause (orange).
#pragma once

#include <QLabel>
#include <QWidget>

#include "Components/Collaboration/CollaborationSessionScreen.h"

class CollaborationReasonView : public QWidget {
public:
    explicit CollaborationReasonView(QWidget* parent = nullptr);

    void configure(const CollaborationReasonTexts& texts);
    // Showing a shown panel and hiding a hidden one do nothing.
    void showAnimated();
    void hideAnimated();

    QLabel& titleLabel() const { return *m_titleLabel; }
    QLabel& descriptionLabel() const { return *m_descriptionLabel; }
    bool isPausedStyle() const { return m_paused; }

private:
    QLabel* m_titleLabel;
    QLabel* m_descriptionLabel;
    QWidget* m_containerView;
    bool m_paused = false;
};
