// The entry: the application object, the windows in their order, the message loop.
#include "Unit1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TForm1 form1;
    form1.show();
    return application.exec();
}
