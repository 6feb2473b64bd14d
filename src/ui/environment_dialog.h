// The environment settings dialog: the choice of the interface language.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class EnvironmentDialog : public QDialog {
    Q_OBJECT
public:
    // The language's place in the settings file; the dialogs library cannot see the file itself.
    struct Hooks {
        std::function<void()> loadlanguage; // loc::language := the saved language
        std::function<void()> savelanguage; // the saved language := loc::language
    };

    // Needs the hooks at once: creation reads the saved language.
    explicit EnvironmentDialog(Hooks hooks, QWidget* parent = nullptr);
    ~EnvironmentDialog() override;

    QGroupBox* languageGroup;
    std::vector<QRadioButton*> languagebuttons; // item i stands for the language base (i + 1) * 1000
    QPushButton* okButton;
    QPushButton* cancelButton;

    // The click of the Environment menu item: shows the dialog on the current language, saves on OK and
    // tells the user when the language has changed.
    void environmentItemClick();

    // Selects a language item as a click would (an index below 0 selects none, one past the end the last);
    // a change of selection runs languageGroupClick.
    void selectLanguage(int index);
    // The selected item, or -1.
    int itemindex() const;

    // The OK step of environmentItemClick, on its own so it can be run without the modal loop.
    void applyok(int rememberedindex);

    void languageGroupClick();

private:
    void setcaptions();

    Hooks hooks_;
    QButtonGroup* group_;
    std::vector<int> bases_;
};
