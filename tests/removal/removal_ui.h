/*
 * Gives tests typed pointers to the child widgets of the delete-confirmation window, the
 * directory-removal window and the zip options dialog. Each struct looks every child up by object
 * name once, in its constructor, so a test can read labels, inspect progress bars and click
 * buttons. The two free functions script the zip options dialog: each registers a whenModalOpens
 * handler that builds a ZipOptionsUi on the opened dialog and presses one of its buttons. They
 * must therefore be called before the action that opens the dialog.
 */
#pragma once
// The widgets of the removal windows and of the zip options dialog, found by
// their object names: the windows keep them private, the tests reach them the
// way the user does.
#include "removal/frmDelDirectory.h"
#include "removal/frmReallyDelete.h"
#include "removal/frmZipOptions.h"
#include "support/modal.h"
#include "support/ui.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace quillon::test {

// None of these pointers is owned here; they point at children of the window passed in, so a
// ReallyDeleteUi must not be used after that window is gone, and copying it copies only the
// pointers.
struct ReallyDeleteUi {
    // Takes the window by const reference yet keeps non-const pointers, so tests can act on
    // widgets of a window they only observe; Timer1 is looked up like the widgets because it is a
    // named child object too.
    explicit ReallyDeleteUi(const TfrmReallyDelete& w)
        : lblDelete(Child<QLabel>(&w, "lblDelete")),
          lblSavings(Child<QLabel>(&w, "lblSavings")),
          TabbedNotebook1(Child<QTabWidget>(&w, "TabbedNotebook1")),
          lblLeft(Child<QLabel>(&w, "lblLeft")),
          lb1(Child<QListWidget>(&w, "lb1")),
          btToAgainst(Child<QPushButton>(&w, "btToAgainst")),
          lblRight(Child<QLabel>(&w, "lblRight")),
          lb2(Child<QListWidget>(&w, "lb2")),
          btMoveLeft(Child<QPushButton>(&w, "btMoveLeft")),
          btReason(Child<QPushButton>(&w, "btReason")),
          pnlStack(Child<QStackedWidget>(&w, "pnlStack")),
          pnlButtons(Child<QWidget>(&w, "pnlButtons")),
          btZip(Child<QPushButton>(&w, "btZip")),
          btDelete(Child<QPushButton>(&w, "btDelete")),
          btRecycle(Child<QPushButton>(&w, "btRecycle")),
          pnlProgress(Child<QWidget>(&w, "pnlProgress")),
          lblName(Child<QLabel>(&w, "lblName")),
          bar(Child<QProgressBar>(&w, "bar")),
          Gauge1(Child<QProgressBar>(&w, "Gauge1")),
          btClose(Child<QPushButton>(&w, "btClose")),
          Timer1(Child<QTimer>(&w, "Timer1")) {}

    QLabel* lblDelete;
    QLabel* lblSavings;
    QTabWidget* TabbedNotebook1;
    QLabel* lblLeft;
    QListWidget* lb1;
    QPushButton* btToAgainst;
    QLabel* lblRight;
    QListWidget* lb2;
    QPushButton* btMoveLeft;
    QPushButton* btReason;
    QStackedWidget* pnlStack;
    QWidget* pnlButtons;
    QPushButton* btZip;
    QPushButton* btDelete;
    QPushButton* btRecycle;
    QWidget* pnlProgress;
    QLabel* lblName;
    QProgressBar* bar;
    QProgressBar* Gauge1;
    QPushButton* btClose;
    QTimer* Timer1;
};

// Same pattern for the directory-removal window: raw pointers into the window, usable only while
// it lives; pnlCount and pnlName are looked up as labels.
struct DelDirectoryUi {
    explicit DelDirectoryUi(const TfrmDelDirectory& w)
        : lblTop(Child<QLabel>(&w, "lblTop")),
          lblDirectory(Child<QLabel>(&w, "lblDirectory")),
          btDelete(Child<QPushButton>(&w, "btDelete")),
          lblDeleteNote(Child<QLabel>(&w, "lblDeleteNote")),
          btRecycle(Child<QPushButton>(&w, "btRecycle")),
          lblRecycleNote(Child<QLabel>(&w, "lblRecycleNote")),
          btZip(Child<QPushButton>(&w, "btZip")),
          lblZipNote(Child<QLabel>(&w, "lblZipNote")),
          cbDelete(Child<QCheckBox>(&w, "cbDelete")),
          BitBtn3(Child<QPushButton>(&w, "BitBtn3")),
          lblCancelNote(Child<QLabel>(&w, "lblCancelNote")),
          pnlCount(Child<QLabel>(&w, "pnlCount")),
          pnlName(Child<QLabel>(&w, "pnlName")),
          Gauge1(Child<QProgressBar>(&w, "Gauge1")) {}

    QLabel* lblTop;
    QLabel* lblDirectory;
    QPushButton* btDelete;
    QLabel* lblDeleteNote;
    QPushButton* btRecycle;
    QLabel* lblRecycleNote;
    QPushButton* btZip;
    QLabel* lblZipNote;
    QCheckBox* cbDelete;
    QPushButton* BitBtn3;
    QLabel* lblCancelNote;
    QLabel* pnlCount;
    QLabel* pnlName;
    QProgressBar* Gauge1;
};

// Built inside the handlers below on the dialog that has just opened, so its pointers are used
// only while that dialog is up.
struct ZipOptionsUi {
    explicit ZipOptionsUi(const TfrmZipOptions& d)
        : Edit1(Child<QLineEdit>(&d, "Edit1")),
          SpeedButton1(Child<QToolButton>(&d, "SpeedButton1")),
          Edit2(Child<QLineEdit>(&d, "Edit2")),
          btOK(Child<QPushButton>(&d, "btOK")),
          btCancel(Child<QPushButton>(&d, "btCancel")) {}

    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
    QLineEdit* Edit2;
    QPushButton* btOK;
    QPushButton* btCancel;
};

// Answers the next zip options dialog: OK, with `comment`.
inline void acceptZipOptions(const QString& comment) {
    // The comment is captured by value because the handler runs later, when the dialog opens, by
    // which time the caller's reference may be gone.
    whenModalOpens<TfrmZipOptions>([comment](TfrmZipOptions* options) {
        const ZipOptionsUi ui(*options);
        // Only Edit2 is filled; Edit1 is left untouched.
        ui.Edit2->setText(comment);
        // OK is clicked after the text is set, so the dialog is accepted with the comment in
        // place.
        click(ui.btOK);
    });
}

// Answers the next zip options dialog: Cancel.
inline void cancelZipOptions() {
    // A temporary ZipOptionsUi is enough here, since only the Cancel button is needed and nothing
    // is read back.
    whenModalOpens<TfrmZipOptions>(
        [](TfrmZipOptions* options) { click(ZipOptionsUi(*options).btCancel); });
}

} // namespace quillon::test
