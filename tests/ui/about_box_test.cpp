// The about box: its captions and version line in the language of its creation.
#include "ui/about_box.h"

#include "localization/string_table.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(AboutBox, CaptionsAndVersionLineInTheLanguageOfTheStart) {
    struct Case {
        int language;
        const char *title, *product, *version, *ok;
    } cases[] = {
        {loc::kCzech, "O programu", "Překladač Vokala Basicu", "verze 1.7", "&Ok"},
        {loc::kEnglish, "About", "Vokala Basic Interpreter", "version 1.7", "&OK"},
        {loc::kSlovak, "O programe", "Prekladač Vokala Basicu", "verzia 1.7", "&Ok"},
    };
    for (const auto& c : cases) {
        loc::language = c.language;
        AboutBox box;
        loc::language = loc::kEnglish == c.language ? loc::kCzech : loc::kEnglish; // a later change shows nowhere
        EXPECT_EQ(box.windowTitle().toStdString(), c.title);
        EXPECT_EQ(box.ProductName->text().toStdString(), c.product);
        EXPECT_EQ(box.Version->text().toStdString(), c.version);
        EXPECT_EQ(box.OKButton->text().toStdString(), c.ok);
        EXPECT_TRUE(box.Comments->text().isEmpty());
        EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
    }
}

TEST(AboutBox, OkClosesWithResultOk) {
    AboutBox box;
    box.show();
    box.OKButton->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}
