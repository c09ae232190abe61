/*
 * Gives a table the settings shared by the dropdown lists and lays it out to fill its list.
 */
#include "UI/Kit/Dropdown/DropdownListTable.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "UI/Kit/Theme/ThemeStyles.h"

void setUpDropdownListTable(QTableView& table, QWidget& list, int rowHeight)
{
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    // The style's own minimum section size could otherwise keep rows taller than the height asked
    // for.
    table.verticalHeader()->setMinimumSectionSize(1);
    if (rowHeight > 0)
        table.verticalHeader()->setDefaultSectionSize(rowHeight);
    table.horizontalHeader()->setStretchLastSection(true);
    table.setShowGrid(false);
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's entered signal, which the language list uses for its highlight, needs mouse
    // tracking.
    table.setMouseTracking(true);
    table.setFrameShape(QFrame::NoFrame);
    table.setFont(ThemeStyles::openSansFont(OpenSansWeight::regular, 10));
    auto* layout = new QVBoxLayout(&list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&table);
}
