#include "app/helpers/AppDirs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/helpers/FontHelpers.h"
#include "tests/app/AppTestSupport.h"

namespace {

TEST(AppDirs, FoldersAndTheConfigFile) {
    EXPECT_EQ(GetAppDir(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(GetAppDir(true), GetAppDir(false));
    EXPECT_TRUE(GetDataDir().endsWith("/KelvaneReaderPer"));
    EXPECT_EQ(GetConfigPath(), GetAppDir() + "/config.ini");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath("config.ini");
    EXPECT_EQ(GetConfigUserId(config), "");
    ASSERT_TRUE(apptest::WriteFile(config, "[log]\nWriteLog=true\n[oes]\nuserid=U0042\n"));
    EXPECT_EQ(GetConfigUserId(config), "U0042");
    ASSERT_TRUE(apptest::WriteFile(config, "[log]\nuserid=elsewhere\n"));
    EXPECT_EQ(GetConfigUserId(config), "");
}

TEST(FontHelpers, DefaultFamilyForChineseText) {
    // The test machines carry Chinese fonts (scripts/setup).
    const QString family = GetDefaultFontFamily();
    EXPECT_FALSE(family.isEmpty());
    EXPECT_NE(family, "SimSun");
}

}  // namespace
