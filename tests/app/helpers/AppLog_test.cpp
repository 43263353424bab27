#include "app/helpers/AppLog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/app/AppTestSupport.h"

namespace {

TEST(AppLog, WritesAsConfigIniSays) {
    struct Case {
        const char* name;
        const char* config;  // null: no config.ini
        QStringList wantMessages;
    };
    const Case cases[] = {
        {"logging and one category on", "[log]\nWriteLog=true\nOFD_General=true\nOFD_Seal=false\n",
         {"general"}},
        {"both categories on", "[log]\nWriteLog=1\nOFD_General=true\nOFD_Seal=true\n",
         {"general", "seal"}},
        {"logging off", "[log]\nWriteLog=false\nOFD_General=true\nOFD_Seal=true\n", {}},
        {"no categories", "[log]\nWriteLog=true\n", {}},
        {"categories in another group", "[other]\nWriteLog=true\nOFD_General=true\n", {}},
        {"no config file", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString config = dir.filePath("config.ini");
        const QString log = dir.filePath("data/KelvaneReaderPer/KelvaneReaderPer.log");
        if (c.config) {
            ASSERT_TRUE(apptest::WriteFile(config, c.config));
        }
        SetupLog(config, log);
        WriteLog("general", "OFD_General");
        WriteLog("seal", "OFD_Seal");
        WriteLog("unknown", "OFD_Unknown");
        ShutdownLog();
        WriteLog("after shutdown", "OFD_General");

        if (c.wantMessages.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(log));
            continue;
        }
        const QStringList lines = QString::fromUtf8(apptest::ReadAll(log)).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.wantMessages.size());
        const QRegularExpression form("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} ---(.*)$");
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = form.match(lines[i]);
            ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
            EXPECT_EQ(match.captured(1), c.wantMessages[i]);
        }
    }
}

// Every start deletes the previous log, also when logging is now off.
TEST(AppLog, EachStartDeletesTheOldLog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath("config.ini");
    const QString log = dir.filePath("reader.log");
    ASSERT_TRUE(apptest::WriteFile(config, "[log]\nWriteLog=true\nOFD_General=true\n"));
    SetupLog(config, log);
    WriteLog("first run", "OFD_General");
    SetupLog(config, log);
    WriteLog("second run", "OFD_General");
    ShutdownLog();
    EXPECT_FALSE(apptest::ReadAll(log).contains("first run"));
    EXPECT_TRUE(apptest::ReadAll(log).contains("second run"));

    ASSERT_TRUE(apptest::WriteFile(config, "[log]\nWriteLog=false\n"));
    SetupLog(config, log);
    ShutdownLog();
    EXPECT_FALSE(QFileInfo::exists(log));
}

}  // namespace

namespace {

// The lines of the log after SetupLog with logging and OFD_General on.
class LogLinesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(apptest::WriteFile(m_dir.filePath("config.ini"), "[log]\nWriteLog=true\nOFD_General=true\n"));
        SetupLog(m_dir.filePath("config.ini"), Log());
    }
    void TearDown() override { ShutdownLog(); }
    QString Log() const { return m_dir.filePath("reader.log"); }
    QStringList Messages() const {
        QStringList messages;
        for (const QString& line : QString::fromUtf8(apptest::ReadAll(Log())).split('\n', Qt::SkipEmptyParts))
            messages.append(line.section(" ---", 1));
        return messages;
    }

    QTemporaryDir m_dir;
};

TEST_F(LogLinesTest, TextNarrowTextAndBytes) {
    WriteLogText("签章验证", "OFD_General");
    WriteLogText("off", "OFD_Seal");
    WriteLog(std::string("narrow 文本"), "OFD_General");
    WriteLog("literal", "OFD_General");
    WriteLogBytes("abc", 3, "OFD_General");
    const char utf8[] = "印章";
    WriteLogBytes(utf8, sizeof utf8 - 1, "OFD_General");
    const char notUtf8[] = {'\x30', '\x82', '\xff', '\x00'};
    WriteLogBytes(notUtf8, sizeof notUtf8, "OFD_General");
    WriteLogBytes("nothing", 0, "OFD_General");
    WriteLogBytes(nullptr, 5, "OFD_General");
    WriteLogBytes("seal", 4, "OFD_Seal");
    const QStringList want = {"签章验证", "narrow 文本", "literal", "abc", "印章", "3082ff00"};
    EXPECT_EQ(Messages(), want);
}

// Several threads log at once: every line whole, none lost.
TEST_F(LogLinesTest, LogThreadsWriteWholeLines) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i) WriteLogText(QString("thread %1 line %2").arg(t).arg(i), "OFD_General");
        });
    for (std::thread& thread : threads) thread.join();
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 100);
    for (const QString& message : messages) EXPECT_TRUE(message.startsWith("thread ")) << message.toStdString();
}

}  // namespace
