// The reader's real window for the seal tests: no seal provider library,
// a temporary folder for the files a test writes, and an empty trusted
// certificate store of the test's own. Header-only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "seal/CQD_Seal_Instance.h"
#include "seal/TrustedCertStore.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/seal/SealTestSupport.h"

namespace sealtest {

class SealWindowTest : public apptest::ReaderWindowTest {
protected:
    SealWindowTest() : m_home("OES_HOME", std::nullopt), m_v2("OESV2_HOME", std::nullopt) {}
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
        CQD_Seal_Instance::From(m_app.get())
            ->SetCertificateHolder(std::make_unique<TrustedCertStore>(m_dir.filePath(QStringLiteral("store.dat"))));
    }
    // The bytes as a file of the test's folder.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    EnvScope m_home, m_v2;
    QTemporaryDir m_dir;
    int m_opened = 0;
};

}  // namespace sealtest
