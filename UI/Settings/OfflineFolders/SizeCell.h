// An offline folder's size cell: its size on disk, or "Calculating..." and "Removing..." in its place,
// right-aligned; the text is the outlet "sizeTextField" of sizeCellStyle.
#pragma once

#include <string>

#include <QWidget>

#include "Components/DrivesSettings/SizeCellContents.h"

class QLabel;

// Main queue only.
class SizeCell : public QWidget {
public:
    using Object = SizeCellContents;
    static std::string reuseIdentifier() { return "SizeCell"; }
    static SizeCell* make() { return new SizeCell; }

    explicit SizeCell(QWidget* parent = nullptr);
    void configure(const SizeCellContents& contents);

    QLabel* sizeTextField() const { return m_sizeTextField; }

private:
    QLabel* m_sizeTextField;
};
