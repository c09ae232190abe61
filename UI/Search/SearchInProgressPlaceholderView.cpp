#include "UI/Search/SearchInProgressPlaceholderView.h"

#include <QPalette>
#include <QResizeEvent>

#include "UI/Kit/Tables/SkeletonView.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

constexpr int kBarHeight = 12;

SkeletonView* makeSkeleton(QWidget* parent, QRect frame)
{
    auto* skeleton = new SkeletonView(parent);
    skeleton->setGeometry(frame);
    return skeleton;
}

}  // namespace

SearchInProgressRowView::SearchInProgressRowView(QWidget* parent) : QWidget(parent)
{
    // The bars line up under the table's columns: the icon, then the name over the path, the date's two
    // lines and the owner's two lines, each pair on the square's top and bottom edges.
    constexpr int kSquare = 30;
    constexpr int squareTop = (kHeight - kSquare) / 2;
    constexpr int squareBottom = squareTop + kSquare;
    const QRect square(22, squareTop, kSquare, kSquare);
    const QRect fileName(square.x() + kSquare + 15, squareTop, 127, kBarHeight);
    const QRect path(fileName.x(), squareBottom - kBarHeight, 136, kBarHeight);
    const QRect datePrimary(fileName.x() + fileName.width() + 41, squareTop, 75, kBarHeight);
    const QRect dateSecondary(datePrimary.x(), squareBottom - kBarHeight, 46, kBarHeight);
    const QRect ownerPrimary(datePrimary.x() + datePrimary.width() + 27, squareTop, 58, kBarHeight);
    const QRect ownerSecondary(ownerPrimary.x(), squareBottom - kBarHeight, 79, kBarHeight);
    for (const QRect& frame : {square, fileName, path, datePrimary, dateSecondary, ownerPrimary, ownerSecondary})
        m_skeletons.push_back(makeSkeleton(this, frame));
    setFixedHeight(kHeight);
}

SearchInProgressPlaceholderView::SearchInProgressPlaceholderView(QSize size, QWidget* parent) : QWidget(parent)
{
    AccessibilityIdentifier::set(*this, "Search-SearchProgress");
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    resize(size);
    // The header line over the file, date and owner columns.
    constexpr int kHeaderTop = 7;
    const QRect file(15, kHeaderTop, 45, kBarHeight);
    const QRect date(file.x() + file.width() + 175, kHeaderTop, 78, kBarHeight);
    const QRect owner(date.x() + date.width() + 24, kHeaderTop, date.width(), kBarHeight);
    for (const QRect& frame : {file, date, owner})
        m_header.push_back(makeSkeleton(this, frame));
    const int count = std::max(0, size.height()) / kRowHeight + 1;
    for (int index = 0; index < count; ++index) {
        auto* row = new SearchInProgressRowView(this);
        row->setGeometry(0, kFirstRowTop + index * kRowHeight, size.width(), kRowHeight);
        m_rows.push_back(row);
    }
    layoutRows();
}

void SearchInProgressPlaceholderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

void SearchInProgressPlaceholderView::layoutRows()
{
    // A row that does not fit below the others waits out of sight until the view grows.
    for (auto* row : m_rows) {
        row->resize(width(), kRowHeight);
        row->setVisible(row->y() + kRowHeight <= height());
    }
}

void SearchInProgressPlaceholderView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    for (auto* skeleton : m_header)
        skeleton->startAnimating();
    for (auto* row : m_rows)
        for (auto* skeleton : row->skeletons())
            skeleton->startAnimating();
}

void SearchInProgressPlaceholderView::stopAnimating()
{
    m_animating = false;
    for (auto* skeleton : m_header)
        skeleton->stopAnimating();
    for (auto* row : m_rows)
        for (auto* skeleton : row->skeletons())
            skeleton->stopAnimating();
}
