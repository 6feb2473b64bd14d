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
    // Runs once, before the first test, so the tests share one folder. What a test writes there,
    // such as vokala.ini or test.bas, stays until another test replaces or removes it.
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        const QDir ready(qEnvironmentVariable("VOKALA_READY_DIR"));
        for (const QString& name : ready.entryList(QDir::Files))
            QFile::copy(ready.filePath(name), folder->filePath(name));
        // The copy takes over the mode of the ready executable, since QProcess can start it only
        // with execute permission.
        QFile::setPermissions(folder->filePath("vokala"), QFile::permissions(ready.filePath("vokala")));
    }
    // Deleting the QTemporaryDir also removes the folder and its contents from the disk.
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    struct Run {
        // Stays -1 when the process timed out or crashed, which no expected status equals.
        int status = -1;
        QByteArray out, err;
    };
    // No display, no sound card, the logs in the folder.
    static QProcessEnvironment environment(const QString& drivers = "null") {
        // Starts from the caller's environment, then drops the variables that would lead to a
        // display or change the sound library's setup. A test that needs one of them inserts it
        // afterwards.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ALSOFT_CONF", "ALSOFT_LOGLEVEL"})
            env.remove(name);
        // OpenAL Soft tries just the drivers named here; "null" is its device without hardware,
        // and an unknown name leaves it with no device.
        env.insert("ALSOFT_DRIVERS", drivers);
        env.insert("VOKALA_SPEECH_LOG", folder->filePath("speech.log"));
        env.insert("VOKALA_SOUND_LOG", folder->filePath("sound.log"));
        return env;
    }
    // Runs the program (UTF-8 source) with the bytes on its standard input.
    static Run run(const QByteArray& source, const QByteArray& input, QStringList options = {"--quiet"},
                   const QString& drivers = "null") {
        // Each call overwrites test.bas. The name is passed without a folder, which works because
        // runWith starts the process in this one, and the messages then begin with plain
        // "test.bas".
        testing_support::writeAll(folder->filePath("test.bas"), source);
        return runWith(QStringList{"--console"} + options + QStringList{"test.bas"}, input, environment(drivers));
    }
    // An empty program means the copied executable; the bank tool and the copy in a bare folder
    // are passed by path.
    static Run runWith(const QStringList& arguments, const QByteArray& input, const QProcessEnvironment& env,
                       const QString& program = {}) {
        QProcess p;
        p.setWorkingDirectory(folder->path());
        p.setProcessEnvironment(env);
        p.start(program.isEmpty() ? folder->filePath("vokala") : program, arguments);
        // QProcess buffers the bytes and closes the channel after they are written, so the child
        // reads the input and then meets its end. Without the close, a program waiting for more
        // input would hang until the timeout.
        p.write(input);
        p.closeWriteChannel();
        Run r;
        // After a minute the process is killed and waited for, so that none outlives the test, and
        // the Run returns with status -1 and no output.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // exitCode has a meaning only after a normal exit, so a crash is turned into -1.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // Static because SetUpTestSuite runs before any fixture object exists.
    static QTemporaryDir* folder;
};
QTemporaryDir* ConsoleTest::folder = nullptr;

// Runs each small program to its end and compares status and both streams. Status 0 is a normal
// end, 1 an error or STOP in the program, and 3 an input that ended while the program still wanted
// an answer.
TEST_F(ConsoleTest, OutputInputAndExitStatus) {
    // Numbers and INPUT's prompts are printed as the language prints them: the cases print texts, and where
    // INPUT puts its prompt, only the output's end is compared.
    struct Case {
        const char* name;
        // In the key test the bytes become six codes: "a" is 97, the three bytes ESC [ A are the
        // single key 129, the line feed is 13, the two UTF-8 bytes of "č" are 232, byte 7F is 8,
        // and "q" is 113. The program compares them with its DATA line and prints "wrong" at the
        // first difference.
        QByteArray source, input;
        int status;
        // Where a run stops with a line still open, as after PRINT "a"; the expected output has a
        // closing line feed, so the message on the other stream starts on a fresh line.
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
        {"a run-time error: the message on standard error, from the file's name on", "10 PRINT \"a\";\n20 X = 1 / 0\n",
         "", 1, "a\n", false, "test.bas:20: division by zero\n"},
        {"mistakes: each one on standard error as it starts; the first reached stops the run",
         "10 PRINT \"a\";\n20 PRINT \"b\n30 GOTO\n", "", 1, "a\n", false,
         "test.bas:20: closing quote missing\ntest.bas:30: line number expected\ntest.bas: Syntax error in 20\n"},
        {"a script's first line is skipped; the rows still count from it",
         "#!/usr/bin/env -S vokala --console\n10 PRINT \"script\"\nPRINT\n", "", 0, "script\n", false,
         "test.bas:3: line number expected\n"},
        {"a script runs", "#!/usr/bin/env -S vokala --console\n10 PRINT \"script\"\n", "", 0, "script\n", false, ""},
        {"STOP names the file", "10 STOP\n", "", 1, "", false, "test.bas: Break in line 10\n"},
        {"INKEY$ when the input has ended: the run ends as INPUT's does",
         "10 PRINT \"a\"\n20 K$ = INKEY$: IF K$ = \"\" THEN 20\n30 PRINT \"never\"\n", "", 3, "a\n", false,
         "The input ended before the program got its answer.\n"},
        {"INKEY$ takes the last keys before the end of input",
         "10 K$ = INKEY$: IF K$ = \"\" THEN 10\n20 PRINT K$\n30 K$ = INKEY$: IF K$ = \"\" THEN 30\n", "x", 3, "x\n",
         false, "The input ended"},
        {"a wave the bank lacks is the program's error", "10 CLICK 7\n", "", 1, "", false, "wave click7 missing\n"},
    };
    // The settings file chooses the language of the messages.
    testing_support::writeAll(folder->filePath("vokala.ini"),
                              "[environment]\nlanguage=2000\n[voice]\nvoiceallowed=0\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default options apply here, so these runs are quiet.
        const Run r = run(c.source, c.input);
        EXPECT_EQ(r.status, c.status);
        if (c.tail) EXPECT_TRUE(r.out.endsWith(c.out)) << r.out.toStdString();
        else EXPECT_EQ(r.out, c.out);
        // Nothing else on the standard error: a run without errors leaves it empty.
        EXPECT_EQ(r.err.isEmpty(), QByteArray(c.err).isEmpty()) << r.err.toStdString();
        // Looked up with contains, because a row may give just the start of a message, as "The
        // input ended" does.
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
}

// The same program must succeed with a device and without one. Both runs log the requested tones,
// and the log of played waves tells the two apart.
TEST_F(ConsoleTest, SoundsPlayOnTheDeviceOrSilentlyWithoutOne) {
    const QByteArray program = "10 SOUND 1, 50, 440\n20 BEEP\n30 CLICK 2\n40 PRINT \"ok\"\n";
    for (const char* drivers : {"null", "nosuchdriver"}) {
        SCOPED_TRACE(drivers);
        // Removed first, so that the entries read below come from this run.
        QFile::remove(folder->filePath("sound.log"));
        const Run r = run(program, "", {"--quiet"}, drivers);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "ok\n");
        const QByteArray log = testing_support::readAll(folder->filePath("sound.log"));
        // SOUND takes the wave first, then the duration, then the tone: 1, 50, 440 is logged as
        // tones=440 duration=50 wave=1.
        EXPECT_TRUE(log.contains("\tsound\ttones=440 duration=50 wave=1\n")) << log.toStdString();
        // Only a device logs the waves it plays.
        EXPECT_EQ(log.contains("\tplay\tsnd11 ") && log.contains("\tplay\tbeep ") && log.contains("\tplay\tclick2 "),
                  QByteArray(drivers) == "null")
            << log.toStdString();
    }
}

TEST_F(ConsoleTest, AnUnreadableProgramIsToldWithTheSystemsReason) {
    // A folder with a program's name can be found but not read as a file, which gives a reason of
    // its own.
    QDir(folder->path()).mkdir("folder.bas");
    testing_support::writeAll(folder->filePath("locked.bas"), "10 PRINT 1\n");
    // Write permission alone leaves the file in place but makes opening it for reading fail.
    QFile::setPermissions(folder->filePath("locked.bas"), QFileDevice::WriteOwner);
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"no such file.bas", "vokala: no such file.bas: No such file or directory\n"},
        {"folder.bas", "vokala: folder.bas: Is a directory\n"},
        {"locked.bas", "vokala: locked.bas: Permission denied\n"},
    };
    QProcessEnvironment env = environment();
    // The reasons are the system's own texts and are compared whole, so the locale is fixed;
    // LC_ALL overrides the other locale variables.
    env.insert("LC_ALL", "C");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The superuser reads any file.
        if (QByteArray(c.file) == "locked.bas" && geteuid() == 0) continue;
        // Running and checking must refuse the file with the same message and status 2.
        for (const char* mode : {"--console", "--check"}) {
            SCOPED_TRACE(mode);
            const Run r = runWith({mode, c.file}, "", env);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, c.reason);
        }
    }
}

TEST_F(ConsoleTest, TheProgramFromStandardInput) {
    const Run r = runWith({"--console", "--quiet", "-"}, "10 PRINT \"piped\"\n20 X = 1 / 0\n", environment());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "piped\n");
    EXPECT_EQ(r.err, "<stdin>:20: division by zero\n");
}

TEST_F(ConsoleTest, AQuestionIsOnTheOutputBeforeTheAnswerIsAwaited) {
    // The output is buffered into a pipe, and written out when the program waits for input: the question
    // arrives while the program still waits, and the answer is typed after it.
    for (const char* wait : {"INPUT A$", "A$ = INKEY$: IF A$ = \"\" THEN 20"}) {
        SCOPED_TRACE(wait);
        testing_support::writeAll(folder->filePath("test.bas"),
                                  QByteArray("10 PRINT \"name?\"\n20 ") + wait + "\n30 PRINT \"<\"; A$; \">\"\n");
        // runWith cannot serve here, as it sends the input and closes the channel at once; this
        // test has to read the question before it answers.
        QProcess p;
        p.setWorkingDirectory(folder->path());
        p.setProcessEnvironment(environment());
        p.start(folder->filePath("vokala"), {"--console", "--quiet", "test.bas"});
        // The question may arrive in pieces, so the reads are collected. The loop below ends when
        // the question is complete, or when waitForReadyRead gives up after 30 seconds or because
        // the process ended.
        QByteArray out;
        while (!out.contains("name?\n") && p.waitForReadyRead(30000)) out += p.readAllStandardOutput();
        EXPECT_TRUE(out.startsWith("name?\n")) << out.toStdString(); // INPUT adds its own prompt
        // INPUT takes "x" as its line, and INKEY$ takes the single key x and leaves its loop, so
        // both programs print <x>.
        p.write("x\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(30000));
        // Adds what came after the loop, so the final check sees the whole output.
        out += p.readAllStandardOutput();
        EXPECT_TRUE(out.endsWith("<x>\n")) << out.toStdString();
    }
}

TEST_F(ConsoleTest, TheSoundDeviceOpensOnlyWhenTheProgramSounds) {
    // OpenAL Soft's wave writer creates its file when the device opens.
    const QString wave = folder->filePath("out.wav");
    testing_support::writeAll(folder->filePath("alsoft.conf"), ("[wave]\nfile=" + wave + "\n").toUtf8());
    QProcessEnvironment env = environment("wave");
    // Inserted after environment() has run, because that function removes this variable.
    env.insert("ALSOFT_CONF", folder->filePath("alsoft.conf"));
    struct Case {
        const char* what;
        QByteArray source;
        // Tells whether the wave file, and with it the opened device, is expected after the run.
        bool opens;
    } cases[] = {
        {"printing only", "10 PRINT \"quiet\"\n", false},
        {"a click", "10 PRINT \"click\"\n20 CLICK 2\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of an earlier run would look like a device opened by this one.
        QFile::remove(wave);
        testing_support::writeAll(folder->filePath("test.bas"), c.source);
        const Run r = runWith({"--console", "--quiet", "test.bas"}, "", env);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(QFile::exists(wave), c.opens);
    }
}

TEST_F(ConsoleTest, TheDesktopLibraryLoadsOnlyWhenSomethingIsSaid) {
    // The dynamic loader names every library it maps; a quiet run that sounds maps no GUI library at all.
    testing_support::writeAll(folder->filePath("vokala.ini"), "[voice]\nvoiceallowed=1\n");
    // The settings allow the voice in both rows, so --quiet alone makes the difference.
    struct Case {
        const char* what;
        QStringList options;
        bool loads;
    } cases[] = {{"quiet", {"--quiet"}, false}, {"speaking", {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::writeAll(folder->filePath("test.bas"), "10 BEEP\n20 PRINT \"ok\"\n");
        QProcessEnvironment env = environment();
        // With LD_DEBUG=files glibc's loader reports the libraries it handles, and LD_DEBUG_OUTPUT
        // sends the report to loader.<process id> instead of the standard error.
        env.insert("LD_DEBUG", "files");
        env.insert("LD_DEBUG_OUTPUT", folder->filePath("loader"));
        // The process id in the name means that a new run adds a file beside the old ones, so
        // those are cleared before each row.
        for (const QString& old : QDir(folder->path()).entryList({"loader.*"})) QFile::remove(folder->filePath(old));
        const Run r = runWith(QStringList{"--console"} + c.options + QStringList{"test.bas"}, "", env);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "ok\n");
        // Joins the reports, since a run that starts further processes leaves one for each.
        QByteArray mapped;
        for (const QString& log : QDir(folder->path()).entryList({"loader.*"}))
            mapped += testing_support::readAll(folder->filePath(log));
        EXPECT_EQ(mapped.contains("vokala-desktop.so"), c.loads);
        // Qt itself must be absent too from a quiet run: the executable may not depend on it
        // directly, only through the desktop library.
        EXPECT_EQ(mapped.contains("libQt6Core"), c.loads);
    }
    // Later tests should not inherit the allowed voice.
    QFile::remove(folder->filePath("vokala.ini"));
}

TEST_F(ConsoleTest, WithoutTheDesktopLibraryTheProgramStillRunsAndTheWindowSaysWhy) {
    // This folder gets the executable and the sound bank but no desktop library.
    QTemporaryDir bare;
    for (const char* name : {"vokala", "sounds.dat"}) QFile::copy(folder->filePath(name), bare.filePath(name));
    QFile::setPermissions(bare.filePath("vokala"), QFile::permissions(folder->filePath("vokala")));
    testing_support::writeAll(bare.filePath("vokala.ini"), "[voice]\nvoiceallowed=1\n");
    testing_support::writeAll(folder->filePath("test.bas"), "10 PRINT \"ok\"\n");
    // The executable comes from the bare folder, while runWith keeps the shared folder as the
    // working one, where test.bas is. Without --quiet the allowed voice asks for the library; its
    // absence costs a message, not the run.
    Run r = runWith({"--console", "test.bas"}, "", environment(), bare.filePath("vokala"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ok\n");
    EXPECT_TRUE(r.err.contains("vokala-desktop.so")) << r.err.toStdString();
    QProcessEnvironment env = environment();
    // The offscreen platform needs no display, so a missing display cannot be what ends the
    // window's start.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // No arguments means the window, which cannot do without the library and so ends with 1.
    r = runWith({}, "", env, bare.filePath("vokala"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("vokala-desktop.so")) << r.err.toStdString();
}

TEST_F(ConsoleTest, TheSoundLibrariesSayNothingUnlessAsked) {
    // Without a sound card ALSA and OpenAL Soft complain on the standard error by themselves; the run goes
    // on silently, and their messages come only with the user's ALSOFT_LOGLEVEL.
    const QByteArray program = "10 BEEP\n20 PRINT \"ok\"\n";
    // The names cover sound systems that may have no card behind them, a list that falls back to
    // the null device, and a driver that does not exist.
    for (const char* drivers : {"alsa", "pulse", "alsa,pulse,oss,null", "nosuchdriver"}) {
        SCOPED_TRACE(drivers);
        const Run r = run(program, "", {"--quiet"}, drivers);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "ok\n");
        // Compared whole: a single line from a sound library would fail the test.
        EXPECT_EQ(r.err, "");
    }
    QProcessEnvironment env = environment("nosuchdriver");
    env.insert("ALSOFT_LOGLEVEL", "3");
    // Runs the test.bas that the last run() above left in the folder.
    const Run r = runWith({"--console", "--quiet", "test.bas"}, "", env);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.contains("AL lib")) << r.err.toStdString();
}

TEST_F(ConsoleTest, TheWindowWithoutADisplaySaysSoInOneLine) {
    QProcessEnvironment env = environment();
    // environment() has removed both display variables, so this start finds no display named at
    // all; the next one finds a name that cannot be reached.
    const Run none = runWith({}, "", env);
    env.insert("DISPLAY", ":97"); // a display that no server serves
    const Run unreachable = runWith({}, "", env);
    for (const Run& r : {none, unreachable}) {
        EXPECT_EQ(r.status, 1);
        // Exactly one line feed: neither silence nor further lines from the GUI library are
        // accepted.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("--console")) << r.err.toStdString();
    }
}

TEST_F(ConsoleTest, DataFilesComeFromBesideTheExecutableWhateverTheWorkingFolder) {
    // Holds the program alone. CLICK 2 needs a wave from the bank, and a missing wave ends a run
    // with status 1, so status 0 shows that the bank was found beside the executable.
    QTemporaryDir elsewhere;
    testing_support::writeAll(elsewhere.filePath("test.bas"), "10 CLICK 2\n20 PRINT \"found\"\n");
    QProcess p;
    p.setWorkingDirectory(elsewhere.path());
    p.setProcessEnvironment(environment());
    p.start(folder->filePath("vokala"), {"--console", "--quiet", "test.bas"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput(), "found\n");
}

TEST_F(ConsoleTest, TheBankToolAnswersHelpAndVersionOnTheStandardOutput) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // The tool is a different executable, whose path the build supplies; runWith takes it in
        // place of the copied one.
        const Run r = runWith({option}, "", environment(), VOKALA_BANK_TOOL);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.startsWith("vokala-bank")) << r.out.toStdString();
        EXPECT_EQ(r.err, "");
    }
    // An unknown command gives 2, the status the main program also uses for wrong arguments.
    EXPECT_EQ(runWith({"frobnicate"}, "", environment(), VOKALA_BANK_TOOL).status, 2);
}

TEST_F(ConsoleTest, StartedWithoutStandardInput) {
    // The first file the process opens must not take the closed input's place and be read as the answer.
    testing_support::writeAll(folder->filePath("test.bas"), "10 INPUT A$\n20 PRINT \"never\"\n");
    QProcess p;
    p.setWorkingDirectory(folder->path());
    // Runs in the child between fork and exec. POSIX gives a newly opened file the lowest free
    // descriptor, which after this close is 0, the number of the standard input.
    p.setChildProcessModifier([] { close(STDIN_FILENO); });
    p.start(folder->filePath("vokala"), {"--console", "--quiet", "test.bas"});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The same status as for an input that has ended.
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_FALSE(p.readAllStandardOutput().contains("never"));
}

TEST_F(ConsoleTest, PrintedLinesAreSpokenUnlessQuiet) {
    testing_support::writeAll(folder->filePath("vokala.ini"),
                              "[environment]\nlanguage=2000\n[voice]\nvoiceallowed=1\n");
    const QByteArray program = "10 PRINT \"jedna\"\n20 PRINT 1 / 0\n";
    // Earlier speaking runs share this log, so it is removed before each half of the test.
    QFile::remove(folder->filePath("speech.log"));
    // The empty option list replaces the default --quiet, which lets the run speak.
    Run r = run(program, "", {});
    EXPECT_EQ(r.status, 1);
    const QByteArray log = testing_support::readAll(folder->filePath("speech.log"));
    EXPECT_TRUE(log.contains("speak\tjedna\n")) << log.toStdString();
    // The spoken error names just the line; the file name that opens the printed message is left
    // out.
    EXPECT_TRUE(log.contains("speak\tline 20: division by zero\n")) << log.toStdString();

    QFile::remove(folder->filePath("speech.log"));
    r = run(program, "", {"--quiet"});
    EXPECT_EQ(r.status, 1);
    // Quiet silences the voice, not the output.
    EXPECT_EQ(r.out, "jedna\n");
    EXPECT_FALSE(testing_support::readAll(folder->filePath("speech.log")).contains("speak"));
}

} // namespace
