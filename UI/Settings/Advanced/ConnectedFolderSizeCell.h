// A connected folder's size cell: the size of the local folder and, beside it, the row's more button,
// which opens the folder's actions. The size is the outlet "sizeTextField" of
// connectedFolderSizeCellStyle.
#pragma once

#include <string>

#include <QWidget>

#include "Components/DrivesSettings/SizeCellContents.h"

class QLabel;
class QPushButton;

// Main queue only.
class ConnectedFolderSizeCell : public QWidget {
public:
    using Object = SizeCellContents;
    static std::string reuseIdentifier() { return "ConnectedFolderSizeCell"; }
    static ConnectedFolderSizeCell* make() { return new ConnectedFolderSizeCell; }

    explicit ConnectedFolderSizeCell(QWidget* parent = nullptr);
    void configure(const SizeCellContents& contents);

    QLabel* sizeTextField() const { return m_sizeTextField; }
    QPushButton* moreButton() const { return m_moreButton; }

private:
    QLabel* m_sizeTextField;
    QPushButton* m_moreButton;
};
