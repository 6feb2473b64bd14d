// Direct mode on the console through pipes (the real executable), and the disk folder of LOAD, SAVE and FILES.
#include "app/program_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "support/test_files.h"

namespace {

using testing_support::readAll;
using testing_support::writeAll;

// A copy of the ready folder with English messages and no voice, where the session's files go.
class DirectConsole : public ::testing::Test {
protected:
    // Each test gets its own folder here, so programs saved by one are not listed in another.
    void SetUp() override {
        const QDir ready(qEnvironmentVariable("VOKALA_READY_DIR"));
        for (const QString& name : ready.entryList(QDir::Files)) QFile::copy(ready.filePath(name), path(name));
        QFile::setPermissions(path("vokala"), QFile::permissions(ready.filePath("vokala")));
        writeAll(path("vokala.ini"), "[environment]\nlanguage=2000\n[voice]\nvoiceallowed=0\n");
    }
    QString path(const QString& name) const { return folder.filePath(name); }

    struct Run {
        // Keeps -1 after a timeout or a crash.
        int status = -1;
        QByteArray out, err;
    };
    Run run(const QByteArray& input) {
        QProcess p;
        p.setWorkingDirectory(folder.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        env.insert("ALSOFT_DRIVERS", "null");
        p.setProcessEnvironment(env);
        // No program is named, which is what starts direct mode; the lines then come from the
        // standard input.
        p.start(path("vokala"), {"--console", "--quiet"});
        p.write(input);
        // The end of the input is also what ends a session that does not type SYSTEM.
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

    QTemporaryDir folder;
};

// Feeds whole sessions through the pipe and compares the output byte for byte, with the echoed
// lines and the Ok prompts.
TEST_F(DirectConsole, SessionsFromAPipe) {
    struct Case {
        const char* name;
        QByteArray input;
        // A mistake does not change the status: the session after 1/0 still ends with 0. Input
        // that ends inside INPUT gives 3.
        int status;
        QByteArray out; // each typed line stands in the output, as on the screen
    } cases[] = {
        {"lines as they come; the end of the input ends with 0", "PRINT 2+2\n10 PRINT \"Dobrý den\"\nRUN\nLIST", 0,
         "Ok\nPRINT 2+2\n 4 \nOk\n10 PRINT \"Dobrý den\"\nRUN\nDobrý den\nOk\nLIST\n10 PRINT \"Dobrý den\"\nOk\n"},
        {"AUTO numbers the lines that follow", "AUTO 100,5\nPRINT 1\nPRINT 2\n\nLIST\nSYSTEM\nPRINT 3\n", 0,
         "Ok\nAUTO 100,5\nPRINT 1\nPRINT 2\n\nOk\nLIST\n100 PRINT 1\n105 PRINT 2\nOk\nSYSTEM\n"},
        {"INPUT takes the next line", "INPUT A\n21\nPRINT A*2\n", 0, "Ok\nINPUT A\n? 21\nOk\nPRINT A*2\n 42 \nOk\n"},
        {"the input ending while INPUT waits ends as a program's run does", "INPUT A\n", 3, "Ok\nINPUT A\n? \n"},
        {"mistakes are said on the output, and the session goes on", "PRINT 1/0\nPRINT 1\n", 0,
         "Ok\nPRINT 1/0\ndivision by zero\nOk\nPRINT 1\n 1 \nOk\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run r = run(c.input);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(DirectConsole, SaveThenLoadInTheWorkingFolder) {
    // SAVE adds the .bas ending to a name without one, as FILES then shows.
    const Run saved = run("10 PRINT \"čtení\"\n20 GOTO 10\nSAVE \"loop\"\nFILES\n");
    EXPECT_EQ(saved.status, 0);
    EXPECT_TRUE(saved.out.contains("FILES\nloop.bas\nOk\n")) << saved.out.toStdString();
    EXPECT_EQ(readAll(path("loop.bas")), "10 PRINT \"čtení\"\n20 GOTO 10\n");
    // A second process with an empty memory, so the listing can come only from the saved file.
    const Run loaded = run("LOAD \"loop\"\nLIST\n");
    EXPECT_TRUE(loaded.out.endsWith("LIST\n10 PRINT \"čtení\"\n20 GOTO 10\nOk\n")) << loaded.out.toStdString();
}

TEST_F(DirectConsole, TheDiskFolderReplacesAFileWholeOrNotAtAll) {
    app::DiskFolder disk(folder.path().toStdString());
    EXPECT_EQ(disk.write("a.bas", "10 PRINT 1\n"), "");
    EXPECT_EQ(disk.read("a.bas"), std::optional<std::string>("10 PRINT 1\n"));
    // A missing file gives no value, which keeps it apart from an empty one.
    EXPECT_EQ(disk.read("none.bas"), std::nullopt);
    writeAll(path("B.BAS"), "");
    writeAll(path("notes.txt"), "");
    // The ending counts in either case and notes.txt is left out. The order ignores case as well:
    // by byte values B.BAS would come before a.bas.
    EXPECT_EQ(disk.programs(), (std::vector<std::string>{"a.bas", "B.BAS"}));

    // A write that fails half-way (the file-size limit, which holds for every user) leaves the old file.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The 100000 bytes written below pass this limit, so the write starts and then fails part of
    // the way.
    small.rlim_cur = 4096;
    // Ignored because SIGXFSZ by default ends the process; the previous handler is put back
    // afterwards.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string problem = disk.write("a.bas", std::string(100000, 'x'));
    // Lifted before the checks, so that it affects the one write alone.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(problem, "");
    EXPECT_EQ(readAll(path("a.bas")), "10 PRINT 1\n");
    // Hidden files are included, since a temporary file may start with a dot. The filter matches
    // names that contain "a.bas", and the one match is the old file itself.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter("a.bas").size(), 1)
        << "no temporary file is left behind";
}

} // namespace
