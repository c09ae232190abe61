// The table a dropdown list shows its rows in.
#pragma once

class QTableView;
class QWidget;

// Makes `table` fill `list`, with no headers and no grid, the last column stretched, rows that follow the
// pointer, no frame of its own (the list's style sheet draws its border), no horizontal scroll bar and the
// lists' regular font. rowHeight: the rows' height, or 0 when the model sizes each row. Selection,
// focus and the vertical scroll bar are the list's own choice.
void setUpDropdownListTable(QTableView& table, QWidget& list, int rowHeight);
