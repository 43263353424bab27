// The reader program as built, run as a user runs it: without a display and
// without QT_QPA_PLATFORM, with its data folder in a temporary place.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "tests/app/AppTestSupport.h"

namespace {

struct RunResult {
    int code = -1;
    QString out;
    QString err;
};

RunResult RunProgram(const QStringList& arguments, const QString& dataHome) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
    environment.insert("XDG_DATA_HOME", dataHome);
    environment.insert("XDG_CONFIG_HOME", dataHome + "/config");
    environment.insert("XDG_CACHE_HOME", dataHome + "/cache");
    process.setProcessEnvironment(environment);
    process.start(KR_READER_PROGRAM, arguments);
    RunResult result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return result;
    result.code = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST(ReaderProgram, ExitCodesWithoutADisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(apptest::WriteFile(dir.filePath("garbage.ofd"), "no package"));
    struct Case {
        const char* name;
        QStringList arguments;
        int code;
        const char* printed;  // expected in stdout + stderr
    };
    const Case cases[] = {
        {"window run", {}, 1, "KelvaneReaderPer: no display"},
        {"window run with files", {KR_SAMPLE_HELLO}, 1, "KelvaneReaderPer: no display"},
        {"bad verb: the help", {"/x"}, 2, "[Sourcefile.ofd] /e dpi=300"},
        {"missing file", {dir.filePath("missing.ofd"), "/e", "dir=" + dir.filePath("out")}, 1, "missing.ofd"},
        {"not a package", {dir.filePath("garbage.ofd"), "/e", "dir=" + dir.filePath("out")}, 1, "garbage.ofd"},
        {"usage", {KR_SAMPLE_HELLO, "/e", "dpi=x"}, 2, "dpi=x"},
        {"print on no such printer", {KR_SAMPLE_HELLO, "/p", "printer=kr-no-such-printer"}, 1, "was not printed"},
        {"register silently", {"-register"}, 0, ""},
        {"copy", {KR_SAMPLE_HELLO, "/a", "file=" + dir.filePath("copy.ofd")}, 0, "copy.ofd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = RunProgram(c.arguments, dir.filePath("data"));
        EXPECT_EQ(result.code, c.code) << result.err.toStdString();
        EXPECT_TRUE((result.out + result.err).contains(c.printed)) << (result.out + result.err).toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("copy.ofd")));
}

// The first command of the README, on the project's own sample document.
TEST(ReaderProgram, ExportsTheSampleDocument) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("OUT");
    const RunResult result =
        RunProgram({KR_SAMPLE_HELLO, "/e", "dpi=96", "format=png", "dir=" + out}, dir.filePath("data"));
    ASSERT_EQ(result.code, 0) << result.err.toStdString();
    EXPECT_EQ(apptest::FileNames(out), (QStringList{"Page_1.png", "Page_2.png"}));
    const QImage second(out + "/Page_2.png");
    ASSERT_EQ(second.size(), QSize(794, 1123));
    // The red disc of page two, centred at (105, 110) mm, and white paper.
    EXPECT_EQ(second.pixel(397, 416), qRgb(200, 40, 40));
    EXPECT_EQ(second.pixel(20, 20), qRgb(255, 255, 255));
}

// The first run keeps its font answers in the cache folder; the next run
// answers from them and draws the same bytes. With the corpus, 999.ofd's
// Chinese stand-ins too.
TEST(ReaderProgram, FontAnswersKeptByOneRunDrawTheSamePagesInTheNext) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList documents = {KR_SAMPLE_HELLO};
    const QString invoice = QStringLiteral(KR_CORPUS_DIR "/ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd");
    if (QFileInfo::exists(invoice)) documents << invoice;
    const QString answers = dir.filePath("data/cache/KelvaneReaderPer/font-answers-KelvaneReaderPer");
    for (const QString& document : documents) {
        SCOPED_TRACE(document.toStdString());
        QStringList runs;
        for (const char* run : {"first", "second"}) {
            const QString out = dir.filePath(QFileInfo(document).baseName() + run);
            const RunResult result =
                RunProgram({document, "/e", "dpi=96", "format=png", "dir=" + out}, dir.filePath("data"));
            ASSERT_EQ(result.code, 0) << result.err.toStdString();
            EXPECT_TRUE(QFileInfo(answers).isFile());
            runs << out;
        }
        const QStringList pages = apptest::FileNames(runs[0]);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_EQ(apptest::FileNames(runs[1]), pages);
        for (const QString& page : pages) {
            QFile first(runs[0] + "/" + page), second(runs[1] + "/" + page);
            ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
            EXPECT_TRUE(first.readAll() == second.readAll()) << page.toStdString();
        }
    }
}

}  // namespace

#include <QLibrary>

#include "docview/MediaPlayerDoor.h"
#include "ofd/document/CAction.h"

namespace {

// A start of the reader loads neither Qt Multimedia nor libcups (the
// dynamic loader's list of what the program needs; printing opens libcups
// itself); the media module beside the program holds the player and
// answers a movie control with no movie playing.
TEST(ReaderProgram, AStartLoadsNoMediaOrPrintLibraryTheModuleHasThePlayer) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_TRACE_LOADED_OBJECTS", "1");
    process.setProcessEnvironment(environment);
    process.start(KR_READER_PROGRAM, QStringList());
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString loaded = QString::fromUtf8(process.readAllStandardOutput());
    ASSERT_TRUE(loaded.contains("libQt6Widgets")) << loaded.toStdString();
    EXPECT_FALSE(loaded.contains("libQt6Multimedia")) << loaded.toStdString();
    EXPECT_FALSE(loaded.contains("libcups")) << loaded.toStdString();

    QLibrary module(QFileInfo(KR_READER_PROGRAM).absolutePath() + "/libkr_media.so");
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    auto play = reinterpret_cast<MediaPlayFunction>(module.resolve(kMediaPlayEntry));
    ASSERT_NE(play, nullptr);
    MediaRequest stop;
    stop.video = true;
    stop.movieOperator = XK::kMovieStop;
    bool finished = false;
    EXPECT_FALSE(play(stop, nullptr, [&] { finished = true; }));
    EXPECT_FALSE(finished);
}

}  // namespace
