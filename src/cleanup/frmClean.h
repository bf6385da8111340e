#pragma once
// The quick clean: finds temporary files on the checked drives by their
// extension, lists them in the file-hog layout and hands the marked ones to
// the removal window under "TempClean".
#include "scan/filestore.h"
#include "scan/finderwindow.h"
#include "scan/resultgrid.h"
#include <QStringList>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace quillon {

class ScanControl;

class TfrmClean : public FinderWindow {
    Q_OBJECT
public:
    explicit TfrmClean(QWidget* parent = nullptr);
    ~TfrmClean() override;

    void FormShow() override;
    void ReadInFromDisk();
    void btScanClick();
    void btBrowseClick();
    void btEditClick();

    // "Temporary files on drive(s) C D "
    QString printTitle() const override;
    // The patterns selected in the pick list, in list order.
    QStringList selectedPatterns() const;
    const FileStore& store() const { return store_; }

private:
    void scan();

    QFrame* pnlTop;
    QLabel* lbPick;
    QListWidget* PickList1;
    QPushButton* btEdit;
    QPushButton* btScan;
    ResultGrid* grid;

    FileStore store_;
};

// The program's sort directions of the quick-clean list (they live for the run).
SortDirections& QuickCleanSortDirections();

} // namespace quillon
