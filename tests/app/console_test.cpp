// The console mode end to end: the real executable run through pipes, without a display.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "support/test_files.h"

namespace {

// A copy of the ready folder, so that the settings file and the memory image of a run are its own; the
// console runs in it as a portable program does.
class ConsoleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        const QDir ready(qEnvironmentVariable("VOKALA_READY_DIR"));
        for (const QString& name : ready.entryList(QDir::Files))
            QFile::copy(ready.filePath(name), folder->filePath(name));
        QFile::setPermissions(folder->filePath("vokala"), QFile::permissions(ready.filePath("vokala")));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    struct Run {
        int status = -1;
        QByteArray out, err;
    };
    // Runs the program (UTF-8 source) with the bytes on its standard input; no display, no sound card.
    static Run run(const QByteArray& source, const QByteArray& input, QStringList options = {"--quiet"},
                   const QString& drivers = "null") {
        testing_support::writeAll(folder->filePath("test.bas"), source);
        QProcess p;
        p.setWorkingDirectory(folder->path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        env.insert("ALSOFT_DRIVERS", drivers);
        env.insert("VOKALA_SPEECH_LOG", folder->filePath("speech.log"));
        env.insert("VOKALA_SOUND_LOG", folder->filePath("sound.log"));
        p.setProcessEnvironment(env);
        p.start(folder->filePath("vokala"), QStringList{"--console"} + options + QStringList{"test.bas"});
        p.write(input);
        p.closeWriteChannel();
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    static QTemporaryDir* folder;
};
QTemporaryDir* ConsoleTest::folder = nullptr;

TEST_F(ConsoleTest, OutputInputAndExitStatus) {
    // Numbers and INPUT's prompts are printed as the language prints them: the cases print texts, and where
    // INPUT puts its prompt, only the output's end is compared.
    struct Case {
        const char* name;
        QByteArray source, input;
        int status;
        QByteArray out; // the whole output, or with `tail` its end
        bool tail;
        QByteArray err;
    } cases[] = {
        {"lines as printed, not padded; a ; keeps the line open; UTF-8 out",
         "10 PRINT \"Dobrý \";\n20 PRINT \"den\"\n30 PRINT\n40 PRINT \"a\"; \"b\"\n", "", 0, "Dobrý den\n\nab\n", false,
         ""},
        {"INPUT reads lines; each answer ends its line, as on the screen",
         "10 INPUT N$\n20 INPUT A$\n30 PRINT \"<\"; N$; A$; \">\"\n", "Čeněk\r\n21\n", 0, "21\n<Čeněk21>\n", true, ""},
        {"the last line without a line feed is still an answer", "10 INPUT A$\n20 PRINT \"<\"; A$; \">\"\n", "end", 0,
         "end\n<end>\n", true, ""},
        {"input ends while INPUT waits", "10 PRINT \"a\";\n20 INPUT A$\n30 PRINT \"never\"\n", "", 3, "\n", true,
         "The input ended before the program got its answer.\n"},
        {"INKEY$ reads the bytes of a pipe, keys as the window gives them",
         "10 FOR I = 1 TO 6\n20 K$ = INKEY$: IF K$ = \"\" THEN 20\n30 READ C: IF ASC(K$) <> C THEN PRINT \"wrong\": "
         "END\n"
         "40 NEXT I\n50 PRINT \"keys ok\"\n60 DATA 97, 129, 13, 232, 8, 113\n",
         "a\x1B[A\nč\x7Fq", 0, "keys ok\n", false, ""},
        {"INPUT and INKEY$ share the bytes",
         "10 INPUT A$\n20 K$ = INKEY$: IF K$ = \"\" THEN 20\n30 PRINT \"<\"; A$; K$; \">\"\n", "xy\nz", 0, "<xyz>\n",
         true, ""},
        {"a run-time error: the message on standard error", "10 PRINT \"a\";\n20 X = 1 / 0\n", "", 1, "a\n", false,
         "line 20: division by zero\n"},
        {"mistakes: said together on standard error as it starts; the first reached stops it",
         "10 PRINT \"a\";\n20 PRINT \"b\n30 GOTO\n", "", 1, "a\n", false,
         "2 mistakes; line 20: closing quote missing; line 30: line number expected\nSyntax error in 20\n"},
        {"a wave the bank lacks is the program's error", "10 CLICK 7\n", "", 1, "", false, "wave click7 missing\n"},
    };
    // The settings file chooses the language of the messages.
    testing_support::writeAll(folder->filePath("vokala.ini"),
                              "[environment]\nlanguage=2000\n[voice]\nvoiceallowed=0\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run r = run(c.source, c.input);
        EXPECT_EQ(r.status, c.status);
        if (c.tail) EXPECT_TRUE(r.out.endsWith(c.out)) << r.out.toStdString();
        else EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
}

TEST_F(ConsoleTest, SoundsPlayOnTheDeviceOrSilentlyWithoutOne) {
    const QByteArray program = "10 SOUND 1, 50, 440\n20 BEEP\n30 CLICK 2\n40 PRINT \"ok\"\n";
    for (const char* drivers : {"null", "nosuchdriver"}) {
        SCOPED_TRACE(drivers);
        QFile::remove(folder->filePath("sound.log"));
        const Run r = run(program, "", {"--quiet"}, drivers);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "ok\n");
        const QByteArray log = testing_support::readAll(folder->filePath("sound.log"));
        EXPECT_TRUE(log.contains("\tsound\ttones=440 duration=50 wave=1\n")) << log.toStdString();
        // Only a device logs the waves it plays.
        EXPECT_EQ(log.contains("\tplay\tsnd11 ") && log.contains("\tplay\tbeep ") && log.contains("\tplay\tclick2 "),
                  QByteArray(drivers) == "null")
            << log.toStdString();
    }
}

TEST_F(ConsoleTest, UnreadableFile) {
    QProcess p;
    p.setWorkingDirectory(folder->path());
    p.start(folder->filePath("vokala"), {"--console", "--quiet", "no such file.bas"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("no such file.bas"));
}

TEST_F(ConsoleTest, StartedWithoutStandardInput) {
    // The first file the process opens must not take the closed input's place and be read as the answer.
    testing_support::writeAll(folder->filePath("test.bas"), "10 INPUT A$\n20 PRINT \"never\"\n");
    QProcess p;
    p.setWorkingDirectory(folder->path());
    p.setChildProcessModifier([] { close(STDIN_FILENO); });
    p.start(folder->filePath("vokala"), {"--console", "--quiet", "test.bas"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_FALSE(p.readAllStandardOutput().contains("never"));
}

TEST_F(ConsoleTest, PrintedLinesAreSpokenUnlessQuiet) {
    testing_support::writeAll(folder->filePath("vokala.ini"),
                              "[environment]\nlanguage=2000\n[voice]\nvoiceallowed=1\n");
    const QByteArray program = "10 PRINT \"jedna\"\n20 PRINT 1 / 0\n";
    QFile::remove(folder->filePath("speech.log"));
    Run r = run(program, "", {});
    EXPECT_EQ(r.status, 1);
    const QByteArray log = testing_support::readAll(folder->filePath("speech.log"));
    EXPECT_TRUE(log.contains("speak\tjedna\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("speak\tline 20: division by zero\n")) << log.toStdString();

    QFile::remove(folder->filePath("speech.log"));
    r = run(program, "", {"--quiet"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "jedna\n");
    EXPECT_FALSE(testing_support::readAll(folder->filePath("speech.log")).contains("speak"));
}

} // namespace
