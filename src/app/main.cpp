// The entry: the application object, the windows in their order, the message loop.
#include "app/Unit1.h"
#include "input/Unit2.h"
#include "dialogs/Unit3.h"
#include "speech/Unit4.h"
#include "sound/Unit5.h"
#include "dialogs/Unit6.h"
#include "dialogs/Unit7.h"
#include "input/keyboard.h"
#include "app/wiring.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    input::installKeyStateTracker(application);
    TForm1 form1;
    app::createDialogs(form1);
    form1.show();
    return application.exec();
}
