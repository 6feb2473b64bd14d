// The environment settings dialog: language buttons, captions that follow a click, and saving on OK.
#include "ui/environment_dialog.h"

#include "localization/string_table.h"
#include "localization/cp1250.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString text(int n) { return QString::fromStdString(loc::GetStringUtf8(n)); }

} // namespace

EnvironmentDialog::EnvironmentDialog(Hooks hooks, QWidget* parent)
    : QDialog(parent), languageGroup(new QGroupBox(this)), okButton(new QPushButton(this)),
      cancelButton(new QPushButton(this)), hooks_(std::move(hooks)), group_(new QButtonGroup(this)) {
    okButton->setDefault(true);
    // Laid out, not placed: enlarged fonts make the dialog grow instead of clipping its captions.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(64, 32, 64, 32);
    outer->addWidget(languageGroup);
    outer->addSpacing(24);
    outer->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    std::vector<std::pair<std::string, int>> languages;
    loc::StringTable::GetLanguages(languages);
    auto* layout = new QVBoxLayout(languageGroup);
    for (const auto& [name, base] : languages) {
        auto* b = new QRadioButton(QString::fromStdString(loc::fromCp1250(name)), languageGroup);
        group_->addButton(b, static_cast<int>(languagebuttons.size()));
        layout->addWidget(b);
        languagebuttons.push_back(b);
        bases_.push_back(base);
    }
    // Toggled, not clicked: selecting an item from the program runs the handler as a user's click does,
    // and clicking the item already selected changes nothing.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) languageGroupClick();
    });
    setTabOrder(languageGroup, okButton);
    setTabOrder(okButton, cancelButton);

    // Selecting item 0 sets the language to its base through the handler; the saved language read next
    // takes its place, so the order matters.
    selectLanguage(0);
    hooks_.loadlanguage();
    setcaptions();
}

EnvironmentDialog::~EnvironmentDialog() {}

void EnvironmentDialog::setcaptions() {
    setWindowTitle(text(10));
    languageGroup->setTitle(text(9));
    okButton->setText(text(7));
    cancelButton->setText(text(8));
}

int EnvironmentDialog::itemindex() const { return group_->checkedId(); }

void EnvironmentDialog::selectLanguage(int index) {
    if (languagebuttons.empty()) return;
    if (index >= static_cast<int>(languagebuttons.size())) index = static_cast<int>(languagebuttons.size()) - 1;
    if (index < 0) {
        // An exclusive group cannot uncheck its last button.
        group_->setExclusive(false);
        for (QRadioButton* b : languagebuttons) b->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    languagebuttons[static_cast<std::size_t>(index)]->setChecked(true);
}

void EnvironmentDialog::languageGroupClick() {
    const int i = itemindex();
    if (i < 0) return;
    loc::language = bases_[static_cast<std::size_t>(i)];
    setcaptions();
}

void EnvironmentDialog::environmentItemClick() {
    // A click changes the language at once (the dialog's own captions follow it); a closing without OK must
    // not leave later cues in a language the user turned down.
    const int opened = loc::language;
    selectLanguage(loc::language / 1000 - 1);
    const int remembered = itemindex();
    if (QAbstractButton* b = group_->checkedButton()) b->setFocus();
    else if (!languagebuttons.empty()) languagebuttons.front()->setFocus();
    if (exec() == QDialog::Accepted) {
        applyok(remembered);
        return;
    }
    loc::language = opened;
    setcaptions();
}

void EnvironmentDialog::applyok(int rememberedindex) {
    hooks_.savelanguage();
    if (itemindex() == rememberedindex) return;
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text(6), QMessageBox::Ok, parentWidget());
    box.exec();
}
