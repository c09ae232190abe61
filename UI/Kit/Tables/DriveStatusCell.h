// The drives list's status cell: the drive's status text with its optional tooltip, and the row's more
// button, whose action the drives screen connects.
#pragma once

#include <optional>
#include <string>

#include <QWidget>

class QLabel;
class QToolButton;

// The cell's model: what the status column shows of a drive.
struct DriveStatusCellViewModel {
    std::string statusLabel;
    std::optional<std::string> tooltip;
};

class DriveStatusCell : public QWidget {
public:
    explicit DriveStatusCell(QWidget* parent = nullptr);
    // Fills the cell; a model without tooltip clears an earlier one (cells are reused).
    void configure(const DriveStatusCellViewModel& model);
    QLabel* statusTextField() const { return m_statusTextField; }
    QToolButton* moreButton() const { return m_moreButton; }

private:
    QLabel* m_statusTextField;
    QToolButton* m_moreButton;
};
