#pragma once
// The duplicate files and file hogs finder: one window, two modes.
#include "finders/contentgroups.h"
#include "finders/duplines.h"
#include "finders/filesearch.h"
#include "scan/filestore.h"
#include "scan/resultgrid.h"
#include "scan/sizefilter.h"
#include "scan/finderwindow.h"
#include <functional>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace quillon {

struct FinderCriteria;

class ScanControl;

class TfrmDup : public FinderWindow {
    Q_OBJECT
public:
    // The launcher button that opened the window decides its mode.
    explicit TfrmDup(FinderMode mode, QWidget* parent = nullptr);
    ~TfrmDup() override;

    void FormShow() override;
    void btScanClick();
    void btBrowseClick();
    void btCompareClick();
    void rbClick();
    void cbWildCardChange();
    // "Mark all but one in each group" (same contents only).
    void mnuKeepOneClick(KeepRule rule);

    FinderMode mode() const { return mode_; }
    bool duplicateMode() const { return mode_ == FinderMode::Duplicates; }
    // The match mode of the last Start (Name until then).
    MatchMode matchMode() const { return matchMode_; }
    // The last search grouped files by their contents.
    bool contentMode() const { return duplicateMode() && matchMode_ == MatchMode::Content; }
    // Beside lbFiles() in that mode: each row's group number; empty otherwise.
    const std::vector<uint32_t>& lbGroups() const { return grid->model()->groups(); }
    // How the contents are read (threads, ends, buffers); tests and benchmarks
    // set it before Start.
    ContentOptions contentOptions;
    // The result list the grid shows. A new search starts a new store, so
    // whoever shares the last one (the pair window) keeps it intact.
    const FileStore& store() const { return *store_; }
    FileStore& store() { return *store_; }
    std::shared_ptr<const FileStore> sharedStore() const { return store_; }
    ResultGrid* resultGrid() const { return grid; }
    // The grid rows as store rows, in grid order.
    const std::vector<uint32_t>& lbFiles() const;
    // The print title ("Duplicates larger or equal to 250 KB matching *.* on drive(s) C ").
    QString printTitle() const override;
    int64_t SizeLow() const { return sizeLow_; }
    int64_t SizeHigh() const { return sizeHigh_; }

protected:
    // By contents: a warning when every copy of a group is marked, or the
    // unmarked ones changed since the search.
    bool confirmRemoval() override;
    // By contents: each marked copy's link target, the first unmarked copy
    // of its group in the list.
    std::vector<std::optional<SeenFile>> keptCopies(const std::vector<SeenFile>& marked) const override;

private:
    void fitMinimumWidth();
    void fitGridWidth();
    void scan();
    // The search the window's criteria ask for, over the checked drives.
    FileSearchCriteria searchCriteria() const;
    bool confirmEveryCopyMarked();
    void newStore();
    void FillWildcardList();
    SizeFilter sizeFilter() const;
    FinderCriteria criteria() const;
    void applyCriteria(const FinderCriteria& criteria);
    QString sizeText() const;

    QFrame* pnlTop;
    QRadioButton* rbLarger;
    QRadioButton* rbSmaller;
    QRadioButton* rbBetween;
    QDoubleSpinBox* num1;
    QLabel* lblAnd;
    QDoubleSpinBox* num2;
    QComboBox* cbKB1;
    QLabel* lbMatching;
    QComboBox* cbWildCard;
    QLabel* lblWild;
    QLabel* lbDup;
    QComboBox* cbDup;
    QPushButton* btScan;
    QPushButton* btCompare;
    ResultGrid* grid;
    QMenu* mnuKeepOne;

    const FinderMode mode_;
    MatchMode matchMode_ = MatchMode::Name;
    int64_t sizeLow_ = 0;
    int64_t sizeHigh_ = 0;
    std::shared_ptr<FileStore> store_;
    size_t contentGroups_ = 0;
    int64_t freeable_ = 0;
};

// The program's sort directions of the file-hog list (they live for the run).
SortDirections& FileHogSortDirections();

} // namespace quillon
