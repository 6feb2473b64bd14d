// The memory image's size rules, its failed writes, and the data file of a run.
#include "app/data_files.h"
#include "runtime/commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/test_files.h"

using testing_support::readAll;
using testing_support::writeAll;

namespace {

// Makes bytes that differ from their neighbours, so lost or shifted data shows. The cast keeps the
// low eight bits: index 0 gives 1, index 36 gives 253, and index 37 gives 260, stored as 4.
QByteArray pattern(int size) {
    QByteArray b(size, 0);
    for (int i = 0; i < size; ++i) b[i] = static_cast<char>(i * 7 + 1);
    return b;
}

// Runs each test in a fresh working folder, since the data files are named without one.
class DataFilesTest : public ::testing::Test {
protected:
    vkl::Runtime runtime;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        // Neither zero nor a fresh image, so a test that finds zeros knows that loadram wrote
        // them.
        runtime.ram.fill(0xEE);
    }
    // Leaves the folder before the dir member is destroyed and deletes it.
    void TearDown() override { QDir::setCurrent(oldcwd); }
    // Read while the fixture is constructed, before SetUp changes the folder.
    QString oldcwd = QDir::currentPath();
    QTemporaryDir dir;
};

} // namespace

TEST_F(DataFilesTest, LoadFillsUpToTheImageSizeAndSaveWritesExactlyIt) {
    // An empty, a short, an exact and an overlong image. For 70000 bytes the first 65536 are kept
    // and the rest dropped; for 100 the remaining 65436 become zeros.
    for (int size : {0, 100, 65536, 70000}) {
        const QByteArray image = pattern(size);
        writeAll("ram.dat", image);
        ASSERT_EQ(datafiles::loadram(runtime), "") << size;
        const int used = std::min(size, 65536);
        for (int i = 0; i < 65536; ++i)
            ASSERT_EQ(runtime.ram[i], i < used ? static_cast<std::uint8_t>(image[i]) : 0) << size << " at " << i;

        ASSERT_EQ(datafiles::saveram(runtime), "") << size;
        const QByteArray saved = readAll("ram.dat");
        ASSERT_EQ(saved.size(), 65536) << size;
        EXPECT_EQ(saved.left(used), image.left(used)) << size;
        EXPECT_EQ(saved.mid(used), QByteArray(65536 - used, 0)) << size;
    }
}

TEST_F(DataFilesTest, NoImageMeansZerosAndIsNoError) {
    // The folder is new and has no ram.dat, and loading must still replace the 0xEE filling.
    EXPECT_EQ(datafiles::loadram(runtime), "");
    EXPECT_TRUE(std::all_of(runtime.ram.begin(), runtime.ram.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(DataFilesTest, AFailedSaveLeavesTheOldImageAndSaysWhy) {
    const QByteArray old = pattern(100);
    writeAll("ram.dat", old);
    ASSERT_EQ(datafiles::loadram(runtime), "");
    {
        // As on a full disk: writes beyond 1000 bytes fail.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit l = saved;
        // The soft limit alone is lowered, so it can be raised again without privileges. With
        // SIGXFSZ ignored, a write past it fails with an error instead of ending the process.
        l.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &l);
        const QString error = QString::fromStdString(datafiles::saveram(runtime));
        // Restored before the checks, so that the limit does not touch other files the test
        // program writes.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_TRUE(error.contains("ram.dat")) << error.toStdString();
    }
    EXPECT_EQ(readAll("ram.dat"), old);
    // Also shows that the failed save left no partial file beside the image.
    EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{"ram.dat"});
}

TEST_F(DataFilesTest, AnImageThatCannotBeReadIsReportedAndNotOverwritten) {
    // A socket of that name cannot be opened even by root, unlike a file without read permission.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QDir::current().absoluteFilePath("ram.dat").toLocal8Bit();
    // Strictly less, so the zeroed address keeps a terminating zero after the copied path.
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    EXPECT_NE(datafiles::loadram(runtime).find("ram.dat"), std::string::npos);
    EXPECT_TRUE(std::all_of(runtime.ram.begin(), runtime.ram.end(), [](std::uint8_t b) { return b == 0; }));
    // After a load that failed, saving does nothing and reports no error, which keeps the unread
    // image from being replaced by zeros.
    EXPECT_EQ(datafiles::saveram(runtime), "");
    EXPECT_FALSE(QFileInfo("ram.dat").isFile()); // still the socket, not an image of zeros
    ::close(fd);

    // A later readable image is saved again.
    QFile::remove("ram.dat");
    writeAll("ram.dat", pattern(10));
    // A load that succeeds lifts that block, and the ten bytes are saved as a full image.
    ASSERT_EQ(datafiles::loadram(runtime), "");
    ASSERT_EQ(datafiles::saveram(runtime), "");
    EXPECT_EQ(readAll("ram.dat").size(), 65536);
}

TEST_F(DataFilesTest, AnImageThatIsAFolderCannotBeSaved) {
    ASSERT_TRUE(QDir().mkdir("ram.dat"));
    // Loading treats a folder of that name like a missing image; the error comes from the save.
    EXPECT_EQ(datafiles::loadram(runtime), "");
    EXPECT_NE(datafiles::saveram(runtime).find("ram.dat"), std::string::npos);
    EXPECT_TRUE(QFileInfo("ram.dat").isDir());
}
