// A section header of the skipped-files list: the section's title ("New", "Earlier") with, above the
// later sections, a separator line. The parts are the outlets "titleLabel" and "separatorLine" of
// skippedFilesHeaderCellStyle.
#pragma once

#include <string>

#include <QWidget>

#include "Components/UIKit/SkippedFiles/SkippedFilesEntry.h"
#include "UI/Kit/Tables/CellColumnRegistry.h"

class QLabel;

// Main queue only.
class SkippedHeaderCell : public QWidget {
public:
    using Object = SectionHeaderModel<SkippedFilesEntry>;
    static std::string reuseIdentifier() { return "SkippedHeaderCell"; }
    static SkippedHeaderCell* make() { return new SkippedHeaderCell; }

    explicit SkippedHeaderCell(QWidget* parent = nullptr);
    // The section's title; the separator shows above every section but the first.
    void configure(const Object& model);

    QLabel* titleLabel() const { return m_titleLabel; }
    QWidget* separatorLine() const { return m_separatorLine; }

private:
    QLabel* m_titleLabel;
    QWidget* m_separatorLine;
};
