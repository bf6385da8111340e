/*
 * Shows and edits the list of temporary-file patterns kept in the main settings store. The list is
 * read once, on the first show, and passed through showRows, which sorts it and replaces every
 * item of the list widget. The buttons change only the widget's rows. done() turns each row back
 * into a pattern with RowPattern and writes the whole list once, however the dialog closes. The
 * flags shown_ and written_ make the read and the write happen once each, so nothing is read or
 * saved between those two points.
 */
#include "cleanup/frmTempFiles.h"
#include "cleanup/tempfiles.h"
#include "shell/frmSelectExtension.h"
#include "shell/handlers.h"
#include "shell/settings.h"
#include "shell/typepatterns.h"
#include "shell/widgets.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillon {

// Builds the widgets and the layout, then wires each button to its handler. Close is connected to
// accept(), so every way of closing passes through done().
TfrmTempFiles::TfrmTempFiles(QWidget* parent) : QDialog(parent) {
    setObjectName("frmTempFiles");
    setWindowTitle("Temporary file extensions");
    resize(460, 400);

    lbTitle = new QLabel("Temporary File Extensions", this);
    lbTitle->setObjectName("lbTitle");
    QFont bold = lbTitle->font();
    bold.setBold(true);
    lbTitle->setFont(bold);

    PickList1 = new QListWidget(this);
    PickList1->setObjectName("PickList1");
    PickList1->setAccessibleName("Temporary File Extensions");
    // Extended selection lets Delete remove several rows at once: btDeleteClick counts the
    // selected items and removes each one.
    PickList1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PickList1->setToolTip("List of temporary file extensions and types");
    PickList1->setUniformItemSizes(true);

    btAdd = MakeButton("btAdd", "&Add", "Add a file extension to this list", this);
    btDelete = MakeButton("btDelete", "&Delete", "Delete a file extension", this);
    btClear = MakeButton("btClear", "&Clear all", "Clear all extensions", this);
    btDefaults = MakeButton("btDefaults", "D&efaults",
                            "Inserts some default temporary file extensions", this);
    btClose = MakeButton("btClose", "Close", "Close window", this);

    lbNote1 = MakeNote("lbNote1",
                       "Some common temporary file extensions are .TMP, .TEMP, .$$$, .OLD and "
                       ".BAK.  It is your responsibility to ensure that you have selected the "
                       "proper extensions for file deletion.",
                       this);
    lbNote2 = MakeNote("lbNote2",
                       ".FTS files may deleted if you're really short of space.  They are "
                       "Windows help file searching add-ons.  They can be re-generated as "
                       "needed.",
                       this);

    auto* buttons = new QVBoxLayout;
    // The four editing buttons are stacked at the top. The stretch pushes Close to the bottom of
    // the column.
    for (QPushButton* b : {btAdd, btDelete, btClear, btDefaults}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btClose);

    auto* middle = new QHBoxLayout;
    // Stretch factor 1 gives the list all the spare width beside the button column.
    middle->addWidget(PickList1, 1);
    middle->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitle);
    layout->addLayout(middle, 1);
    layout->addWidget(lbNote1);
    layout->addWidget(lbNote2);

    OnClick(btAdd, this, &TfrmTempFiles::btAddClick);
    OnClick(btDelete, this, &TfrmTempFiles::btDeleteClick);
    OnClick(btClear, this, &TfrmTempFiles::btClearClick);
    OnClick(btDefaults, this, &TfrmTempFiles::btDefaultsClick);
    // Close uses accept() rather than its own handler, so the list is saved by done() like any
    // other way of closing.
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmTempFiles::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show. Without shown_, showing the dialog again would reload from
    // disk and throw away edits not yet written.
    if (!shown_) {
        shown_ = true;
        GuardedCall([this] { ReadInFromDisk(); });
    }
}

QStringList TfrmTempFiles::rows() const {
    QStringList out;
    // The rows come out in the widget's order, which is sorted after any showRows call.
    for (int i = 0; i < PickList1->count(); ++i) out.append(PickList1->item(i)->text());
    return out;
}

void TfrmTempFiles::showRows(QStringList rows) {
    // rows is taken by value, so sorting it here leaves the caller's list untouched.
    SortRows(rows);
    PickList1->clear();
    PickList1->addItems(rows);
}

void TfrmTempFiles::ReadInFromDisk() {
    showRows(ReadTempPatternRows(SettingsStore::Main()));
}

void TfrmTempFiles::WriteOutToDisk() {
    QStringList patterns;
    // The row text shown to the user is turned back into the stored pattern before it is written.
    for (const QString& row : rows()) patterns.append(RowPattern(row));
    SettingsStore store = SettingsStore::Main();
    WriteTempPatterns(store, patterns);
}

void TfrmTempFiles::done(int result) {
    // Close, Esc and the title bar all end here: the list is written once,
    // whichever way the window goes. A failed write is shown, and the window
    // still closes (nothing the user could do here would make it succeed).
    if (!written_) {
        // written_ is set before the write is tried, so a write that fails is not tried a second
        // time when done() is called again.
        written_ = true;
        GuardedCall([this] { WriteOutToDisk(); });
    }
    QDialog::done(result);
}

void TfrmTempFiles::btAddClick() {
    // The picker is modal. If it is cancelled or closed, the list stays as it was.
    TfrmSelectExtension picker(this);
    if (picker.exec() != QDialog::Accepted) return;
    QStringList current = rows();
    bool added = false;
    // The `|=` makes sure every picked row is tried, since AddRowOnce skips rows already present.
    // The list is redrawn only when at least one row was really added, which keeps the current
    // selection otherwise.
    for (const QString& row : picker.pickedRows()) added |= AddRowOnce(current, row);
    if (added) showRows(current);
}

void TfrmTempFiles::btDeleteClick() {
    const int selected = static_cast<int>(PickList1->selectedItems().size());
    // No selection means no question is asked. A refused confirmation leaves every row in place.
    if (selected == 0 || !ConfirmDeleteRows(selected)) return;
    // The loop walks from the last row to the first, so taking a row out never shifts rows that
    // are still to be checked. With rows 1 and 2 selected, row 2 goes first and row 1 is still at
    // index 1.
    for (int i = PickList1->count() - 1; i >= 0; --i)
        if (PickList1->item(i)->isSelected()) delete PickList1->takeItem(i);
}

void TfrmTempFiles::btClearClick() {
    // This empties only the widget. Nothing reaches the settings until the dialog closes through
    // done().
    if (ConfirmClearRows()) PickList1->clear();
}

void TfrmTempFiles::btDefaultsClick() {
    QStringList current = rows();
    // The defaults are merged into the current rows: existing rows stay, and duplicates are
    // skipped by AddRowOnce. The list is always redrawn, and so re-sorted, even when nothing new
    // was added.
    for (const QString& pattern : DefaultTempPatterns()) AddRowOnce(current, PatternRow(pattern));
    showRows(current);
}

} // namespace quillon
