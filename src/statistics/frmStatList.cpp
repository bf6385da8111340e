/*
 * Edits a stored list of file-type rows for one list section. The rows are read from disk on the
 * first show, and every change is made to rows_. The list widget is then rebuilt from rows_ by
 * showRows(), which sorts rows_ first, so widget row i is always rows_[i]; btDeleteClick relies on
 * this. Close writes rows_ back before accepting.
 */
#include "statistics/frmStatList.h"
#include "shell/frmSelectExtension.h"
#include "shell/handlers.h"
#include "shell/typepatterns.h"
#include "shell/widgets.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quillon {

namespace {
// Turns off autoDefault, so a button that only has focus does not become the one that Enter
// presses in the dialog.
QPushButton* makeButton(const char* name, const char* caption, const char* hint, QWidget* parent) {
    QPushButton* b = MakeButton(name, caption, hint, parent);
    b->setAutoDefault(false);
    return b;
}
} // namespace

// `listSection` chooses which stored list FormShow reads and btCloseClick writes.
TfrmStatList::TfrmStatList(StatListSection listSection, QWidget* parent)
    : QDialog(parent), listSection_(listSection) {
    setObjectName("frmStatList");
    setWindowTitle("File types");
    resize(420, 380);

    lbHeading = new QLabel("File Types", this);
    lbHeading->setObjectName("lbHeading");
    QFont heading = lbHeading->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    lbHeading->setFont(heading);
    lblCount = new QLabel(this);
    lblCount->setObjectName("lblCount");
    PickList1 = new QListWidget(this);
    PickList1->setObjectName("PickList1");
    PickList1->setAccessibleName("File Types");
    PickList1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PickList1->setUniformItemSizes(true);
    btAdd = makeButton("btAdd", "&Add", "Add a file extension to this list", this);
    btDelete = makeButton("btDelete", "&Delete", "Delete a file extension", this);
    btClear = makeButton("btClear", "&Clear all", "Clear all extensions", this);
    btClose = makeButton("btClose", "Close", "Close window", this);
    lbHint = new QLabel("Hint: Drag mouse or use ctrl-click to select multiple file types.", this);
    lbHint->setObjectName("lbHint");
    lbHint->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(lbHeading);
    top->addStretch();
    top->addWidget(lblCount);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btAdd, btDelete, btClear}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto* middle = new QHBoxLayout;
    middle->addWidget(PickList1, 1);
    middle->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(lbHint);

    OnClick(btAdd, this, &TfrmStatList::btAddClick);
    OnClick(btDelete, this, &TfrmStatList::btDeleteClick);
    OnClick(btClear, this, &TfrmStatList::btClearClick);
    OnClick(btClose, this, &TfrmStatList::btCloseClick);
}

void TfrmStatList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loads only on the first show, so showing the dialog again keeps the rows edited so far
    // instead of rereading them.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmStatList::keyPressEvent(QKeyEvent* event) {
    // Esc is the Close button: it stores the list. Only the title bar's close
    // box leaves without storing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        GuardedCall([this] { btCloseClick(); });
        return;
    }
    // Every other key, including Esc with a modifier, gets QDialog's own handling.
    QDialog::keyPressEvent(event);
}

void TfrmStatList::FormShow() {
    rows_ = ReadStatFilesFromDisk(listSection_);
    showRows();
}

void TfrmStatList::showRows() {
    // Case-insensitive and stable, so rows that differ only in case keep their relative order, for
    // example "Doc" before "doc" if added in that order.
    std::stable_sort(rows_.begin(), rows_.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    PickList1->clear();
    PickList1->addItems(rows_);
    updateCount();
}

void TfrmStatList::updateCount() { lblCount->setText(QString::number(rows_.size()) + " available"); }

void TfrmStatList::btAddClick() {
    TfrmSelectExtension picker(this);
    if (picker.exec() != QDialog::Accepted) return;
    // Every picked row goes through AddRowOnce before the list is sorted and shown again.
    for (const QString& row : picker.pickedRows()) AddRowOnce(rows_, row);
    showRows();
}

void TfrmStatList::btDeleteClick() {
    QList<int> selected;
    for (int i = 0; i < PickList1->count(); ++i)
        if (PickList1->item(i)->isSelected()) selected.append(i);
    // With nothing selected, or when the user declines, nothing changes.
    if (selected.isEmpty() || !ConfirmDeleteRows(static_cast<int>(selected.size()))) return;
    // Removes from the highest index down, so earlier removals do not shift the rows still to go.
    // For example, with selection {1, 3}, row 3 goes first and then row 1.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) rows_.removeAt(*it);
    showRows();
}

void TfrmStatList::btClearClick() {
    if (!ConfirmClearRows()) return;
    rows_.clear();
    showRows();
}

void TfrmStatList::btCloseClick() {
    // Writes before accepting, so the stored list matches what was shown when the dialog closes.
    WriteStatFilesToDisk(rows_, listSection_);
    accept();
}

} // namespace quillon
