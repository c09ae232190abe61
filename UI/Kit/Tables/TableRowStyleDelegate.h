// Paints each row of a generic list in its row style under the cells: the theme's highlighted row style
// for the row under the pointer, else the selected one for a selected row (in lists that select), else
// the regular one.
#pragma once

#include <functional>

#include <QPainter>
#include <QStyledItemDelegate>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Theme/ThemeQt.h"

// Main queue only. The screen detaches it before it goes (the table may paint once more).
class TableRowStyleDelegate final : public QStyledItemDelegate {
public:
    using Highlighted = std::function<bool(int row)>;
    using Selected = std::function<bool(int row)>;

    TableRowStyleDelegate(Highlighted highlighted, QObject* parent, Selected selected = nullptr)
        : QStyledItemDelegate(parent), m_highlighted(std::move(highlighted)), m_selected(std::move(selected))
    {
    }
    void detach()
    {
        m_highlighted = nullptr;
        m_selected = nullptr;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& theme = ThemeProvider::shared()->currentTheme();
        const bool highlighted = m_highlighted && m_highlighted(index.row());
        const bool selected = !highlighted && m_selected && m_selected(index.row());
        const auto style = *theme.tableRowStyle(highlighted ? "highlightedTableRowStyle"
                                                : selected  ? "selectedTableRowStyle"
                                                            : "regularTableRowStyle");
        painter->save();
        painter->fillRect(option.rect, qColor(style.backgroundColor));
        if (style.borderWidth && *style.borderWidth > 0 && style.borderColor) {
            painter->setPen(QPen(qColor(*style.borderColor), *style.borderWidth));
            painter->drawLine(option.rect.topLeft(), option.rect.topRight());
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        }
        painter->restore();
    }

private:
    Highlighted m_highlighted;
    Selected m_selected;
};
