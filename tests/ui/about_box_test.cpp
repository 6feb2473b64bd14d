// The about box: its captions and version line in the language of its creation.
#include "ui/about_box.h"

#include "localization/string_table.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

TEST(AboutBox, CaptionsAndVersionLineInTheLanguageOfTheStart) {
    // The version is the build's (the project's version in CMake), as --version prints it.
    const std::string version = VOKALA_TEST_VERSION;
    struct Case {
        int language;
        std::string title, product, version, ok;
    } cases[] = {
        {loc::kCzech, "O programu", "Překladač Vokala Basicu", "verze " + version, "&Ok"},
        {loc::kEnglish, "About", "Vokala Basic Interpreter", "version " + version, "&OK"},
        {loc::kSlovak, "O programe", "Prekladač Vokala Basicu", "verzia " + version, "&Ok"},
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
