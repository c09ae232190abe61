// A file or folder row's cell: the kind icon (the thumbnail's picture once it loads, the image kind's
// icon until then) beside the name over the folder that holds the item. A reused cell shows the
// placeholder again until its new thumbnail arrives. The name is "FileCell-Title", the folder
// "FileCell-Subtitle".
#pragma once

#include <string>

#include <QWidget>

#include "Components/UIKit/DataSource/FileCellViewModel.h"

class HoverableButton;
class MimeTypeIconView;

// Main queue only.
class FileCell : public QWidget {
public:
    using Object = FileCellViewModel;
    static std::string reuseIdentifier() { return "FileCell"; }
    static FileCell* make() { return new FileCell; }

    explicit FileCell(QWidget* parent = nullptr);
    void configure(const FileCellViewModel& model);
    // Back to the image kind's placeholder (before a new row's thumbnail).
    void prepareForReuse();

    HoverableButton* nameButton() const { return m_nameButton; }
    HoverableButton* pathButton() const { return m_pathButton; }
    MimeTypeIconView* mimeTypeIconView() const { return m_mimeTypeIconView; }

private:
    HoverableButton* m_nameButton;
    HoverableButton* m_pathButton;
    MimeTypeIconView* m_mimeTypeIconView;
};
