// A file row's icon over its table cell: the thumbnail's picture, else the kind's icon. Clicks go
// through to the row.
#pragma once

#include <memory>

class QWidget;
class Thumbnail;

class FileIconCell {
public:
    // A new widget for QTableView::setIndexWidget; the thumbnail's kind gives the icon shown while it
    // loads and when it brings no picture.
    static QWidget* make(const std::shared_ptr<Thumbnail>& thumbnail);
};
