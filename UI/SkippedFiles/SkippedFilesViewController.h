// The skipped-files screen of the main window: the title, "Retry All" and the close button over the
// table of skips (a "New" and an "Earlier" section, each row the file and the reason with its time).
// A click on a row opens the file; its context menu (also under the row's more button) opens it, reveals
// it, opens the reason's article or cancels the upload and moves the file to the desktop after a
// confirmation. The list reloads while the
// screen shows whenever the provider announces new data; leaving marks everything listed as seen.
#pragma once

#include <memory>

#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesViewModel.h"

class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class GenericActionButton;
class DKThumbnailProvider;
template <typename Entry>
class GenericDataSourceModel;

// Main queue only. Owns its view model and data source; deleted when dismissed.
class SkippedFilesViewController : public QWidget {
public:
    static constexpr const char* kOwner = "SkippedFilesView";
    static constexpr int kHeaderHeight = 59;  // points; the generic screens' default is 46

    // `flow` gives the alerts, the URL opener and close(); the controller adds the confirmation dialog
    // and its own dismissal.
    SkippedFilesViewController(std::shared_ptr<Provider<SkippedFilesEntry>> provider,
                               SkippedFilesViewModel::Collaborators collaborators, SkippedFilesViewModel::Flow flow,
                               QWidget* parent = nullptr);
    ~SkippedFilesViewController() override;

    // The pictures of image rows (from their local copies); none: every row shows its kind's icon. Set
    // before the screen shows.
    void setThumbnailProvider(std::shared_ptr<DKThumbnailProvider> provider);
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

    const std::shared_ptr<GenericDataSource<SkippedFilesEntry>>& dataSource() const { return m_dataSource; }
    const std::shared_ptr<SkippedFilesViewModel>& viewModel() const { return m_viewModel; }
    GenericActionButton& actionButton() const { return *m_actionButton; }
    QTableView& tableView() const { return *m_table; }
    // The move-to-desktop confirmation on screen, or null.
    QMessageBox* confirmation() const;
    // Loads finished since the screen was made (tests wait on it).
    int loadCount() const { return m_loadCount; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void dataSourceDidLoad();
    void applySpans();
    QWidget* moreButtonCell(int row);
    QWidget* fileIconCell(const SkippedFilesEntry& entry);
    std::vector<std::vector<SkippedFilesEntry>> sections() const;
    void showConfirmation(const SkippedFilesViewModel::Confirmation& confirmation,
                          std::function<void(SkippedFilesViewModel::ConfirmationOutcome)> action);

    // Set once in the constructor.
    std::shared_ptr<GenericDataSource<SkippedFilesEntry>> m_dataSource;
    std::shared_ptr<SkippedFilesViewModel> m_viewModel;
    GenericDataSourceModel<SkippedFilesEntry>* m_model;
    QLabel* m_titleLabel;
    GenericActionButton* m_actionButton;
    QToolButton* m_closeButton;
    QTableView* m_table;
    // Main queue only.
    std::unique_ptr<RefreshToken> m_refreshToken;
    QPointer<QMessageBox> m_confirmation;  // a child, deleted when it closes
    QPointer<QMenu> m_shownMenu;           // a child, deleted when it closes
    std::shared_ptr<DKThumbnailProvider> m_thumbnailProvider;  // none: kind icons only
    int m_loadCount = 0;
    bool m_dismissed = false;
};
