#pragma once
// Files by date: every file on the chosen drives whose last-access, creation
// or modification date lies on or before a day, between two days, or on or
// after a day, listed for marking and removal.
#include "finders/daterange.h"
#include "finders/datesearch.h"
#include "scan/filestore.h"
#include "scan/resultgrid.h"
#include "scan/finderwindow.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quillon {

class ScanControl;

class TfrmMods : public FinderWindow {
    Q_OBJECT
public:
    explicit TfrmMods(QWidget* parent = nullptr);
    ~TfrmMods() override;

    void FormShow() override;
    void btOKClick();
    void btBrowseClick();
    void rgWhenClick();
    void cbWildCardChange();
    void dtStartChange();
    void dtEndChange();

    DateWhat what() const;
    DateWhen when() const;
    // The date test of the chosen criteria on one of a file's times.
    bool QinDateRange(DateTime fileTime) const;
    // "Files Modified between 1/1/1997 and 3/31/1997"
    QString printTitle() const override;

    const FileStore& store() const { return store_; }
    ResultGrid* resultGrid() const { return grid; }

private:
    void scan();
    // The search the window's criteria ask for, over the checked drives.
    DateSearchCriteria searchCriteria() const;
    void FillWildcardList();
    DateRange range() const;

    QFrame* Panel1;
    QGroupBox* rgWhat;
    QButtonGroup* whatButtons_;
    QGroupBox* rgWhen;
    QButtonGroup* whenButtons_;
    QDateEdit* dtStart;
    QLabel* lblAnd;
    QDateEdit* dtEnd;
    QLabel* Label1;
    QComboBox* cbWildCard;
    QLabel* lblWild;
    QPushButton* btOK;
    ResultGrid* grid;

    FileStore store_;
    bool inDateChange_ = false; // the two date edits do not re-enter each other
};

// The program's sort directions of the date finder's grid (they live for the run).
SortDirections& ModsSortDirections();

} // namespace quillon
