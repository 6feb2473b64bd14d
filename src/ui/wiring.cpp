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
#include "app/settings.h"
#include "runtime/commands.h"

#include <QAction>
#include <QListWidget>

namespace app {

void createDialogs(MainWindow& form1) {
    new InputDialog(&form1);
    input::setInputDialogHooks({[] { showvirtualscreen(); }, [&form1] { form1.saveram(); }, [] { endProcess(0); }});
    new EnvironmentDialog({[&form1] { form1.readsettings(settings::loadlanguage); }, settings::savelanguage}, &form1);
    new VoiceDialog(&form1);
    auto* form5 = new SoundsDialog(&form1);
    SoundDialogHooks& h = form5->hooks;
    h.voiceallowed = &speech::state().voiceAllowed;
    h.vokalasounds = &vkl::state().vokalasounds;
    h.sndvolume = &vkl::state().sndvolume;
    h.playtones = vkl::playtones;
    h.olderInterfaceAvailable = speech::olderInterfaceAvailable;
    h.fillvoicelist = [] { Form4->fillvoicelist(); };
    h.voiceselected = [] { return Form4->voicelist->currentRow() >= 0; };
    h.selectvoice = speech::selectvoice;
    h.savevoicesettings = settings::savevoicesettings;
    h.savesettings = settings::savesettings;
    h.setvoicemenuenabled = [&form1](bool enabled) { form1.voiceDialogItem->setEnabled(enabled); };
    new ScreenReview(&form1);
    new AboutBox(&form1);
}

} // namespace app
