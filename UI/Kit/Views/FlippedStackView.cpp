#include "UI/Kit/Views/FlippedStackView.h"

#include <algorithm>

#include <QBoxLayout>

FlippedStackView::FlippedStackView(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent),
      m_orientation(orientation),
      m_layout(new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // The room after the last view: the stack's contents keep to the top left corner.
    m_layout->addStretch(1);
}

void FlippedStackView::addArrangedSubview(QWidget* view) { insertArrangedSubview(view, m_layout->count()); }

void FlippedStackView::insertArrangedSubview(QWidget* view, int index)
{
    if (!view)
        return;
    removeArrangedSubview(view);
    const int arranged = m_layout->count() - 1;  // without the closing stretch
    m_layout->insertWidget(std::clamp(index, 0, arranged), view);
    view->show();
}

void FlippedStackView::removeArrangedSubview(QWidget* view)
{
    if (!view || m_layout->indexOf(view) < 0)
        return;
    m_layout->removeWidget(view);
    view->hide();
}

std::vector<QWidget*> FlippedStackView::arrangedSubviews() const
{
    std::vector<QWidget*> views;
    for (int index = 0; index < m_layout->count(); ++index)
        if (auto* view = m_layout->itemAt(index)->widget())
            views.push_back(view);
    return views;
}

void FlippedStackView::setSpacing(int spacing) { m_layout->setSpacing(spacing); }
int FlippedStackView::spacing() const { return m_layout->spacing(); }
void FlippedStackView::setEdgeInsets(const QMargins& insets) { m_layout->setContentsMargins(insets); }
QMargins FlippedStackView::edgeInsets() const { return m_layout->contentsMargins(); }
