// The sound dialog: the track bar's volume mapping, the live sample tone, Cancel, and applying OK.
#include "ui/sounds_dialog.h"

#include "localization/string_table.h"
#include "localization/cp1250.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/modal_driver.h"

using testing_support::ModalDriver;

namespace {

// Opens the sound dialog against plain variables: the hooks point it at the fixture's own
// settings, and the actions it asks for are only written down, in order, in calls and tones. A
// test sets the variables, creates a ModalDriver with the steps to take, and calls
// soundsItemClick, which returns once those steps have closed the dialog, so the driver has to
// exist before the call. What must be seen while the dialog is open is copied out inside the
// steps, because Cancel puts the volume back.
class SoundDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        loc::language = loc::kEnglish;
        form.hooks.voiceallowed = &voiceallowed;
        form.hooks.vokalasounds = &vokalasounds;
        form.hooks.sndvolume = &sndvolume;
        // The volume is copied at the moment of the call, so a test can tell that the new volume
        // was in place before the sample sounded.
        form.hooks.playtones = [this](const std::vector<double>& t, double d, double w) {
            tones.push_back({t, d, w, sndvolume});
        };
        form.hooks.olderInterfaceAvailable = [this] { return older; };
        form.hooks.fillVoiceList = [this] { calls.push_back("fillVoiceList"); };
        form.hooks.voiceselected = [this] { return listhasvoice; };
        form.hooks.selectvoice = [this] { calls.push_back("selectvoice"); };
        form.hooks.savevoicesettings = [this] { calls.push_back("savevoicesettings"); };
        // The settings are read when the save is asked for, so a dialog that saved before applying
        // its choices would show the old values here; a bool prints as 1 or 0.
        form.hooks.savesettings = [this] {
            calls.push_back("savesettings voice=" + std::to_string(voiceallowed) +
                            " sounds=" + std::to_string(vokalasounds) + " volume=" + std::to_string(sndvolume));
        };
        form.hooks.setvoicemenuenabled = [this](bool e) { calls.push_back(e ? "menu on" : "menu off"); };
    }

    struct Tone {
        std::vector<double> tones;
        double duration, wave;
        std::int32_t volumeAtTheTime;
    };

    SoundsDialog form;
    bool voiceallowed = false, vokalasounds = true, older = true, listhasvoice = true;
    std::int32_t sndvolume = 0;
    std::vector<Tone> tones;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(SoundDialogTest, CaptionsComeFromTheStringTable) {
    // The fixture's form is built before SetUp sets the language, so the captions are read from a
    // second dialog built after it.
    SoundsDialog english;
    EXPECT_EQ(english.windowTitle().toStdString(), "Sound Settings");
    EXPECT_EQ(english.voicecheckbox->text().toStdString(), "Use the &voice");
    EXPECT_EQ(english.soundsCheckBox->text().toStdString(), "Vokala &sounds");
    EXPECT_EQ(english.cancelButton->text().toStdString(), "Cancel");
    EXPECT_EQ(english.soundVolumeSlider->minimum(), 0);
    EXPECT_EQ(english.soundVolumeSlider->maximum(), 100);
}

TEST_F(SoundDialogTest, OpeningShowsTheVolumeAsAPositionAndCancelKeepsIt) {
    struct Case {
        // Volumes from -10000 to 0 become positions from 0 to 100, a hundred units to a step,
        // rounded down: -150 gives 9850 / 100 = 98, and position 98 stands for -200, which is what
        // remains after Cancel.
        std::int32_t saved;
        int position;
        std::int32_t afterCancel; // opening may round the volume to the track bar's steps
    } cases[] = {
        {-10000, 0, -10000}, {-5000, 50, -5000}, {0, 100, 0}, {-150, 98, -200}, {-9999, 0, -10000},
    };
    for (const auto& c : cases) {
        // Position 50 starts from 10 and the others from 50, so opening really moves the track
        // bar. The volume is set and the tones are cleared only after this move, so nothing it
        // triggers reaches the checks.
        form.soundVolumeSlider->setValue(c.position == 50 ? 10 : 50); // start from another position
        sndvolume = c.saved;
        tones.clear();
        int shown = -1;
        ModalDriver driver(&form, [&] {
            shown = form.soundVolumeSlider->value();
            form.cancelButton->click();
        });
        form.soundsItemClick();
        EXPECT_EQ(shown, c.position) << c.saved;
        EXPECT_EQ(sndvolume, c.afterCancel) << c.saved;
        EXPECT_TRUE(tones.empty()) << "opening the dialog plays no sample";
        EXPECT_TRUE(calls.empty()) << "Cancel writes nothing";
    }
}

TEST_F(SoundDialogTest, MovingTheTrackBarPlaysTheSampleAtTheNewVolumeAndCancelPutsItBack) {
    sndvolume = -5000;
    std::int32_t during = 0;
    ModalDriver driver(&form, [&] {
        // Position 80 is (80 - 100) * 100 = -2000 and 30 is -7000; two moves show that each plays
        // its own sample.
        form.soundVolumeSlider->setValue(80);
        form.soundVolumeSlider->setValue(30);
        during = sndvolume;
        form.cancelButton->click();
    });
    form.soundsItemClick();
    EXPECT_EQ(during, -7000);
    ASSERT_EQ(tones.size(), 2u);
    for (const auto& t : tones) {
        EXPECT_EQ(t.tones, std::vector<double>{1000});
        EXPECT_EQ(t.duration, 100);
        EXPECT_EQ(t.wave, 1);
    }
    EXPECT_EQ(tones[0].volumeAtTheTime, -2000);
    EXPECT_EQ(tones[1].volumeAtTheTime, -7000);
    EXPECT_EQ(sndvolume, -5000);
}

TEST_F(SoundDialogTest, TheSoundsBoxEnablesTheTrackBarAtOnceButCancelKeepsTheFlag) {
    vokalasounds = true;
    bool enabledAfterUncheck = true;
    ModalDriver driver(&form, [&] {
        EXPECT_TRUE(form.soundVolumeSlider->isEnabled());
        form.soundsCheckBox->click();
        enabledAfterUncheck = form.soundVolumeSlider->isEnabled();
        form.cancelButton->click();
    });
    form.soundsItemClick();
    EXPECT_FALSE(enabledAfterUncheck);
    EXPECT_TRUE(vokalasounds);

    vokalasounds = false;
    ModalDriver again(&form, [&] {
        // With the flag off, opening must carry it into the box and disable the track bar before
        // any click.
        EXPECT_FALSE(form.soundsCheckBox->isChecked());
        EXPECT_FALSE(form.soundVolumeSlider->isEnabled());
        form.cancelButton->click();
    });
    form.soundsItemClick();
}

TEST_F(SoundDialogTest, OkAppliesTheChoicesAndSavesThem) {
    // OK prepares a voice only when it goes from off to on: the list is filled, and if it has a
    // voice, that one is selected and its settings saved. Without the older interface a message is
    // shown and the voice stays off. The menu follows the resulting flag, and the settings are
    // saved last, so they hold the final values.
    struct Case {
        const char* name;
        bool allowedBefore, checkVoice, older, listhasvoice, checkSounds;
        std::vector<std::string> calls;
        bool allowedAfter;
        std::vector<std::string> messages;
    } cases[] = {
        {"voice turned on with voices",
         false,
         true,
         true,
         true,
         true,
         {"fillVoiceList", "selectvoice", "savevoicesettings", "menu on", "savesettings voice=1 sounds=1 volume=-3000"},
         true,
         {}},
        {"voice turned on, the list stays empty",
         false,
         true,
         true,
         false,
         false,
         {"fillVoiceList", "menu on", "savesettings voice=1 sounds=0 volume=-3000"},
         true,
         {}},
        {"voice turned on without the older interface",
         false,
         true,
         false,
         true,
         true,
         {"menu off", "savesettings voice=0 sounds=1 volume=-3000"},
         false,
         {"Can't allow voice, no voices are available"}},
        {"voice turned off",
         true,
         false,
         true,
         true,
         true,
         {"menu off", "savesettings voice=0 sounds=1 volume=-3000"},
         false,
         {}},
        {"voice kept on: nothing is prepared again",
         true,
         true,
         true,
         true,
         true,
         {"menu on", "savesettings voice=1 sounds=1 volume=-3000"},
         true,
         {}},
    };
    for (const auto& c : cases) {
        calls.clear();
        voiceallowed = c.allowedBefore;
        vokalasounds = true;
        older = c.older;
        listhasvoice = c.listhasvoice;
        sndvolume = -3000;
        ModalDriver driver(&form, [&] {
            form.voicecheckbox->setChecked(c.checkVoice);
            form.soundsCheckBox->setChecked(c.checkSounds);
            form.okButton->click();
        });
        form.soundsItemClick();
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(voiceallowed, c.allowedAfter) << c.name;
        // A refused voice must also clear its box, as in the case without the older interface,
        // where it was checked before OK.
        EXPECT_EQ(form.voicecheckbox->isChecked(), c.allowedAfter) << c.name;
        EXPECT_EQ(vokalasounds, c.checkSounds) << c.name;
        EXPECT_EQ(driver.messages, c.messages) << c.name;
    }
}

TEST_F(SoundDialogTest, NoVoicesMessageFollowsTheCurrentLanguage) {
    // The form already exists when the language changes, so the message has to be looked up when
    // it is shown.
    loc::language = loc::kSlovak;
    older = false;
    ModalDriver driver(&form, [&] {
        form.voicecheckbox->setChecked(true);
        form.okButton->click();
    });
    form.soundsItemClick();
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0], "Nie je možné povoliť hlas. Žiadne hlasy nie sú k dispozícii.");
}
