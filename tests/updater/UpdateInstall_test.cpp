// The install step: the install window, the real install helper (its test
// build, run directly as root, without pkexec) installing a package made
// with dpkg-deb into a private dpkg root, a package swapped after the
// updater's check, and the polkit action the package installs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include "app/helpers/UpdateManifest.h"
#include "tests/updater/UpdateServerFixture.h"
#include "updater/CQD_InstallProgressDlg.h"
#include "updater/CQD_Installer.h"

namespace {

using updatertest::ReadFile;
using updatertest::WriteFile;

// No event loop runs in this test, so no timer tick can slip in between the direct calls of
// onUpdateProgress, and each recorded value belongs to one call.
TEST(InstallProgressDlg, StepsEveryTickAndStops) {
    CQD_InstallProgressDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Kelvane阅读器个人版更新程序");
    EXPECT_EQ(dialog.Label()->text(), "Kelvane阅读器个人版自动更新中");
    EXPECT_EQ(dialog.size(), QSize(480, 100));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.Bar()->value(), 10);
    EXPECT_FALSE(dialog.Bar()->isTextVisible());
    std::vector<int> values;
    for (int i = 0; i < 12; ++i) {
        dialog.onUpdateProgress();
        values.push_back(dialog.Bar()->value());
    }
    // The bar starts at 10 and gains 10 a step. After 100 it goes to 0, not back to 10, so twelve
    // steps end at 20.
    EXPECT_EQ(values, (std::vector<int>{20, 30, 40, 50, 60, 70, 80, 90, 100, 0, 10, 20}));
    EXPECT_TRUE(dialog.IsAnimating());
    dialog.StopProgress();
    EXPECT_FALSE(dialog.IsAnimating());
}

// Fixture with a data folder as a finished check leaves it and a separate dpkg root to install
// into. m_settings and m_hooks go into each CQD_Installer; the hooks only record their calls, so
// tests read the outcome from m_asked, m_started and the files under m_root. When an assertion in
// SetUp fails, gtest skips the test body but still runs TearDown.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.filePath("data");
        m_root = m_dir.filePath("root");
        ASSERT_TRUE(QDir().mkpath(m_data));
        // dpkg is pointed at this tree by the options set below and needs the updates and info
        // folders and a status file in its admin directory. The empty status file means that no
        // package is installed yet.
        for (const char* sub : {"var/lib/dpkg/updates", "var/lib/dpkg/info", "var/log"})
            ASSERT_TRUE(QDir().mkpath(m_root + "/" + sub));
        ASSERT_TRUE(WriteFile(m_root + "/var/lib/dpkg/status", ""));
        m_deb = MakeDeb("99.0.0", "installed by the update\n");
        ASSERT_FALSE(m_deb.isEmpty());
        Keep(m_deb, "99.0.0");

        // The helper runs as a child process and inherits these variables. It gets the key as hex,
        // while the installer in this process gets the raw bytes through m_settings.
        qputenv("KR_UPDATER_TEST_KEY", m_key.PublicKey().toHex());
        qputenv("KR_UPDATER_TEST_SPOOL", m_dir.filePath("spool").toUtf8());
        // QString::arg replaces every %1, so root, database and log all land under m_root. Without
        // these options dpkg would work on the system's own database.
        qputenv("KR_UPDATER_TEST_DPKG_OPTIONS",
                QStringLiteral("--root=%1;--admindir=%1/var/lib/dpkg;--log=%1/var/log/dpkg.log;--force-not-root")
                    .arg(m_root)
                    .toUtf8());
        m_settings.dataDir = m_data;
        m_settings.publicKey = m_key.PublicKey();
        m_settings.appDir = m_dir.filePath("programs");
        m_settings.helperPath = QStringLiteral(KR_UPDATE_HELPER_PROGRAM);
        m_hooks.askManualInstall = [this] {
            ++m_asked;
            return false;
        };
        // Returning true reports a successful start although nothing is launched. Program and
        // arguments are joined with spaces, the form the restart check compares.
        m_hooks.startDetached = [this](const QString& program, const QStringList& arguments) {
            m_started.append(program + " " + arguments.join(' '));
            return true;
        };
        m_hooks.openByHand = [this](const QString& package) { m_opened.append(package); };
    }
    // qputenv changes the whole test process, so the variables are taken out again before another
    // test runs in it.
    void TearDown() override {
        qunsetenv("KR_UPDATER_TEST_KEY");
        qunsetenv("KR_UPDATER_TEST_SPOOL");
        qunsetenv("KR_UPDATER_TEST_DPKG_OPTIONS");
    }

    // A Debian package of the reader's name with one file.
    QByteArray MakeDeb(const QString& version, const QByteArray& content) {
        // The content's length is part of the folder name. The two packages of version 99.0.0 used
        // here have 24 and 23 bytes of content and so get separate trees; contents of equal length
        // would share one.
        const QString tree = m_dir.filePath("deb-" + version + "-" + QString::number(content.size()));
        if (!QDir().mkpath(tree + "/DEBIAN") || !QDir().mkpath(tree + "/usr/share/kelvane-update-test")) return {};
        const QByteArray control = "Package: kelvane-reader\nVersion: " + version.toUtf8() +
                                   "\nArchitecture: all\nMaintainer: Kelvane Software <update@kelvane.invalid>\n"
                                   "Description: Kelvane Reader update test package\n";
        // --root-owner-group records root as the owner of the packed files whoever runs the test.
        // Any failure returns an empty array, which callers must check before using the package.
        if (!WriteFile(tree + "/DEBIAN/control", control) ||
            !WriteFile(tree + "/usr/share/kelvane-update-test/hello.txt", content) ||
            !updatertest::Run("dpkg-deb", {"--build", "--root-owner-group", tree, tree + ".deb"}))
            return {};
        return ReadFile(tree + ".deb");
    }
    // The package, its manifest and signature as the check leaves them.
    void Keep(const QByteArray& deb, const QString& version) {
        // Size and digest come from deb, but the version is the caller's, so a test can sign a
        // manifest whose version disagrees with the package inside.
        const QByteArray manifest = updatertest::ManifestFor(m_name, version, deb.size(), updatertest::Sha256Hex(deb));
        ASSERT_TRUE(WriteFile(m_data + "/" + UpdateFiles::kManifestName, manifest));
        ASSERT_TRUE(WriteFile(m_data + "/" + UpdateFiles::kSignatureName, m_key.Sign(manifest)));
        ASSERT_TRUE(WriteFile(m_data + "/" + m_name, deb));
    }
    bool RunInstaller(CQD_Installer& installer) {
        // wait() counts only signals that arrive while it runs its event loop, so done must come
        // after StartInstaller has returned. The window is checked before the wait because a
        // successful install hides it. False means a refused start or no signal within 120
        // seconds.
        QSignalSpy done(&installer, &CQD_Installer::done);
        if (!installer.StartInstaller()) return false;
        EXPECT_TRUE(installer.Dialog() && installer.Dialog()->isVisible());
        EXPECT_TRUE(installer.CheckTimer() && installer.CheckTimer()->interval() == CQD_Installer::kCheckMs);
        return done.wait(120000);
    }
    // A missing file also reads as empty, so an empty result stands for "nothing was installed".
    QString Installed() const { return QString::fromUtf8(ReadFile(m_root + "/usr/share/kelvane-update-test/hello.txt")); }

    QTemporaryDir m_dir;
    updatertest::ManifestKey m_key;
    QString m_name = QStringLiteral("kelvane-reader_99.0.0_all.deb");
    QString m_data, m_root;
    QByteArray m_deb;
    UpdaterSettings m_settings;
    CQD_Installer::Hooks m_hooks;
    int m_asked = 0;
    QStringList m_started, m_opened;
};

TEST_F(InstallTest, HelperInstallsTheVerifiedPackageAndTheReaderRestarts) {
    CQD_Installer installer(m_settings, m_hooks);
    ASSERT_TRUE(RunInstaller(installer));
    EXPECT_TRUE(installer.Succeeded());
    EXPECT_EQ(m_asked, 0);
    EXPECT_EQ(m_started, QStringList{m_settings.appDir + "/KelvaneReaderPer /fromUpdaterInstall"});
    EXPECT_EQ(Installed(), "installed by the update\n");
    // The status file started out empty, so this entry shows that dpkg registered the package in
    // the private database.
    EXPECT_TRUE(QString::fromUtf8(ReadFile(m_root + "/var/lib/dpkg/status")).contains("Package: kelvane-reader"));
    EXPECT_FALSE(installer.CheckTimer()->isActive());
    EXPECT_FALSE(installer.Dialog()->isVisible());
    // The copy in the helper's folder is gone; the folder is root's alone.
    EXPECT_TRUE(QDir(m_dir.filePath("spool")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // In Qt's permission flags the two low hex digits are group and others (0x0070 and 0x0007), so
    // a zero result leaves access to the owner alone.
    EXPECT_EQ(QFile::permissions(m_dir.filePath("spool")) & 0x0077, 0);
}

TEST_F(InstallTest, PackageSwappedAfterTheCheckIsRefusedAndAskedOnce) {
    // Between the updater's check and the helper's copy, the package in the
    // user's folder is replaced by another package of the same name.
    const QByteArray other = MakeDeb("99.0.0", "not the signed package\n");
    ASSERT_FALSE(other.isEmpty());
    const QString swap = m_dir.filePath("other.deb");
    ASSERT_TRUE(WriteFile(swap, other));
    // The words after the script become $0 and $@, here the helper and its arguments. The copy
    // therefore happens after StartInstaller has accepted the package and before the helper reads
    // it, and exec makes the helper's exit code the one the installer sees.
    m_settings.elevation = {"/bin/sh", "-c", QStringLiteral("cp '%1' '%2/%3' && exec \"$0\" \"$@\"").arg(swap, m_data, m_name)};
    CQD_Installer installer(m_settings, m_hooks);
    ASSERT_TRUE(RunInstaller(installer));
    // A refusal still ends with the done signal, which is why RunInstaller returns true while
    // Succeeded() is false.
    EXPECT_FALSE(installer.Succeeded());
    EXPECT_EQ(m_asked, 1);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_FALSE(installer.CheckTimer()->isActive());
    EXPECT_FALSE(installer.Dialog()->IsAnimating());
    EXPECT_TRUE(Installed().isEmpty());
    // A later tick asks nothing more.
    installer.CheckAction();
    EXPECT_EQ(m_asked, 1);

    // No verified package: the helper is not started at all.
    QFile::remove(m_data + "/" + m_name);
    CQD_Installer none(m_settings, m_hooks);
    EXPECT_FALSE(none.StartInstaller());
    // StartInstaller has to refuse before it creates a window, so there is no dialog to close.
    EXPECT_EQ(none.Dialog(), nullptr);
}

// Runs the helper directly, without CQD_Installer, so the exit codes show its own checks: 65 for a
// kept set it does not accept, 64 for an argument it does not accept.
TEST_F(InstallTest, HelperRefusesWhatItCannotVerify) {
    struct Case {
        const char* name;
        std::function<void()> change;
        int exitCode;
    };
    const Case cases[] = {
        {"manifest signed by another key",
         [&] {
             updatertest::ManifestKey other;
             // The manifest bytes stay the same, so the signature is the only thing wrong in this
             // case.
             const QByteArray manifest = ReadFile(m_data + "/" + UpdateFiles::kManifestName);
             WriteFile(m_data + "/" + UpdateFiles::kSignatureName, other.Sign(manifest));
         },
         65},
        {"manifest version other than the package's", [&] { Keep(m_deb, "99.0.1"); }, 65},
        {"package a link", [&] {
             // The link leads to the right bytes, so size and digest would still match. The
             // refusal has to come from the package being a link.
             QFile::rename(m_data + "/" + m_name, m_data + "/real.deb");
             QFile::link(m_data + "/real.deb", m_data + "/" + m_name);
         },
         65},
        {"relative folder", [] {}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes a matching manifest and signature again, so that a case does not inherit those of
        // the one before it.
        Keep(m_deb, "99.0.0");
        QFile::remove(m_data + "/real.deb");
        c.change();
        QProcess helper;
        // The expected code also picks the argument: the case with 64 passes the relative word
        // "data" instead of the absolute folder, so its change function is empty.
        helper.start(KR_UPDATE_HELPER_PROGRAM, {c.exitCode == 64 ? QStringLiteral("data") : m_data});
        ASSERT_TRUE(helper.waitForFinished(60000));
        EXPECT_EQ(helper.exitCode(), c.exitCode) << helper.readAllStandardError().toStdString();
        EXPECT_TRUE(Installed().isEmpty());
    }
}

TEST(UpdatePolicy, InstalledAndWellFormed) {
    QTemporaryDir stage;
    ASSERT_TRUE(stage.isValid());
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DESTDIR is put in front of each installed path: with prefix /usr the updater lands in the
    // stage folder under usr/bin, and the system stays untouched.
    env.insert("DESTDIR", stage.path());
    install.setProcessEnvironment(env);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", KR_BUILD_DIR, "--component", "updater", "--prefix", "/usr"});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const QString policy = stage.path() + "/usr/share/polkit-1/actions/com.kelvane.reader.update.policy";
    EXPECT_TRUE(QFile::exists(stage.path() + KR_UPDATE_HELPER));
    EXPECT_TRUE(QFile::exists(stage.path() + "/usr/bin/KelvaneReaderUpdaterPer"));
    ASSERT_TRUE(QFile::exists(policy));
    EXPECT_TRUE(updatertest::Run("xmllint", {"--noout", "--nonet", policy}));
    QXmlStreamReader reader(ReadFile(policy));
    QString action, execPath, allowActive;
    while (!reader.atEnd()) {
        // Each string keeps the last value met, so the comparisons below suit a policy with a
        // single action.
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        if (reader.name() == QLatin1String("action")) action = reader.attributes().value("id").toString();
        if (reader.name() == QLatin1String("allow_active")) allowActive = reader.readElementText();
        if (reader.name() == QLatin1String("annotate") &&
            reader.attributes().value("key") == QLatin1String("org.freedesktop.policykit.exec.path"))
            execPath = reader.readElementText();
    }
    // atEnd() is also true after a parse error, so the loop's end alone does not prove that the
    // whole policy was read.
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(action, "com.kelvane.reader.update");
    EXPECT_EQ(allowActive, "auth_admin");
    // pkexec finds the action by this path. If it differed from the installed helper's path,
    // pkexec would fall back to its general action and ignore this policy's rules.
    EXPECT_EQ(execPath, KR_UPDATE_HELPER);
}

}  // namespace
