// One row of the recents list: the kind icon, the file's name, then either the timestamp and folder
// buttons or the transfer's progress (a filled bar with both sizes, or a moving bar with the total), and
// the share button while the pointer is over a row that offers sharing.
#pragma once

#include <functional>

#include <QWidget>

#include "Components/Recents/HomeFileCellViewModel.h"

class QLabel;
class QPushButton;
class GenericActionButton;
class ProgressBarView;
class IndeterminateProgressBar;

// Main queue only.
class HomeFileCell : public QWidget {
public:
    static constexpr int kRowHeight = 55;

    explicit HomeFileCell(QWidget* parent = nullptr);
    void configure(const HomeFileCellViewModel& model);
    void setHighlighted(bool highlighted);

    std::function<void()> onPathClicked;
    std::function<void()> onShareClicked;

private:
    void updateShareButton();

    QLabel* m_icon;
    QLabel* m_nameLabel;
    QPushButton* m_timestampButton;
    QPushButton* m_pathButton;
    QLabel* m_progressLabel;
    ProgressBarView* m_progressBar;
    IndeterminateProgressBar* m_secondaryProgressBar;
    GenericActionButton* m_shareButton;
    bool m_sharingEnabled = false;
    bool m_highlighted = false;
};
