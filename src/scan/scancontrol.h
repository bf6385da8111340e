#pragma once
// The search control every whole-drive finder shares: the drive checklist, the
// walk over the checked drives with the finder's file test, Abort, the
// full-list stop and the status line.
//
// The walk (WalkRoots, TallyRoots) runs on a thread of its own and hands each
// file to the finder's test there; this object lives on the window's thread,
// keeps the window alive and shows the folder being read until the walk ends,
// then says which drive could not be opened and whether the list filled up.
#include "platform/drives.h"
#include "platform/parallelwalk.h"
#include "scan/search.h"
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;

class QLabel;
class QListWidget;
class QPushButton;

namespace quillon {

extern const char* const kAbortedWarning;
extern const char* const kFullListWarning;

// "Search hidden folders": whether every walk also enters folders whose name
// begins with a dot (~/.cache, ~/.local/share). Kept in the settings file, off
// until the user turns it on.
bool SearchHiddenFolders();
void SetSearchHiddenFolders(bool on);
// A walk's options with the user's "Search hidden folders" added.
WalkOptions WithUserSettings(WalkOptions options);
// Adds the "Search hidden folders" item to a finder's options menu: checked
// as the setting stands whenever the menu opens; toggling it sets it.
QAction* AddSearchHiddenItem(QMenu* menu);

class ScanControl : public QObject {
    Q_OBJECT
public:
    // The finder's file test, called on the walk's thread (never the window's,
    // which serves its events meanwhile); it may throw FullListError when its
    // list is full.
    using FileTest = quillon::FileTest;

    ScanControl(QListWidget* pckDrive, QPushButton* btScan, QPushButton* btAbort, QLabel* status,
                QObject* parent = nullptr);

    // Items from the drive table; the current drive checked (else every C item).
    void FillDriveList();
    // Start is enabled exactly when a drive is checked.
    void updateStartButton();
    bool anyDriveChecked() const;
    // The first character of every checked item (the drive letters).
    QString checkedLetters() const;
    // Checks exactly the listed drives among `letters` ("CE"); when none of
    // them is listed the checks stay as they are. Returns whether any was.
    bool checkLetters(const QString& letters);

    // A search of the window's own over the checked drives (one that is more
    // than a walk): `roots()` gives the roots of the checked drives that are
    // ready, in list order; `runSearch` runs the search on a thread of its
    // own while the window serves its events (Abort reaches it through
    // `control`) and the status line shows the folder it reads, calling
    // `turn` too; `reportWalk` then says which drive could not be opened and
    // whether the list filled up.
    std::vector<std::string> roots();
    void runSearch(SearchControl& control, const std::function<void()>& work,
                   const std::function<void()>& turn = {});
    void reportWalk(const RootsWalked& walked, const QString& fullWarning);

    // Walks every checked drive in list order. Drives that are not ready are
    // skipped silently; a root that cannot be opened is reported. Hidden
    // folders are entered when the options or the user's setting ask for it.
    void ScanAllDrives(const WalkOptions& options, FileTest test);

    // The walk of a tool that sums on the walker threads (folder totals): no
    // file reaches the window's thread, which only keeps the window alive. Per
    // checked and ready drive, `begin` gives the tally factory of its walk and
    // `end` gets the merged tally, also after an abort (what was counted so
    // far); both are called on the walk's thread.
    struct TallyWalk {
        std::function<WalkTallyFactory(const Drive& drive)> begin;
        std::function<void(const Drive& drive, std::unique_ptr<WalkTally> tally)> end;
        // Asked between steps on the walk's thread: true stops the walk as
        // after Abort and shows `fullWarning` once; what was counted is still
        // handed to `end`.
        std::function<bool()> full;
        QString fullWarning;
    };
    void TallyAllDrives(const WalkOptions& options, const TallyWalk& tallies);

    bool ScanAborted = false;
    // The Abort button: stop every walker, hide Abort, warn once. What was
    // already found is still listed.
    void btAbortClick();

    // Walker threads per drive; 0 = DefaultWalkThreads().
    unsigned walkThreads = 0;

private:
    // The checked drives that are ready, in list order, with their item texts.
    std::vector<std::pair<const Drive*, QString>> drivesToWalk() const;
    void fullList(const QString& warning);
    // Shows the folder a walker reads now, at most every ~20 ms.
    void showFolder();

    QListWidget* pckDrive_;
    QPushButton* btScan_;
    QPushButton* btAbort_;
    QLabel* status_;
    SearchControl control_;             // of the walks this object runs itself
    SearchControl* running_ = nullptr;  // the running search's, for Abort and the status line
    // The drives roots() gave, for reportWalk's messages.
    std::vector<std::pair<const Drive*, QString>> walked_;
    QElapsedTimer statusTimer_;
};

} // namespace quillon
