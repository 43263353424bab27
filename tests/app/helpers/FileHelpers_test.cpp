/*
 * Checks the file helpers against a real temporary folder: size texts, free file names, write
 * checks, private folders, recursive removal, capped reading and lock detection. The tests create
 * files, links and folders under the fixture's folder, call a helper, then look at the disk as
 * well as the returned value. CreateTempDir picks places of its own, so its test removes them
 * itself. The lock test forks a child process and talks to it over two pipes, because a lock has
 * to be held by another process to be noticed.
 */
#include "app/helpers/FileHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/app/AppTestSupport.h"

namespace {

// Gives each test an empty folder of its own; Path turns a bare name into a full path inside it.
class FileHelpersTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed, so the
    // tests needn't clean up what they put in it.
    QTemporaryDir m_dir;
};

TEST_F(FileHelpersTest, FormatFileSize) {
    struct Case {
        qint64 size;
        const char* want;
    };
    // The unit is chosen from the byte count before rounding. 1048575 is one byte short of a
    // megabyte, so it stays in KB, and 1023.999 rounds to "1024.00 KB". Anything below 1024,
    // negative sizes included, gives "< 1 KB".
    const Case cases[] = {
        {0, "< 1 KB"},          {1023, "< 1 KB"},         {1024, "1.00 KB"},
        {1048575, "1024.00 KB"}, {1048576, "1.00 MB"},     {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"}, {5368709120, "5.00 GB"},  {-5, "< 1 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FormatFileSize(c.size), c.want);
    }
}

TEST_F(FileHelpersTest, MakeUniqueFilePathInsertsDollarBeforeTheCompleteSuffix) {
    const QString folder = Path("made/here");
    // The folder doesn't exist yet: the call makes it, missing parents included, but doesn't
    // create the file. That is why the same name is still free until WriteFile takes it.
    EXPECT_EQ(MakeUniqueFilePath(folder, "a", "tar.gz"), folder + "/a.tar.gz");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_TRUE(apptest::WriteFile(folder + "/a.tar.gz", "x"));
    EXPECT_EQ(MakeUniqueFilePath(folder, "a", "tar.gz"), folder + "/a$.tar.gz");
    ASSERT_TRUE(apptest::WriteFile(folder + "/a$.tar.gz", "x"));
    EXPECT_EQ(MakeUniqueFilePath(folder, "a", "tar.gz"), folder + "/a$$.tar.gz");
    // "//" is made "/"; a dangling link counts as taken.
    EXPECT_EQ(MakeUniqueFilePath(folder + "/", "b", "ofd"), folder + "/b.ofd");
    // QFileInfo::exists follows links and would call this name free, as the target is missing.
    // Writing to it would then create the target somewhere else.
    ASSERT_TRUE(QFile::link(Path("nowhere"), folder + "/c.ofd"));
    EXPECT_EQ(MakeUniqueFilePath(folder, "c", "ofd"), folder + "/c$.ofd");
}

TEST_F(FileHelpersTest, IsDirWritableLeavesAUsersFileOfTheOldTestNameAlone) {
    ASSERT_TRUE(apptest::WriteFile(Path("kvreader_temp.txt"), "the user's own"));
    EXPECT_TRUE(IsDirWritable(m_dir.path()));
    EXPECT_EQ(apptest::ReadAll(Path("kvreader_temp.txt")), "the user's own");
    // The write check leaves no listed file of its own behind; the user's file is the sole entry.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"kvreader_temp.txt"});
    EXPECT_FALSE(IsDirWritable(Path("missing")));
    EXPECT_FALSE(IsDirWritable(""));
    if (::geteuid() != 0) {  // root writes anywhere
        // Mode 0500 lets the owner list and enter the folder but not create entries in it.
        ASSERT_TRUE(QDir().mkpath(Path("readonly")));
        ::chmod(QFile::encodeName(Path("readonly")).constData(), 0500);
        EXPECT_FALSE(IsDirWritable(Path("readonly")));
    }
}

TEST_F(FileHelpersTest, CreateTempDirIsPrivateAndUnique) {
    const QString first = CreateTempDir();
    const QString second = CreateTempDir();
    ASSERT_FALSE(first.isEmpty());
    // The path ends in a slash, so a file name can be appended directly.
    EXPECT_TRUE(first.endsWith('/'));
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).isDir());
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &info), 0);
    // The mask drops the file type bits of st_mode. What remains has to be 0700, which gives group
    // and others no access.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(RemoveDirRecursive(first));
    EXPECT_TRUE(RemoveDirRecursive(second));
    EXPECT_FALSE(QFileInfo::exists(first));
}

TEST_F(FileHelpersTest, RemoveDirRecursiveRemovesLinksNotWhatTheyPointTo) {
    const QString outside = Path("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(apptest::WriteFile(outside + "/keep.txt", "keep"));
    const QString doomed = Path("doomed");
    // Hidden entries are placed at two depths, because a listing that leaves them out would find
    // the folder not empty when it comes to remove it.
    ASSERT_TRUE(QDir().mkpath(doomed + "/sub/.hidden"));
    ASSERT_TRUE(apptest::WriteFile(doomed + "/.dotfile", "x"));
    ASSERT_TRUE(apptest::WriteFile(doomed + "/sub/.hidden/f", "x"));
    ASSERT_TRUE(QFile::link(outside, doomed + "/linkToFolder"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", doomed + "/sub/linkToFile"));
    ASSERT_TRUE(QFile::link(Path("nothing"), doomed + "/dangling"));

    EXPECT_TRUE(RemoveDirRecursive(doomed));
    EXPECT_FALSE(QFileInfo::exists(doomed));
    // The folder was reached through a link inside the removed tree, so a removal that followed
    // links would have deleted this file.
    EXPECT_EQ(apptest::ReadAll(outside + "/keep.txt"), "keep");

    // A link given as the folder goes as a link.
    ASSERT_TRUE(QFile::link(outside, Path("folderLink")));
    EXPECT_TRUE(RemoveDirRecursive(Path("folderLink")));
    // isSymLink looks at the link itself. An existence test would follow it to the outside folder
    // and couldn't tell a removed link from one that has lost its target.
    EXPECT_FALSE(QFileInfo(Path("folderLink")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    // A folder that isn't there counts as removed.
    EXPECT_TRUE(RemoveDirRecursive(Path("never made")));
}

// A file read whole: its bytes; one past the library's cap (sparse, so it
// takes no disk) is refused before any byte is read; a missing file or a
// folder cannot be read.
TEST_F(FileHelpersTest, ReadWholeFileWithinTheCap) {
    // Old content is put in first, so the checks also prove that the buffer is replaced rather
    // than appended to.
    QByteArray bytes("left over");
    {
        // The inner block closes the file, which flushes its buffer before the helper opens the
        // path again.
        QFile file(Path("small.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc\n");
    }
    EXPECT_EQ(ReadWholeFile(Path("small.txt"), bytes), WholeFileRead::kRead);
    EXPECT_EQ(bytes, QByteArray("abc\n"));
    {
        QFile file(Path("large.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The cap is 256 << 20 = 268435456 bytes, and this file is one byte longer.
        ASSERT_TRUE(file.resize((qint64{256} << 20) + 1));
    }
    EXPECT_EQ(ReadWholeFile(Path("large.txt"), bytes), WholeFileRead::kTooLarge);
    // A refused read also clears the buffer, so the bytes of the earlier file aren't taken for
    // those of this one.
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(ReadWholeFile(Path("missing.txt"), bytes), WholeFileRead::kUnreadable);
    EXPECT_EQ(ReadWholeFile(m_dir.path(), bytes), WholeFileRead::kUnreadable);
}

TEST_F(FileHelpersTest, IsFileLockedByAnotherProcess) {
    const QString path = Path("held.ofd");
    ASSERT_TRUE(apptest::WriteFile(path, "data"));
    EXPECT_FALSE(IsFileLocked(path));
    EXPECT_FALSE(IsFileLocked(Path("absent.ofd")));
    EXPECT_TRUE(IsFileLocked(m_dir.path()));  // a folder cannot be opened for writing

    // A child process holds a write lock until told to go.
    int toChild[2], fromChild[2];
    // Both pipes must exist before the fork, so that parent and child inherit the same ends.
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    // The name is encoded before the fork, leaving the child with plain system calls and no Qt
    // work.
    const QByteArray name = QFile::encodeName(path);
    // POSIX record locks belong to a process and don't conflict with requests from the same
    // process, so a lock taken here by the test itself would go unnoticed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // The child reports 'y' only if both the open and the lock succeeded, so the parent can
        // tell a failed setup from a failed helper.
        const char ready = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? 'y' : 'n';
        (void)!::write(fromChild[1], &ready, 1);
        // The read blocks, which keeps the process and its lock alive until the parent writes. The
        // child then leaves through _exit, so it doesn't run the fixture's clean-up and delete the
        // folder the parent is still using.
        char go = 0;
        (void)!::read(toChild[0], &go, 1);
        ::_exit(0);
    }
    char ready = 0;
    // Waiting for the child's byte means the lock is in place before IsFileLocked is asked.
    ASSERT_EQ(::read(fromChild[0], &ready, 1), 1);
    EXPECT_EQ(ready, 'y');
    EXPECT_TRUE(IsFileLocked(path));
    const char go = 'g';
    EXPECT_EQ(::write(toChild[1], &go, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
    // The child has been waited for by now, and its exit released the lock.
    EXPECT_FALSE(IsFileLocked(path));
}

}  // namespace
