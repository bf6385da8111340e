#include "scan/sortheader.h"
#include "shell/handlers.h"
#include <QAction>
#include <QHeaderView>

namespace quillon {

SortHeaderBase::SortHeaderBase(QHeaderView* header) : QObject(header), header_(header) {
    header_->setSectionsClickable(true);
    // Titles show the direction of the last sort.
    header_->setSortIndicatorShown(true);
    showArrow(std::nullopt, false);
}

void SortHeaderBase::showArrow(std::optional<int> column, bool descending) {
    arrowColumn_ = column;
    arrowDescending_ = descending;
    header_->setSortIndicator(column.value_or(-1), // Qt's -1: no arrow
                              descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void SortHeaderBase::onClick(std::function<void(int column)> clicked) {
    connect(header_, &QHeaderView::sectionClicked, this,
            [this, clicked = std::move(clicked)](int column) {
                // The header turns its arrow at every click; only a sort may move it.
                showArrow(arrowColumn_, arrowDescending_);
                GuardedCall([&] { clicked(column); });
            });
}

void SortHeaderBase::tick(std::optional<size_t> index) {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i]) actions_[i]->setChecked(index == i);
}

int SortHeaderBase::columnCount() const { return header_->count(); }

} // namespace quillon
