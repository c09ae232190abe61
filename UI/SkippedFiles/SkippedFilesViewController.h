// The skipped-files screen of the main window, one of the generic list screens: the close button, the
// title and "Retry All" over the table of skips (a "New" and an "Earlier" section, each row a file cell
// and a reason cell with its time and more button). A click on a row opens the file, on its folder line
// reveals it, on its reason opens the reason's article; the row's context menu (also under its more
// button) opens it, reveals it, opens the article or cancels the upload and moves the file to the
// desktop after a confirmation. The row under the pointer is highlighted; the pointer on a row's reason
// shows the reason in a hover tooltip. The list reloads while the
// screen shows whenever the provider announces new data; leaving marks everything listed as seen.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QMessageBox>
#include <QPoint>
#include <QPointer>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesViewModel.h"
#include "UI/Kit/Tables/CellColumnRegistry.h"
#include "UI/Kit/Tables/GenericViewController.h"

#include <QMenu>
class QToolButton;
class OVThumbnailsProvider;
class Thumbnail;
template <typename Entry>
class GenericDataSourceModel;

// Main queue only. Owns its view model and data source; deleted when dismissed.
class SkippedFilesViewController : public GenericViewController, public GenericTableViewContextMenuDelegate {
public:
    static constexpr const char* kOwner = "SkippedFilesView";
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "SkippedFilesViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<Provider<SkippedFilesEntry>>, SkippedFilesViewModel::Collaborators,
                                                                   SkippedFilesViewModel::Flow, QWidget*)>;
    static constexpr int kHeaderHeight = 59;  // points; the generic screens' default is 46
    static constexpr int kFileRowHeight = 44;  // points

    // `flow` gives the alerts, the URL opener and the screen's flow delegate (the reason tooltip and
    // close()); the controller adds the confirmation dialog and its own dismissal.
    SkippedFilesViewController(std::shared_ptr<Provider<SkippedFilesEntry>> provider,
                               SkippedFilesViewModel::Collaborators collaborators, SkippedFilesViewModel::Flow flow,
                               QWidget* parent = nullptr);
    ~SkippedFilesViewController() override;

    // The pictures of image rows (from their local copies); none: every row shows its kind's icon. Set
    // before the screen shows.
    void setThumbnailProvider(std::shared_ptr<OVThumbnailsProvider> provider);
    // Asks the provider for the first page; the table and "Retry All" follow when it arrives.
    void reload();
    // Takes the screen off the main window (the close button, after "Retry All").
    void dismissSkippedFiles();

    // The row actions; a row that is no entry does nothing.
    void didClickRow(int row);
    // The entry's context menu (made anew, owned by the caller); null for a header row.
    std::unique_ptr<QMenu> contextMenu(int row);
    // Shows the entry's context menu at the point without waiting for a choice (the menu deletes itself
    // when it closes); the row's more button shows it below its bottom-left corner.
    void popUpContextMenu(int row, const QPoint& globalPosition);
    void moreButtonClicked(int row);
    // The context menu on screen, or null.
    QMenu* shownContextMenu() const { return m_shownMenu.data(); }
    void retryAllClicked();
    // The row's reason in the flow's hover tooltip at the global point (through the model's flow
    // delegate); a row that is no entry shows none. hideTooltip() asks the flow to take it away.
    void showReasonTooltip(int row, QPoint global);
    void hideTooltip();

    const std::shared_ptr<GenericDataSource<SkippedFilesEntry>>& dataSource() const { return m_dataSource; }
    const std::shared_ptr<SkippedFilesViewModel>& viewModel() const { return m_viewModel; }
    GenericActionButton& actionButton() const { return *GenericViewController::actionButton(); }
    GenericTableView& tableView() const { return *GenericViewController::tableView(); }
    QToolButton& closeButton() const { return *m_closeButton; }
    // The row under the pointer, or none.
    const std::optional<IndexPath>& highlighted() const { return m_highlighted; }
    // The move-to-desktop confirmation on screen, or null.
    QMessageBox* confirmation() const;
    // Loads finished since the screen was made (tests wait on it).
    int loadCount() const { return m_loadCount; }

    // The generic screen's hooks.
    int headerHeight() const override { return kHeaderHeight; }
    void setAccessibilityIdentifiers() override;
    void setTexts() override;
    void configureTableView() override;
    // The base styles, the close button's tint and the cells' styles (in place: a reload would start
    // the rows' picture loads again).
    void applyTheme(const Theme& theme) override;
    void actionButtonClicked() override { retryAllClicked(); }
    void highlightRow(const IndexPath& indexPath) override;
    void removeHighlight() override;
    void didSelectRow(const IndexPath& indexPath) override;
    std::unique_ptr<QMenu> menuForRow(GenericTableView& tableView, const IndexPath& indexPath) override;

protected:
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void dataSourceDidLoad();
    // Row heights, the header rows' spans and every row's cells, after each reset of the table.
    void placeCells();
    std::vector<std::string> columnIdentifiers() const;
    std::shared_ptr<Thumbnail> thumbnail(const SkippedFilesEntry& entry);
    std::optional<SkippedFilesEntry> entryAt(int row) const;
    std::vector<std::vector<SkippedFilesEntry>> sections() const;
    void showConfirmation(const SkippedFilesViewModel::Confirmation& confirmation,
                          std::function<void(SkippedFilesViewModel::ConfirmationOutcome)> action);

    // Set once in the constructor.
    std::shared_ptr<GenericDataSource<SkippedFilesEntry>> m_dataSource;
    std::shared_ptr<SkippedFilesViewModel> m_viewModel;
    GenericDataSourceModel<SkippedFilesEntry>* m_model;
    QToolButton* m_closeButton;
    CellColumnRegistry<SkippedFilesEntry> m_cells;
    // Main queue only.
    std::unique_ptr<RefreshToken> m_refreshToken;
    QPointer<QMessageBox> m_confirmation;  // a child, deleted when it closes
    QPointer<QMenu> m_shownMenu;           // a child, deleted when it closes
    std::shared_ptr<OVThumbnailsProvider> m_thumbnailProvider;  // none: kind icons only
    std::optional<IndexPath> m_highlighted;
    int m_loadCount = 0;
    bool m_dismissed = false;
};
