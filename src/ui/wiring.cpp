// The dialogs' creation order and the calls they make into the settings and the main window.
#include "ui/wiring.h"

#include "speech/speech_state.h"
#include "ui/main_window.h"
#include "ui/input_dialog.h"
#include "ui/environment_dialog.h"
#include "ui/voice_dialog.h"
#include "ui/sounds_dialog.h"
#include "ui/screen_review.h"
#include "ui/about_box.h"
#include "app/guard.h"
#include "app/settings_window.h"
#include "runtime/commands.h"

#include <QAction>
#include <QListWidget>

namespace app {

// Creates the dialogs as children of the main window, so Qt deletes them with it, and fills the
// hooks through which they reach sound, speech and settings. The voice dialog has to exist before
// the sound dialog's hooks are filled, because several of them call it. The lambdas hold form1 by
// reference and so rely on the window outliving its dialogs.
void createDialogs(MainWindow& form1) {
    Dialogs& d = form1.dialogs;
    d.input = new InputDialog(form1.session().input(), &form1);
    d.input->sounds = &form1.sounds();
    // The hooks are filled by position, and the empty second one stays value-initialized.
    d.input->hooks = {[&form1] { form1.showreview(); }, {}, [&form1] { form1.saveAndExit(); }};
    d.environment = new EnvironmentDialog(
        {[&form1] { form1.readsettings(settings::loadlanguage); }, settings::savelanguage}, &form1);
    d.voice = new VoiceDialog(&form1);
    d.sounds = new SoundsDialog(&form1);
    // Captured by reference below, this names the dialog object itself, so the lambdas remain
    // valid after the function returns.
    VoiceDialog& voice = *d.voice;
    SoundDialogHooks& h = d.sounds->hooks;
    // These are addresses, not copies: the dialog works on the live values.
    h.voiceallowed = &speech::state().voiceAllowed;
    h.vokalasounds = &form1.session().runtime().vokalasounds;
    h.sndvolume = &form1.session().runtime().sndvolume;
    h.playtones = [&form1](const std::vector<double>& tones, double duration, double wave) {
        form1.sounds().tones(tones, vkl::trunc32(duration), vkl::trunc32(wave));
    };
    h.olderInterfaceAvailable = speech::olderInterfaceAvailable;
    h.fillVoiceList = [&voice] { voice.fillVoiceList(); };
    // Qt gives row -1 when there is no current row, so row 0 already counts as a choice.
    h.voiceselected = [&voice] { return voice.voiceList->currentRow() >= 0; };
    h.selectvoice = [&voice] { voice.selectvoice(); };
    h.savevoicesettings = [&voice] { settings::savevoicesettings(voice); };
    h.savesettings = [&form1] { settings::savesettings(form1.session().runtime(), form1.session().input()); };
    h.setvoicemenuenabled = [&form1](bool enabled) { form1.voiceDialogItem->setEnabled(enabled); };
    d.review = new ScreenReview(&form1);
    d.review->sounds = &form1.sounds();
    d.review->runtime = &form1.session().runtime();
    d.about = new AboutBox(&form1);
}

} // namespace app
