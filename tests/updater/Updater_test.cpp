// The updater program (its test build) against a real HTTPS server of the
// test's own: modes and the single-instance guard, the signed manifest,
// the verified download, and the reader's hand-over to a kept package.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "app/UpdateHandover.h"
#include "app/helpers/UpdateManifest.h"
#include "tests/updater/UpdateServerFixture.h"

namespace {

using updatertest::ManifestFor;
using updatertest::ReadFile;
using updatertest::Sha256Hex;
using updatertest::WriteFile;

// The same name is used in the manifest, on the server and in the data folder, and the expected
// log line repeats it as text. Change them together.
const QString kName = QStringLiteral("kelvane-reader_99.0.0_amd64.deb");
const QString kNewer = QStringLiteral("99.0.0");

// Fixture in two layers. Certificates, keys and the two servers are costly and are made once for
// the suite; home folder, package and offered manifest are made anew for each test. A test scripts
// the server, runs the updater as a separate process whose environment points it at that server,
// and then judges the exit code, the log and the files left in m_data.
class UpdaterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir();
        ASSERT_TRUE(s_dir->isValid());
        ASSERT_TRUE(updatertest::MakeCertificates(s_dir->path(), "good"));
        // No server uses this set. Its CA file is handed to the updater to make the server's
        // certificate unacceptable.
        ASSERT_TRUE(updatertest::MakeCertificates(s_dir->path(), "other"));
        s_key = new updatertest::ManifestKey();
        s_otherKey = new updatertest::ManifestKey();
        // PublicKey() returns an empty array when key generation failed; a raw Ed25519 public key
        // has 32 bytes.
        ASSERT_EQ(s_key->PublicKey().size(), 32);
        s_server = new updatertest::UpdateServer();
        ASSERT_TRUE(s_server->Start(s_dir->path(), s_dir->path(), "good"));
        s_other = new updatertest::UpdateServer();
        // The second server has the same "good" certificate and differs in port and folder, so a
        // redirect to it cannot fail because of its certificate.
        ASSERT_TRUE(s_other->Start(s_dir->path() + "/second", s_dir->path(), "good"));
    }
    static void TearDownTestSuite() {
        // The servers go first: their destructor kills the process, which must happen before s_dir
        // removes the folders they serve. After a setup that stopped early the remaining pointers
        // are null, and deleting null does nothing.
        delete s_server;
        delete s_other;
        delete s_key;
        delete s_otherKey;
        delete s_dir;
        s_server = s_other = nullptr;
        s_key = s_otherKey = nullptr;
        s_dir = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        // The reader's data folder, which the reader makes before it starts
        // the updater (the updater's log makes no folder).
        m_data = m_home.filePath("data/KelvaneReaderPer");
        ASSERT_TRUE(QDir().mkpath(m_data));
        QDir().mkpath(m_home.filePath("runtime"));
        // A runtime folder is meant to be open to its owner alone, and Qt checks for that mode.
        QFile::setPermissions(m_home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner);
        // The fixed seed gives the same 204800 bytes in each test, far more than the 4096 after
        // which the stall case stops sending.
        m_package = updatertest::RandomBytes(200 * 1024, 7);
        // The server outlives the tests, so answers scripted by an earlier one are cleared before
        // a valid offer is put up.
        ASSERT_TRUE(s_server->Routes({}));
        Offer(ManifestFor(kName, kNewer, m_package.size(), Sha256Hex(m_package)));
        ASSERT_TRUE(s_server->Put(kName, m_package));
    }

    // Puts a manifest on the server with its signature under key.
    void Offer(const QByteArray& manifest, const updatertest::ManifestKey* key = nullptr) {
        // The signature covers exactly the bytes served, so even a malformed manifest arrives
        // properly signed. Without a key argument s_key signs, the key whose public half the
        // updater is given.
        ASSERT_TRUE(s_server->Put(UpdateFiles::kManifestName, manifest));
        ASSERT_TRUE(s_server->Put(UpdateFiles::kSignatureName, (key ? key : s_key)->Sign(manifest)));
    }

    QProcessEnvironment Environment(const QString& caName = "good") const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With this value the updater's data folder is m_data, so its log and downloads stay
        // inside the test's home.
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", m_home.filePath("runtime"));
        env.insert("KR_UPDATER_TEST_SERVER", s_server->Url());
        // caName picks the CA the updater accepts; the server's own certificate stays the one
        // issued by "good".
        env.insert("KR_UPDATER_TEST_CA", QDir(s_dir->path()).filePath(caName + "-ca.pem"));
        env.insert("KR_UPDATER_TEST_KEY", QString::fromLatin1(s_key->PublicKey().toHex()));
        // Short limits let stalled transfers end by themselves, well inside the 60 seconds that
        // RunUpdater allows.
        env.insert("KR_UPDATER_TEST_MANIFEST_MS", "5000");
        env.insert("KR_UPDATER_TEST_STALL_MS", "1500");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Applies only when the run already carries leak checker options, whose value is then
        // replaced by one naming the updater's suppressions.
        if (env.contains("LSAN_OPTIONS"))
            env.insert("LSAN_OPTIONS", "suppressions=" KR_SOURCE_DIR "/tests/sanitizers/lsan_updater.supp:print_suppressions=0");
        return env;
    }

    // Runs the updater to its end and measures the time including process start. A run of more
    // than 60 seconds is killed and comes back with finished false and exit code -1; a crash also
    // gives -1, but with finished true.
    updatertest::RunResult RunUpdater(const QStringList& arguments, const QProcessEnvironment& env) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(KR_UPDATER_PROGRAM, arguments);
        updatertest::RunResult result;
        result.finished = process.waitForFinished(60000);
        result.elapsedMs = timer.elapsed();
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }
    // The exit code is 0 for a refused manifest or download as well as for a good one, so callers
    // must look at the log and the files to tell them apart.
    int Check(const QString& caName = "good") {
        const updatertest::RunResult result = RunUpdater({"/CheckUpdate"}, Environment(caName));
        EXPECT_TRUE(result.finished);
        return result.exitCode;
    }

    // Empty while the log does not exist yet, which lets a test poll for its first line.
    QString Log() const { return QString::fromUtf8(ReadFile(QDir(m_data).filePath("KelvaneReaderUpdate.log"))); }
    // The files left in the data folder, hidden ones too.
    QStringList DataFiles() const {
        // Hidden files count too, so a partial download left under a dotted name would make the
        // comparisons fail. The list is sorted by name, and expected lists must follow that order.
        return QDir(m_data).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QString PackagePath() const { return QDir(m_data).filePath(kName); }

    static QTemporaryDir* s_dir;
    static updatertest::ManifestKey* s_key;
    static updatertest::ManifestKey* s_otherKey;
    static updatertest::UpdateServer* s_server;
    static updatertest::UpdateServer* s_other;
    QTemporaryDir m_home;
    QString m_data;
    QByteArray m_package;
};

QTemporaryDir* UpdaterTest::s_dir = nullptr;
updatertest::ManifestKey* UpdaterTest::s_key = nullptr;
updatertest::ManifestKey* UpdaterTest::s_otherKey = nullptr;
updatertest::UpdateServer* UpdaterTest::s_server = nullptr;
updatertest::UpdateServer* UpdaterTest::s_other = nullptr;

TEST_F(UpdaterTest, ValidManifestDownloadsTheWholePackage) {
    // Lower case here, mixed and upper case elsewhere: the mode has to be recognised whatever its
    // case, and the extra argument must not disturb it.
    const updatertest::RunResult result = RunUpdater({"/checkupdate", "ignored"}, Environment());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadFile(PackagePath()), m_package);
    // An exact list, so a temporary file left behind by the download would fail the test.
    EXPECT_EQ(DataFiles(), (QStringList{"KelvaneReaderPer_Version.xml", "KelvaneReaderPer_Version.xml.sig",
                                        "KelvaneReaderUpdate.log", kName}));
    const QStringList lines = Log().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << Log().toStdString();
    const char* texts[] = {"CheckUpdate", "checkupdate:curversion=" KR_VERSION ",serverversion=99.0.0",
                           "download begin", "download end", "package verified: kelvane-reader_99.0.0_amd64.deb"};
    for (int i = 0; i < 5; ++i) {
        // Date and time take 19 characters, the space one and the dashes three. That makes 23, the
        // offset at which the message itself starts in the next check.
        EXPECT_TRUE(lines[i].contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ---")));
        EXPECT_EQ(lines[i].mid(23), QString::fromUtf8(texts[i]));
    }
    // Masks the bits of group and others, so the downloaded package must be accessible to its
    // owner only.
    EXPECT_EQ(QFile::permissions(PackagePath()) & 0x0077, 0);

    // The reader finds it, checked again; a second run keeps it.
    QString why;
    // Takes the raw key, not the hex form given to the updater, and fills why with the reason when
    // it finds nothing to offer.
    const auto found = FindVerifiedPackage(m_data, s_key->PublicKey(), why);
    ASSERT_TRUE(found) << why.toStdString();
    EXPECT_EQ(found->entry.version, kNewer);
    EXPECT_EQ(found->path, PackagePath());
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(ReadFile(PackagePath()), m_package);
}

TEST_F(UpdaterTest, ManifestsThatDoNotHoldKeepNothing) {
    const QByteArray good = ManifestFor(kName, kNewer, m_package.size(), Sha256Hex(m_package));
    QByteArray changed = good;
    // The first "99.0.0" stands in the package name, which becomes
    // kelvane-reader_89.0.0_amd64.deb. The XML stays well-formed and the length is unchanged, so
    // only the signature can give the change away.
    changed[changed.indexOf("99.0.0")] = '8';
    struct Case {
        const char* name;
        QByteArray manifest;
        QByteArray signature;  // empty: signed with the test key; "-": none on the server
        const char* reason;
    };
    // Cases with an empty signature are signed correctly at run time. They pass the signature
    // check and so reach the later ones for XML, platform, version and file name. A null reason
    // marks a valid manifest that simply offers nothing newer.
    const Case cases[] = {
        {"one byte changed", changed, s_key->Sign(good), "manifest signature does not verify"},
        {"wrong key", good, s_otherKey->Sign(good), "manifest signature does not verify"},
        {"missing signature", good, "-", "KelvaneReaderPer_Version.xml.sig answered HTTP 404"},
        {"bad XML", "<Packages><Package system=\"linux-amd64\"", {}, "not well-formed"},
        {"a DTD", "<!DOCTYPE Packages [<!ENTITY e \"x\">]><Packages/>", {}, "DTD"},
        {"only windows", ManifestFor(kName, kNewer, m_package.size(), Sha256Hex(m_package), "windows"), {},
         "no package for linux-amd64"},
        {"older", ManifestFor(kName, "0.0.9", m_package.size(), Sha256Hex(m_package)), {}, nullptr},
        {"equal", ManifestFor(kName, KR_VERSION, m_package.size(), Sha256Hex(m_package)), {}, nullptr},
        {"parent folder", ManifestFor("../x.deb", kNewer, m_package.size(), Sha256Hex(m_package)), {},
         "unsafe package name"},
        {"sub folder", ManifestFor("a/b.deb", kNewer, m_package.size(), Sha256Hex(m_package)), {},
         "unsafe package name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->Put(UpdateFiles::kManifestName, c.manifest));
        // The signature of the preceding case is still on the server and has to be removed for the
        // 404 to occur.
        if (c.signature == "-")
            s_server->Remove(UpdateFiles::kSignatureName);
        else
            ASSERT_TRUE(s_server->Put(UpdateFiles::kSignatureName,
                                      c.signature.isEmpty() ? s_key->Sign(c.manifest) : c.signature));
        EXPECT_EQ(Check(), 0);
        // Not even the manifest and its signature may stay behind, since the reader would look at
        // them on its next start.
        EXPECT_EQ(DataFiles(), QStringList{"KelvaneReaderUpdate.log"});
        const QString log = Log();
        EXPECT_TRUE(log.contains("CheckUpdate"));
        EXPECT_FALSE(log.contains("download begin")) << log.toStdString();
        // Without a reason, the log must show that the versions were compared, which proves the
        // manifest was accepted and the run ended for its version alone.
        if (c.reason)
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.reason))) << log.toStdString();
        else
            EXPECT_TRUE(log.contains("checkupdate:curversion=" KR_VERSION ",serverversion=")) << log.toStdString();
    }
}

TEST_F(UpdaterTest, DownloadsThatDoNotMatchLeaveNoFile) {
    const int otherPort = s_other->Port();
    struct Case {
        const char* name;
        QJsonObject route;
        QByteArray manifestDigest;  // empty: the package's own
        const char* reason;
    };
    // An empty route leaves the server's normal answer. The short body case claims 204800 + 100 =
    // 204900 bytes. The two redirects each change one part of the address, the scheme or the port,
    // while host and path stay the same.
    const Case cases[] = {
        {"wrong digest", {}, Sha256Hex("something else"), "package digest differs"},
        {"short body", {{"claim", m_package.size() + 100}}, {}, "package"},
        {"longer body", {{"extra", 10}}, {}, "package longer than the manifest says"},
        {"404 with a body", {{"status", 404}, {"body", "<html>gone</html>"}}, {}, "HTTP 404"},
        {"500 with a body", {{"status", 500}, {"body", "<html>broken</html>"}}, {}, "HTTP 500"},
        {"redirect to http", {{"location", QStringLiteral("http://localhost:%1/api/v1/files/%2").arg(s_server->Port()).arg(kName)}},
         {}, "redirect away from the update server refused"},
        {"redirect to another port", {{"location", QStringLiteral("https://localhost:%1/api/v1/files/%2").arg(otherPort).arg(kName)}},
         {}, "redirect away from the update server refused"},
        {"stall", {{"stall_after", 4096}}, {}, "stalled"},
    };
    // With the right package waiting there, following the redirect would succeed, so only the
    // updater's redirect rule can make that case fail.
    ASSERT_TRUE(s_other->Put(kName, m_package));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Offer(ManifestFor(kName, kNewer, m_package.size(),
                          c.manifestDigest.isEmpty() ? Sha256Hex(m_package) : c.manifestDigest));
        // The route is tied to the package's name, so manifest and signature still arrive normally
        // and the fault hits the download alone.
        ASSERT_TRUE(s_server->Routes({{kName, c.route}}));
        EXPECT_EQ(Check(), 0);
        EXPECT_EQ(DataFiles(), QStringList{"KelvaneReaderUpdate.log"});
        EXPECT_TRUE(Log().contains("download refused: ")) << Log().toStdString();
        EXPECT_TRUE(Log().contains(QString::fromUtf8(c.reason))) << Log().toStdString();
        // Removes the log as well, so each case searches only its own lines. The folder has to be
        // made again because the updater does not create it.
        QDir(m_data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_data));
    }

    // A redirect on the same server is followed.
    Offer(ManifestFor(kName, kNewer, m_package.size(), Sha256Hex(m_package)));
    // The redirect keeps scheme, host and port. The file must still be stored under the manifest's
    // name, not as moved.deb.
    ASSERT_TRUE(s_server->Put("moved.deb", m_package));
    ASSERT_TRUE(s_server->Routes({{kName, QJsonObject{{"location", s_server->Url() + "moved.deb"}}}}));
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(ReadFile(PackagePath()), m_package) << Log().toStdString();
}

TEST_F(UpdaterTest, CertificateOfAnotherCaIsRefused) {
    // The server shows a certificate issued by the "good" CA while the updater accepts only the
    // "other" one, so the connection fails before a manifest is read.
    EXPECT_EQ(Check("other"), 0);
    EXPECT_EQ(DataFiles(), QStringList{"KelvaneReaderUpdate.log"});
    EXPECT_TRUE(Log().contains("server certificate refused")) << Log().toStdString();
}

TEST_F(UpdaterTest, TamperedPackageOnDiskIsNeitherKeptNorOffered) {
    ASSERT_TRUE(QDir().mkpath(m_data));
    // The reader's side: a kept manifest that verifies, a package that does not.
    const QByteArray manifest = ManifestFor(kName, kNewer, m_package.size(), Sha256Hex(m_package));
    ASSERT_TRUE(WriteFile(QDir(m_data).filePath(UpdateFiles::kManifestName), manifest));
    ASSERT_TRUE(WriteFile(QDir(m_data).filePath(UpdateFiles::kSignatureName), s_key->Sign(manifest)));
    QByteArray tampered = m_package;
    // Flips a single bit and keeps the size, so a comparison of lengths would not notice; the
    // digest has to.
    tampered[100] = static_cast<char>(tampered[100] ^ 1);
    ASSERT_TRUE(WriteFile(PackagePath(), tampered));
    QString why;
    EXPECT_FALSE(FindVerifiedPackage(m_data, s_key->PublicKey(), why));
    EXPECT_EQ(why, "package digest differs from the manifest");
    // Looking for a package also cleans up: the call that refuses the file deletes it.
    EXPECT_FALSE(QFile::exists(PackagePath()));

    // The updater's side: one found there is checked, removed, fetched anew.
    ASSERT_TRUE(WriteFile(PackagePath(), tampered));
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(Log().contains("package on disk refused: package digest differs")) << Log().toStdString();
    EXPECT_EQ(ReadFile(PackagePath()), m_package);

    // A kept manifest that does not verify goes with its signature.
    ASSERT_TRUE(WriteFile(QDir(m_data).filePath(UpdateFiles::kSignatureName), s_otherKey->Sign(manifest)));
    EXPECT_FALSE(FindVerifiedPackage(m_data, s_key->PublicKey(), why));
    EXPECT_EQ(why, "manifest signature does not verify");
    EXPECT_FALSE(QFile::exists(QDir(m_data).filePath(UpdateFiles::kManifestName)));
    EXPECT_FALSE(QFile::exists(QDir(m_data).filePath(UpdateFiles::kSignatureName)));
}

TEST_F(UpdaterTest, ModesAndTheSingleInstanceGuard) {
    // Without the data folder nothing is written, not even the log.
    ASSERT_TRUE(QDir(m_data).removeRecursively());
    // An older version keeps this run from wanting a download, so the missing folder is the only
    // thing being tested.
    Offer(ManifestFor(kName, "0.0.1", m_package.size(), Sha256Hex(m_package)));
    EXPECT_EQ(Check(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_data));
    ASSERT_TRUE(QDir().mkpath(m_data));
    Offer(ManifestFor(kName, kNewer, m_package.size(), Sha256Hex(m_package)));

    // No mode or an unknown one: 0, nothing logged.
    for (const QStringList& arguments : {QStringList{}, QStringList{"/Other"}}) {
        const updatertest::RunResult result = RunUpdater(arguments, Environment());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_FALSE(QFile::exists(QDir(m_data).filePath("KelvaneReaderUpdate.log")));
    }
    // Time to start the program and leave again for an unknown mode. It is subtracted below so
    // that a slow machine does not count against the guard.
    const qint64 baseline = RunUpdater({"/Other"}, Environment()).elapsedMs;

    // A first updater waits on a manifest that stalls.
    ASSERT_TRUE(s_server->Routes({{UpdateFiles::kManifestName, QJsonObject{{"stall_after", 10}}}}));
    QProcessEnvironment slow = Environment();
    // Raised from 5000 ms so that the first updater is still waiting, and holding the guard, while
    // the second one runs.
    slow.insert("KR_UPDATER_TEST_MANIFEST_MS", "30000");
    QProcess first;
    first.setProcessEnvironment(slow);
    first.start(KR_UPDATER_PROGRAM, {"/CHECKUPDATE"});
    ASSERT_TRUE(first.waitForStarted());
    // Waits up to 1000 times 10 ms, about 10 seconds, for the first log line. Once it is there the
    // first updater is past the guard, and only then may the second be started.
    for (int i = 0; i < 1000 && !Log().contains("CheckUpdate"); ++i) QThread::msleep(10);
    ASSERT_TRUE(Log().contains("CheckUpdate"));
    const QString logBefore = Log();

    const updatertest::RunResult second = RunUpdater({"/CheckUpdate"}, Environment());
    // Exit code 1 is the sign that another updater is running; refused updates end with 0.
    EXPECT_EQ(second.exitCode, 1);
    // For example, 400 ms against a baseline of 150 ms gives 250 and passes. Waiting for the first
    // updater to finish would go far beyond 500.
    EXPECT_LT(second.elapsedMs - baseline, 500) << second.elapsedMs << " ms against " << baseline;
    EXPECT_EQ(Log(), logBefore);

    // Killed, it leaves its socket; the next updater takes it over.
    first.kill();
    first.waitForFinished();
    // Clears the stall, or the next updater would wait on the manifest too.
    ASSERT_TRUE(s_server->Routes({}));
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(ReadFile(PackagePath()), m_package) << Log().toStdString();
}

TEST_F(UpdaterTest, ReaderOffersOnlyAVerifiedNewerPackage) {
    // A real check fills m_data with the package, manifest and signature that the reader's side
    // works on below.
    ASSERT_EQ(Check(), 0);
    QTemporaryDir programs;
    // The script is never executed, because services.start only records the arguments it is given.
    ASSERT_TRUE(WriteFile(UpdaterPath(programs.path()), "#!/bin/sh\n"));
    QStringList started;
    int asked = 0;
    UpdateServices services;
    services.appDir = programs.path();
    services.start = [&](const QString&, const QStringList& arguments) {
        started += arguments;
        return true;
    };
    // Verifies the files again on each call, with the test's key in place of the reader's own, and
    // deletes a package that does not match.
    services.findPackage = [&]() -> std::optional<UpdatePackage> {
        QString why;
        const auto found = FindVerifiedPackage(m_data, s_key->PublicKey(), why);
        if (!found) return std::nullopt;
        return UpdatePackage{found->path, found->entry.version};
    };
    services.askInstall = [&] {
        ++asked;
        return false;
    };
    // Declined: kept, and nothing started in its place but the check.
    EXPECT_FALSE(RunStartupUpdateCheck(services, KR_VERSION));
    EXPECT_EQ(asked, 1);
    // After a declined offer not even a /CheckUpdate run is started.
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(QFile::exists(PackagePath()));
    // Accepted: the updater installs.
    services.askInstall = [&] {
        ++asked;
        return true;
    };
    // The result is true only when the offer was accepted and the updater was started to install.
    EXPECT_TRUE(RunStartupUpdateCheck(services, KR_VERSION));
    EXPECT_EQ(started, QStringList{"/InstallUpdate"});

    // A file of the package's name that does not match is removed, not offered.
    started.clear();
    QByteArray other = m_package;
    // XOR with a value other than zero changes the byte whatever it was, so the digest is certain
    // to differ while the size stays the same.
    other[0] = static_cast<char>(other[0] ^ 0x55);
    ASSERT_TRUE(WriteFile(PackagePath(), other));
    EXPECT_FALSE(RunStartupUpdateCheck(services, KR_VERSION));
    // Still 2 from the two offers above: the user is not asked about a package that failed
    // verification.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(QFile::exists(PackagePath()));
    // With nothing left to offer, the startup check falls back to starting the updater for a new
    // check.
    EXPECT_EQ(started, QStringList{"/CheckUpdate"});
}

}  // namespace
