#pragma once
// A group box with one column of radio buttons and the index of the chosen
// item, as the dialogs of the front end use it.
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace zephlo {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr)
        : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
        auto* layout = new QVBoxLayout(this);
        for (int k = 0; k < items.size(); ++k) {
            auto* button = new QRadioButton(items[k], this);
            group_->addButton(button, k);
            layout->addWidget(button);
        }
        connect(group_, &QButtonGroup::idClicked, this, [this](int id) { emit itemChanged(id); });
    }
    int ItemIndex() const { return group_->checkedId(); }
    // Chooses an item (the change is reported like a click). An index beyond
    // the last item chooses the last one; a negative index chooses none.
    void SetItemIndex(int index) {
        const int count = static_cast<int>(group_->buttons().size());
        index = std::min(index, count - 1);
        if (index < 0) {
            if (QAbstractButton* checked = group_->checkedButton()) {
                group_->setExclusive(false);
                checked->setChecked(false);
                group_->setExclusive(true);
            }
            emit itemChanged(-1);
            return;
        }
        group_->button(index)->setChecked(true);
        emit itemChanged(index);
    }
    QRadioButton* Item(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }

signals:
    void itemChanged(int index);

private:
    QButtonGroup* group_;
};

}  // namespace zephlo
