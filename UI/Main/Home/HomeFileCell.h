// One row of the recents list: the kind icon (an image's picture when it has one), the file's name, then either the timestamp and folder
// buttons or the transfer's progress (a filled bar with both sizes, or a moving bar with the total), and
// the share button while the pointer is over a row that offers sharing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include "Components/Recents/HomeFileCellViewModel.h"

class QLabel;
class QPushButton;
class GenericActionButton;
class ProgressBarView;
class IndeterminateProgressBar;
class Thumbnail;
class ThumbnailLoadOperation;

// Main queue only.
class HomeFileCell : public QWidget {
public:
    static constexpr int kRowHeight = 55;

    explicit HomeFileCell(QWidget* parent = nullptr);
    void configure(const HomeFileCellViewModel& model);
    void setHighlighted(bool highlighted);
    // The row's picture over its kind icon (after configure): loaded once per key (the file), shown again
    // at once on later calls with the same key. clearThumbnail() leaves the kind icon.
    void showThumbnail(const std::shared_ptr<Thumbnail>& thumbnail, const std::string& key);
    void clearThumbnail();

    std::function<void()> onPathClicked;
    std::function<void()> onShareClicked;
    // The pointer came over the timestamp (true) or the folder button (false), at a point on the screen;
    // and left it.
    std::function<void(bool timestamp, QPoint global)> onTooltipRequested;
    std::function<void()> onTooltipEnded;

    QPushButton& timestampButton() const { return *m_timestampButton; }
    QPushButton& pathButton() const { return *m_pathButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    std::string m_thumbnailKey;
    std::optional<QPixmap> m_thumbnailPixmap;
    std::shared_ptr<ThumbnailLoadOperation> m_thumbnailLoad;  // released: a late picture is not shown
    bool m_sharingEnabled = false;
    bool m_highlighted = false;
};
