// The screen reader as the application chooses it: the ini file's mode over the accessibility bus's report,
// and the table of what a running reader says itself.
#include "app/atspi_screen_reader.h"

#include "app/ini_file.h"
#include "app/settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using app::AtspiScreenReader;
using app::ReaderMode;
using speech::Said;

// Each row starts from a new file, writes at most one mode entry, and reads it back through the
// settings module and readerModeFrom, so storage and interpretation are tested together.
TEST(ScreenReaderMode, ReadFromTheIniFileWithAutoForAnythingElse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path is shared by the whole process, hence the reset at the end of the test.
    settings::setinifilepath(dir.filePath("vokala.ini").toStdString());
    struct Case {
        const char* written; // nullptr: no entry
        ReaderMode mode;
    } cases[] = {
        {nullptr, ReaderMode::Auto}, {"auto", ReaderMode::Auto}, {"on", ReaderMode::On}, {"OFF", ReaderMode::Off},
        {" On ", ReaderMode::On},    {"1", ReaderMode::Auto},    {"", ReaderMode::Auto},
    };
    for (const Case& c : cases) {
        QFile::remove(dir.filePath("vokala.ini"));
        settings::IniFile f(dir.filePath("vokala.ini").toStdString());
        // Makes a lower-case section first, so the mode written to "Voice" must be found whatever
        // the section's case. It also gives the row without an entry a file that exists.
        f.writeBool("voice", "voiceallowed", true);
        if (c.written) f.writeString("Voice", "ScreenReader", c.written);
        // Case and surrounding spaces do not matter: "OFF" gives Off and " On " gives On. A number
        // such as "1" is not taken for On but falls back to Auto.
        EXPECT_EQ(app::readerModeFrom(QString::fromStdString(settings::loadscreenreader())), c.mode)
            << (c.written ? c.written : "none");
    }
    settings::setinifilepath({});
}

TEST(ScreenReaderMode, OnAndOffDecideWhateverTheBusReports) {
    const Said all[] = {Said::Focus, Said::Caret, Said::WindowName, Said::TypedKey, Said::SliderValue};
    struct Case {
        ReaderMode mode;
        bool busReports;
        bool running;
    } cases[] = {
        {ReaderMode::Auto, false, false}, {ReaderMode::Auto, true, true}, {ReaderMode::On, false, true},
        {ReaderMode::On, true, true},     {ReaderMode::Off, true, false}, {ReaderMode::Off, false, false},
    };
    for (const Case& c : cases) {
        AtspiScreenReader reader(c.mode);
        // Hands over the bus's report directly, so the outcome does not depend on a reader running
        // on the test machine.
        reader.setEnabled(c.busReports);
        EXPECT_EQ(reader.running(), c.running);
        // The kinds of speech listed here are not told apart: each is left to the reader exactly
        // when one counts as running.
        for (Said s : all) EXPECT_EQ(reader.saysItself(s), c.running) << static_cast<int>(s);
    }
}

TEST(ScreenReaderMode, FollowsTheBusAsItChanges) {
    AtspiScreenReader reader(ReaderMode::Auto);
    EXPECT_FALSE(reader.saysItself(Said::Focus)) << "no answer from the bus yet: no reader";
    // Calls the slot by name with the arguments of the D-Bus PropertiesChanged signal: interface,
    // changed values, names of invalidated properties. The extra parentheses around the map keep
    // the macro from splitting it at its comma.
    QMetaObject::invokeMethod(&reader, "propertiesChanged", Q_ARG(QString, "org.a11y.Status"),
                              Q_ARG(QVariantMap, (QVariantMap{{"ScreenReaderEnabled", true}})), Q_ARG(QStringList, {}));
    EXPECT_TRUE(reader.saysItself(Said::Focus));
    // A change that does not mention ScreenReaderEnabled must keep the last known state and not
    // count as false.
    QMetaObject::invokeMethod(&reader, "propertiesChanged", Q_ARG(QString, "org.a11y.Status"),
                              Q_ARG(QVariantMap, (QVariantMap{{"IsEnabled", false}})), Q_ARG(QStringList, {}));
    EXPECT_TRUE(reader.saysItself(Said::Focus)) << "another property changes nothing";
    QMetaObject::invokeMethod(&reader, "propertiesChanged", Q_ARG(QString, "org.a11y.Other"),
                              Q_ARG(QVariantMap, (QVariantMap{{"ScreenReaderEnabled", false}})),
                              Q_ARG(QStringList, {}));
    EXPECT_TRUE(reader.saysItself(Said::Focus)) << "another interface changes nothing";
    QMetaObject::invokeMethod(&reader, "propertiesChanged", Q_ARG(QString, "org.a11y.Status"),
                              Q_ARG(QVariantMap, (QVariantMap{{"ScreenReaderEnabled", false}})),
                              Q_ARG(QStringList, {}));
    EXPECT_FALSE(reader.saysItself(Said::Focus));
}

} // namespace

namespace {

// The program's own Braille display waits for this: on and off decide at once; auto once the bus answers.
TEST(ScreenReaderMode, DecidedAtOnceByTheIniFileOrByTheBusAnswer) {
    EXPECT_TRUE(AtspiScreenReader(ReaderMode::On).decided());
    EXPECT_TRUE(AtspiScreenReader(ReaderMode::Off).decided());
    // With Auto the constructor is not enough; the report given below is what makes the reader
    // decided.
    AtspiScreenReader reader(ReaderMode::Auto);
    QSignalSpy changed(&reader, &AtspiScreenReader::changed);
    reader.setEnabled(true);
    EXPECT_TRUE(reader.decided());
    EXPECT_EQ(changed.count(), 1);
    reader.setEnabled(false);
    // The signal is sent again when the report turns from true to false, so listeners hear of a
    // reader that stops as well as of one that starts.
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
