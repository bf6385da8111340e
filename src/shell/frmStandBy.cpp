/*
 * Holds the one shared please-wait window behind frmStandBy and SetStandByWindow, and drives its
 * bar: start sets the range and shows the window, setPosition moves the bar, finish hides it.
 */
#include "shell/frmStandBy.h"
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quillon {

namespace {
TfrmStandBy* g_standBy = nullptr;
}

TfrmStandBy* frmStandBy() { return g_standBy; }
void SetStandByWindow(TfrmStandBy* window) { g_standBy = window; }

TfrmStandBy::TfrmStandBy(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("frmStandBy");
    setWindowTitle("Loading Files");
    setFixedSize(427, 94);
    auto* layout = new QVBoxLayout(this);
    lbWait = new QLabel("Loading files ... standby", this);
    lbWait->setObjectName("lbWait");
    lbWait->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setAccessibleName("Progress");
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(lbWait);
    layout->addWidget(ProgressBar1);
}

void TfrmStandBy::start(int maximum) {
    // A negative maximum becomes 0, and a range of 0..0 makes the bar a busy indicator.
    ProgressBar1->setRange(0, std::max(0, maximum));
    ProgressBar1->setValue(0);
    show();
    raise();
    // Paints now, without waiting for the next turn of the event loop.
    repaint();
}

void TfrmStandBy::setPosition(int position) {
    ProgressBar1->setValue(position);
}

void TfrmStandBy::finish() { hide(); }

} // namespace quillon
