#include "UI/Kit/Tables/InProgressPlaceholderView.h"

#include <algorithm>

#include "UI/Kit/Tables/SkeletonView.h"

InProgressRowView::InProgressRowView(QWidget* parent)
    : QWidget(parent),
      m_squareView(new SkeletonView(this)),
      m_lowerLeftRectangleView(new SkeletonView(this)),
      m_upperRectangleView(new SkeletonView(this)),
      m_lowerRightRectangleView(new SkeletonView(this))
{
}

void InProgressRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    constexpr int kTop = 12;
    constexpr int kBottom = 9;
    constexpr int kBarHeight = 12;
    const int squareHeight = std::max(height() - kTop - kBottom, 0);
    m_squareView->setGeometry(23, kTop, 29, squareHeight);
    const int textLeft = m_squareView->geometry().right() + 1 + 16;
    const int squareBottom = kTop + squareHeight;
    m_upperRectangleView->setGeometry(textLeft, kTop, 145, kBarHeight);
    m_lowerLeftRectangleView->setGeometry(textLeft, squareBottom - kBarHeight, 168, kBarHeight);
    // The right bar ends at the row's edge when the row is narrower than the bars.
    const int rightLeft = textLeft + 168 + 10;
    m_lowerRightRectangleView->setGeometry(rightLeft, squareBottom - kBarHeight, std::clamp(width() - rightLeft, 0, 168), kBarHeight);
}

InProgressPlaceholderView::InProgressPlaceholderView(const QSize& size, QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    resize(size);
    for (int row = 0; row < size.height() / kRowHeight; ++row)
        m_rows.push_back(new InProgressRowView(this));
    resizeEvent(nullptr);
}

void InProgressPlaceholderView::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    int row = 0;
    for (auto* view : m_rows)
        view->setGeometry(0, row++ * kRowHeight, width(), kRowHeight);
}

void InProgressPlaceholderView::startAnimating()
{
    if (m_isAnimating)
        return;
    m_isAnimating = true;
    for (auto* row : m_rows)
        for (auto* skeleton : row->skeletons())
            skeleton->startAnimating();
}

void InProgressPlaceholderView::stopAnimating()
{
    m_isAnimating = false;
    for (auto* row : m_rows)
        for (auto* skeleton : row->skeletons())
            skeleton->stopAnimating();
}
