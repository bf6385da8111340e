/*
 * Gathers the finder window's widgets for tests by looking each one up under the window through
 * Child with its object name, once, when the struct is built. The struct keeps plain pointers and
 * owns none of the widgets, so it is only usable while the window it was built from is alive.
 * Tests then press and read these members as a user would, without the window exposing them.
 */
#pragma once
// The finder's widgets, found by their object names: the window keeps them
// private, the tests reach them the way the user does, by what they are.
#include "finders/frmDup.h"
#include "scan/resultgrid.h"
#include "support/result_grid.h"
#include "support/ui.h"
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace quillon::test {

// Takes the window by const reference and resolves all twenty-one widgets in its initializer list,
// before any test step runs.
struct FinderUi {
    explicit FinderUi(const TfrmDup& f)
        : rbLarger(Child<QRadioButton>(&f, "rbLarger")),
          rbSmaller(Child<QRadioButton>(&f, "rbSmaller")),
          rbBetween(Child<QRadioButton>(&f, "rbBetween")),
          num1(Child<QDoubleSpinBox>(&f, "num1")),
          num2(Child<QDoubleSpinBox>(&f, "num2")),
          lblAnd(Child<QLabel>(&f, "lblAnd")),
          cbKB1(Child<QComboBox>(&f, "cbKB1")),
          cbWildCard(Child<QComboBox>(&f, "cbWildCard")),
          lblWild(Child<QLabel>(&f, "lblWild")),
          cbDup(Child<QComboBox>(&f, "cbDup")),
          pckDrive(Child<QListWidget>(&f, "pckDrive")),
          btScan(Child<QPushButton>(&f, "btScan")),
          btAbort(Child<QPushButton>(&f, "btAbort")),
          btMark(Child<QPushButton>(&f, "btMark")),
          btDelete(Child<QPushButton>(&f, "btDelete")),
          btOptions(Child<QPushButton>(&f, "btOptions")),
          btBrowse(Child<QPushButton>(&f, "btBrowse")),
          btDetails(Child<QPushButton>(&f, "btDetails")),
          btCompare(Child<QPushButton>(&f, "btCompare")),
          grid(Child<ResultGrid>(&f, "grid")),
          pnlSel(Child<QLabel>(&f, "pnlSel")) {}

    QRadioButton* rbLarger;
    QRadioButton* rbSmaller;
    QRadioButton* rbBetween;
    QDoubleSpinBox* num1;
    QDoubleSpinBox* num2;
    QLabel* lblAnd;
    QComboBox* cbKB1;
    QComboBox* cbWildCard;
    QLabel* lblWild;
    QComboBox* cbDup;
    QListWidget* pckDrive;
    QPushButton* btScan;
    QPushButton* btAbort;
    QPushButton* btMark;
    QPushButton* btDelete;
    QPushButton* btOptions;
    QPushButton* btBrowse;
    QPushButton* btDetails;
    QPushButton* btCompare;
    ResultGrid* grid;
    QLabel* pnlSel;
};

} // namespace quillon::test
