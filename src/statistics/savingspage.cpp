/*
 * Shows counts and byte totals for deleted, trashed and zipped files in read-only fields, one pair
 * per grid row, with a since line under the trash row and another under the zip row.
 * showFilesDeleted pulls the totals through the book's read callback, turns them into texts with
 * ComputeSavingsTexts in the current size units and fills every field. The reset button asks for
 * confirmation, clears the totals through the book's reset callback and refills the page. The
 * units are held by reference, so each fill uses them as they stand at that moment.
 */
#include "statistics/savingspage.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "statistics/views.h"
#include "statistics/widgets.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace quillon {

namespace {
// Makes a read-only field that is outside the tab order and wide enough for the longest figure
// with its unit, plus 12 pixels of padding.
QLineEdit* Figure(const char* name, const QString& what, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(what);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus); // not a tab stop
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("9,999,999,999,999,999 bytes") + 12);
    return edit;
}
} // namespace

SavingsPage::SavingsPage(SavingsBook book, const SizeUnits& units, QWidget* parent)
    : QWidget(parent), book_(std::move(book)), units_(units) {
    setObjectName("pgDeleted");
    lbHeading = MakeHeading("lbSavingsTitle", "Files processed by Quillon", this);
    edNdelete = Figure("edNdelete", "Deleted files, number", this);
    edSzDelete = Figure("edSzDelete", "Deleted files, bytes", this);
    edNWaste = Figure("edNWaste", "Files sent to the trash, number", this);
    edSzWaste = Figure("edSzWaste", "Files sent to the trash, bytes", this);
    lblSince1 = MakeLabel("lblSince1", QString(), this);
    edNZip = Figure("edNZip", "Zipped files, number", this);
    edSzZip = Figure("edSzZip", "Zipped files, bytes", this);
    lblZipSince = MakeLabel("lblZipSince", QString(), this);
    Button1 = new QPushButton("Reset these numbers", this);
    Button1->setObjectName("Button1");

    auto* table = new QGridLayout;
    table->setHorizontalSpacing(12);
    table->setVerticalSpacing(10);
    table->addWidget(MakeLabel("lbDeletedFiles", "Deleted files", this), 0, 0);
    table->addWidget(edNdelete, 0, 1);
    table->addWidget(edSzDelete, 0, 2);
    table->addWidget(MakeLabel("lbTrashedFiles", "Files sent to the trash", this), 1, 0);
    table->addWidget(edNWaste, 1, 1);
    table->addWidget(edSzWaste, 1, 2);
    // The since line spans the number and size columns under the trash row.
    table->addWidget(lblSince1, 2, 1, 1, 2);
    table->addWidget(MakeLabel("lbZippedFiles", "Zipped files", this), 3, 0);
    table->addWidget(edNZip, 3, 1);
    table->addWidget(edSzZip, 3, 2);
    table->addWidget(lblZipSince, 4, 1, 1, 2);
    // An empty, stretching fourth column keeps the table packed to the left.
    table->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbHeading);
    layout->addSpacing(12);
    layout->addLayout(table);
    layout->addSpacing(16);
    layout->addWidget(Button1, 0, Qt::AlignLeft);
    layout->addStretch();

    OnClick(Button1, this, &SavingsPage::Button1Click);
}

void SavingsPage::showFilesDeleted() {
    // Without a read callback, the texts are built from default-constructed totals.
    const SavingsTexts texts =
        ComputeSavingsTexts(book_.read ? book_.read() : SavingsTotals{}, units_);
    lblSince1->setText(texts.since1);
    lblZipSince->setText(texts.zipSince);
    edNdelete->setText(texts.nDelete);
    edSzDelete->setText(texts.szDelete);
    edNWaste->setText(texts.nWaste);
    edSzWaste->setText(texts.szWaste);
    edNZip->setText(texts.nZip);
    edSzZip->setText(texts.szZip);
}

void SavingsPage::Button1Click() {
    // Asks before resetting, with Yes as the default; any other answer leaves the totals alone.
    if (Dialogs().question(MessageKind::Info, "Reset cumulative totals?",
                           {DialogButton::Yes, DialogButton::No}, DialogButton::Yes) !=
        DialogButton::Yes)
        return;
    // Resets only when a reset callback is present, then reads the totals back so the fields show
    // the new values.
    if (book_.reset) book_.reset();
    showFilesDeleted();
}

// Only the reset button is switched; the figure fields are read-only anyway.
void SavingsPage::setControlsEnabled(bool enabled) { Button1->setEnabled(enabled); }

} // namespace quillon
