// The main of every test executable: a QApplication (offscreen in tests) around GoogleTest.
#include "speech/speech_state.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Tests never need a display or a sound card, also when run by hand.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("ALSOFT_DRIVERS")) qputenv("ALSOFT_DRIVERS", "null");
    if (!qEnvironmentVariableIsSet("VOKALA_READY_DIR")) qputenv("VOKALA_READY_DIR", VOKALA_READY_DIR);
    // The speech state of tests that do not make their own; made before the application, as in the program.
    speech::SpeechState speech;
    speech::setstate(&speech);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
