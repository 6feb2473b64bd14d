// The environment dialog: language items, captions that follow a click, OK with and without a change, Cancel.
#include "ui/environment_dialog.h"

#include "localization/string_table.h"

#include <QApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/modal_driver.h"

using testing_support::ModalDriver;

namespace {

// The language as the settings file holds it, and the saves the dialog makes.
class EnvironmentDialogTest : public ::testing::Test {
protected:
    EnvironmentDialog::Hooks hooks() {
        return {[this] { loc::language = saved; }, [this] { saves.push_back(loc::language); }};
    }
    struct Captions {
        std::string title, group, ok, cancel;
        bool operator==(const Captions&) const = default;
    };
    static Captions captions(const EnvironmentDialog& f) {
        return {f.windowTitle().toStdString(), f.languageGroup->title().toStdString(), f.okButton->text().toStdString(),
                f.cancelButton->text().toStdString()};
    }

    int saved = loc::kEnglish;
    std::vector<int> saves;
};

} // namespace

TEST_F(EnvironmentDialogTest, CreationListsTheLanguagesAndUsesTheSavedOne) {
    loc::language = loc::kCzech;
    EnvironmentDialog form(hooks());
    ASSERT_EQ(form.languagebuttons.size(), 3u);
    EXPECT_EQ(form.languagebuttons[0]->text().toStdString(), "Čeština");
    EXPECT_EQ(form.languagebuttons[1]->text().toStdString(), "English");
    EXPECT_EQ(form.languagebuttons[2]->text().toStdString(), "Slovenčina");
    EXPECT_EQ(loc::language, loc::kEnglish);
    EXPECT_EQ(captions(form), (Captions{"Environment Settings", "&Language", "&OK", "Cancel"}));
    EXPECT_TRUE(saves.empty());
}

TEST_F(EnvironmentDialogTest, AClickSwitchesTheDialogsOwnCaptionsAtOnce) {
    loc::language = loc::kEnglish;
    EnvironmentDialog form(hooks());
    form.languagebuttons[2]->click();
    EXPECT_EQ(loc::language, loc::kSlovak);
    EXPECT_EQ(captions(form), (Captions{"Nastavenie prostredia", "&jazyk", "&Ok", "Zrušiť"}));
    form.languagebuttons[0]->click();
    EXPECT_EQ(captions(form).title, "Nastavení prostředí");
}

TEST_F(EnvironmentDialogTest, OkCancelAndTheRestartMessage) {
    struct Case {
        const char* name;
        int before;
        int click; // item to click, or -1
        enum How { Ok, Cancel, Escape, CloseBox } how;
        std::vector<int> saves;
        int after;
        std::vector<std::string> messages;
    } cases[] = {
        {"OK after a change tells in the new language",
         2000,
         2,
         Case::Ok,
         {3000},
         3000,
         {"Vykonané zmeny sa prejavia až po najbližšom spustení programu."}},
        {"OK without a change saves again, silently", 2000, -1, Case::Ok, {2000}, 2000, {}},
        {"clicking the selected item is no change", 1000, 0, Case::Ok, {1000}, 1000, {}},
        // A closing without OK writes nothing and puts back the language the dialog opened with, so that
        // later cues are not in a language the user turned down.
        {"Cancel after a click", 2000, 0, Case::Cancel, {}, 2000, {}},
        {"Escape after a click", 3000, 1, Case::Escape, {}, 3000, {}},
        {"the close box after a click", 1000, 2, Case::CloseBox, {}, 1000, {}},
        {"Cancel keeps even a base past the table", 4000, 0, Case::Cancel, {}, 4000, {}},
        {"a language between the bases selects its item", 2500, -1, Case::Ok, {2000}, 2000, {}},
        {"a base past the table selects the last item", 4000, -1, Case::Ok, {3000}, 3000, {}},
    };
    for (const auto& c : cases) {
        saved = c.before;
        saves.clear();
        loc::language = c.before;
        EnvironmentDialog form(hooks());
        ModalDriver driver(&form, [&] {
            if (c.click >= 0) form.languagebuttons[static_cast<std::size_t>(c.click)]->click();
            switch (c.how) {
            case Case::Ok:
                form.okButton->click();
                break;
            case Case::Cancel:
                form.cancelButton->click();
                break;
            case Case::Escape:
                QTest::keyClick(&form, Qt::Key_Escape);
                break;
            case Case::CloseBox:
                form.close();
                break;
            }
        });
        form.environmentItemClick();
        EXPECT_EQ(saves, c.saves) << c.name;
        EXPECT_EQ(loc::language, c.after) << c.name;
        EXPECT_EQ(driver.messages, c.messages) << c.name;
    }
}

TEST_F(EnvironmentDialogTest, ALanguageBelowTheFirstBaseSelectsNothing) {
    saved = 500;
    loc::language = 500;
    EnvironmentDialog form(hooks());
    ModalDriver driver(&form, [&] {
        EXPECT_EQ(form.itemindex(), -1);
        form.languagebuttons[1]->click();
        form.okButton->click();
    });
    form.environmentItemClick();
    EXPECT_EQ(saves, std::vector<int>{2000});
    EXPECT_EQ(driver.messages, std::vector<std::string>{"Your changes will be applied after you restart the program."});
}
