// The recents list of the home tab: the header (title and skipped-files button), the rows of the list model (transfers first,
// then recent files) and the placeholders for an empty list, no drive added, no drive mounted and the
// first load. Clicking a row opens its file, its folder button reveals it, its share button shares it.
// The list reloads when the provider's refresh notifier fires. The skipped-files button shows the sync
// status's count of skipped files, and only while there is one at least; it presents the skipped files.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include <QPoint>
#include <QWidget>

#include "Components/Recents/HomeDependencies.h"
#include "Components/Recents/RecentsListModel.h"
#include "Components/Recents/RecentsViewModel.h"
#include "Components/UIKit/DataSource/RefreshNotifier.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class QTimer;
class GenericActionButton;
class InProgressPlaceholderView;
class HomeFileCell;
class TooltipCenter;

// Main queue only. Owns its list model and view model.
class RecentsViewController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "RecentsViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(const HomeDependencies&, QWidget*)>;
    static constexpr const char* kOwner = "Recents";

    RecentsViewController(const HomeDependencies& dependencies, QWidget* parent = nullptr);
    ~RecentsViewController() override;

    void reload();
    const std::shared_ptr<RecentsListModel>& listModel() const { return m_listModel; }
    const std::shared_ptr<RecentsViewModel>& viewModel() const { return m_viewModel; }

    // The row actions (the click, the two buttons); a row of -1 or beyond the last does nothing.
    void didClickRow(int row);
    void pathButtonClicked(int row);
    void shareClicked(int row);
    void skippedFilesClicked();
    // The hover tooltip of a row at a point on the screen: its full modification date over the timestamp,
    // its drive and path over the folder button; hideTooltip() takes it away.
    void showTooltip(int row, bool timestamp, QPoint global);
    void hideTooltip();
    TooltipCenter& tooltipCenter() const { return *m_tooltips; }
    void setTooltipCenter(std::unique_ptr<TooltipCenter> center);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyModel();
    void showSkippedCount(int count);
    void highlightRow(int row);
    void showThumbnail(HomeFileCell& cell, const RecentsEntry& entry);
    // The loading skeleton, made on first use with the list's size at that moment (its rows are made
    // once, so it waits until the view is shown and laid out).
    InProgressPlaceholderView* progressPlaceholder();

    // Set once in the constructor.
    std::shared_ptr<RecentsListModel> m_listModel;
    std::shared_ptr<RecentsViewModel> m_viewModel;
    std::shared_ptr<RefreshNotifier> m_notifier;
    std::shared_ptr<OVThumbnailsProvider> m_thumbnailProvider;  // none: kind icons only
    QWidget* m_header;
    QLabel* m_titleLabel;
    GenericActionButton* m_skippedFilesButton;
    QStackedWidget* m_pages;
    QListWidget* m_list;
    QWidget* m_noFilesPlaceholder;
    QWidget* m_noDrivesPlaceholder;
    QWidget* m_connectDrivePlaceholder;
    QWidget* m_progressPage;
    QTimer* m_transferTimer;
    // Main queue only.
    std::unique_ptr<TooltipCenter> m_tooltips;
    std::unique_ptr<RefreshToken> m_refreshToken;
    InProgressPlaceholderView* m_progressPlaceholder = nullptr;  // child of m_progressPage, made on first use
    int m_highlighted = -1;
    // The list's rows per section as last logged: (transfers, in transfer, recent files).
    std::tuple<int, int, int> m_loggedRows{-1, -1, -1};
};
