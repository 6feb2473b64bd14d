// The entry: the application object, the windows in their order, the message loop.
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "keyboard.h"
#include "wiring.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    input::installKeyStateTracker(application);
    TForm1 form1;
    app::createDialogs(form1);
    form1.show();
    return application.exec();
}
