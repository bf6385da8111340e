#pragma once
// The window's half of every whole-drive search: the drive checklist, the
// roots of the checked drives, running the search while the window serves
// its events, Abort, the full-list stop and the status line.
//
// The search (FileSearch, DateSearch, FolderHogSearch, TempFileSearch) runs
// on a thread of its own; this object lives on the window's thread, keeps the
// window alive and shows the folder being read until the search ends, then
// says which drive could not be opened and whether the list filled up.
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

    // A search over the checked drives: `roots()` gives the roots of the checked drives that are
    // ready, in list order; `runSearch` runs the search on a thread of its
    // own while the window serves its events (Abort reaches it through
    // `control`) and the status line shows the folder it reads, calling
    // `turn` too; `reportWalk` then says which drive could not be opened and
    // whether the list filled up.
    std::vector<std::string> roots();
    void runSearch(SearchControl& control, const std::function<void()>& work,
                   const std::function<void()>& turn = {});
    void reportWalk(const RootsWalked& walked, const QString& fullWarning);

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
    SearchControl* running_ = nullptr; // the running search's, for Abort and the status line
    // The drives roots() gave, for reportWalk's messages.
    std::vector<std::pair<const Drive*, QString>> walked_;
    QElapsedTimer statusTimer_;
};

} // namespace quillon
