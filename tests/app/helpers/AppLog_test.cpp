#include "app/helpers/AppLog.h"

#include <gtest/gtest.h>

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
