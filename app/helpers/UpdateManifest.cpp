/*
 * Ties an update package to the update key in two steps: an Ed25519 signature covers the
 * manifest's bytes, and the manifest states the package's size and SHA-256. ReadSignedManifest
 * takes the first step and yields an entry, which FileMatchesEntry then holds against the file.
 * FindVerifiedPackage runs both in that order on the files kept in a folder and deletes what
 * fails. A refusal comes back as false or an empty optional with its reason in why, so callers
 * test the result and not the text.
 */
#include "app/helpers/UpdateManifest.h"

#include <algorithm>

#include <openssl/evp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#ifndef KR_UPDATE_PUBLIC_KEY
#define KR_UPDATE_PUBLIC_KEY ""
#endif

namespace {

// A part too large for 64 bits fails to parse and counts as 0 too. Leading zeros carry no weight:
// "0716" is 716.
qulonglong VersionPart(const QStringList& parts, qsizetype index) {
    if (index >= parts.size()) return 0;
    bool ok = false;
    const qulonglong value = parts[index].trimmed().toULongLong(&ok, 10);
    return ok ? value : 0;
}

QByteArray ReadSmallFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > limit) return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    // The file can grow after its size was checked. Reading one byte past the limit makes that
    // visible, and the size checks in ReadSignedManifest then refuse the result.
    return file.read(limit + 1);
}

}  // namespace

int CompareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Runs to the longer text, so "2.2" and "2.2.0" compare equal, while "2.10" comes after "2.9"
    // because parts compare as numbers.
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qulonglong x = VersionPart(left, i);
        const qulonglong y = VersionPart(right, i);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QByteArray PublicKeyFromHex(const QByteArray& hex) {
    static const QRegularExpression kHex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    // fromHex skips characters that are no hex digits, so without this test a mistyped key would
    // come out as other bytes instead of being refused.
    if (!kHex.match(QString::fromLatin1(hex)).hasMatch()) return QByteArray();
    return QByteArray::fromHex(hex);
}

QByteArray CompiledUpdatePublicKey() { return PublicKeyFromHex(QByteArrayLiteral(KR_UPDATE_PUBLIC_KEY)); }

bool VerifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) {
    if (publicKey.size() != UpdateFiles::kPublicKeyBytes || signature.size() != UpdateFiles::kSignatureBytes)
        return false;
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                                static_cast<size_t>(publicKey.size()));
    if (!key) return false;
    bool valid = false;
    if (EVP_MD_CTX* context = EVP_MD_CTX_new()) {
        // Ed25519 hashes internally, so the digest argument must be null and the message goes in
        // whole, in one call. Only a return of 1 means valid; 0 and negative values are both
        // failures.
        valid = EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()),
                                 static_cast<size_t>(signature.size()),
                                 reinterpret_cast<const unsigned char*>(message.constData()),
                                 static_cast<size_t>(message.size())) == 1;
        EVP_MD_CTX_free(context);
    }
    EVP_PKEY_free(key);
    return valid;
}

bool IsSafePackageName(const QString& name) {
    // One leading character, up to 123 more and the four of ".deb" make the limit of 128. The
    // middle part admits dots, so "a..deb" fits the pattern and is refused by the separate test
    // for "..".
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]{0,123}\\.deb$"));
    return kName.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

bool IsPlainVersion(const QString& version) {
    // At most nine digits a part keeps every number well within what VersionPart can parse, so a
    // version accepted here does not lose a part to overflow.
    static const QRegularExpression kVersion(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,7}$"));
    return kVersion.match(version).hasMatch();
}

std::optional<UpdateManifestEntry> ReadSignedManifest(const QByteArray& manifest, const QByteArray& signature,
                                                      const QByteArray& publicKey, const QString& platform,
                                                      QString& why) {
    if (publicKey.size() != UpdateFiles::kPublicKeyBytes) {
        why = QStringLiteral("no update key in this build");
        return std::nullopt;
    }
    // Bounds the input before the signature is computed over it.
    if (manifest.size() > UpdateFiles::kMaxManifestBytes) {
        why = QStringLiteral("manifest too large");
        return std::nullopt;
    }
    if (signature.size() != UpdateFiles::kSignatureBytes) {
        why = QStringLiteral("manifest signature missing or malformed");
        return std::nullopt;
    }
    if (!VerifyEd25519(manifest, signature, publicKey)) {
        why = QStringLiteral("manifest signature does not verify");
        return std::nullopt;
    }
    // Read only after the signature held; still checked as outside input.
    QXmlStreamReader reader(manifest);
    std::optional<UpdateManifestEntry> found;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            why = QStringLiteral("manifest carries a DTD or entity");
            return std::nullopt;
        }
        // The first element for the platform decides; later ones are not looked at. The loop still
        // runs to the end, so that a fault in the XML after the entry is noticed.
        if (token != QXmlStreamReader::StartElement || found) continue;
        if (reader.name() != QLatin1String("Package")) continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.value(QLatin1String("system")) != platform) continue;
        // A missing attribute reads as empty text and fails the matching check below, so no entry
        // is returned half filled.
        UpdateManifestEntry entry;
        entry.packageName = attributes.value(QLatin1String("packagename")).toString();
        entry.version = attributes.value(QLatin1String("values")).toString();
        bool sizeOk = false;
        entry.size = attributes.value(QLatin1String("size")).toLongLong(&sizeOk, 10);
        const QByteArray digest = attributes.value(QLatin1String("sha256")).toLatin1();
        static const QRegularExpression kDigest(QStringLiteral("^[0-9a-fA-F]{64}$"));
        if (!IsSafePackageName(entry.packageName)) {
            why = QStringLiteral("unsafe package name");
            return std::nullopt;
        }
        if (!IsPlainVersion(entry.version)) {
            why = QStringLiteral("malformed package version");
            return std::nullopt;
        }
        if (!sizeOk || entry.size <= 0 || entry.size > UpdateFiles::kMaxPackageBytes) {
            why = QStringLiteral("malformed package size");
            return std::nullopt;
        }
        if (!kDigest.match(QString::fromLatin1(digest)).hasMatch()) {
            why = QStringLiteral("malformed package digest");
            return std::nullopt;
        }
        // Kept as raw bytes, so the case of the manifest's hex digits does not matter when digests
        // are compared.
        entry.sha256 = QByteArray::fromHex(digest);
        found = entry;
    }
    // The whole document must be well-formed, also after the entry.
    if (reader.hasError()) {
        why = QStringLiteral("manifest is not well-formed XML");
        return std::nullopt;
    }
    if (!found) why = QStringLiteral("manifest has no package for %1").arg(platform);
    return found;
}

Sha256Stream::Sha256Stream() : m_context(EVP_MD_CTX_new()), m_ok(false) {
    // m_ok starts true only with a working context. Once false it stays false, so a caller may add
    // all its chunks and look at the result of Finish alone.
    m_ok = m_context && EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_context), EVP_sha256(), nullptr) == 1;
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_context)); }

bool Sha256Stream::Add(const char* data, qint64 size) {
    if (m_ok && size > 0)
        m_ok = EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_context), data, static_cast<size_t>(size)) == 1;
    return m_ok;
}

QByteArray Sha256Stream::Finish() {
    if (!m_ok) return QByteArray();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Finalising ends the context's use: Finish is called once, after the last Add.
    m_ok = EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_context), digest, &length) == 1;
    return m_ok ? QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)) : QByteArray();
}

bool FileMatchesEntry(const QString& path, const UpdateManifestEntry& entry, QString& why) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) {
        why = QStringLiteral("package is not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("package cannot be read");
        return false;
    }
    // Refuses a wrong size before the costly hashing starts.
    if (file.size() != entry.size) {
        why = QStringLiteral("package size differs from the manifest");
        return false;
    }
    Sha256Stream digest;
    // Reads in pieces of 1 MiB, so memory use does not grow with a package that may be up to 4
    // GiB.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) {
            why = QStringLiteral("package cannot be read");
            return false;
        }
        if (got == 0) break;
        total += got;
        // The result can be ignored here: after a failed step Finish returns an empty array, which
        // never equals the 32 bytes of an entry from ReadSignedManifest.
        digest.Add(chunk.constData(), got);
    }
    // Counts what was really read, since the file may have changed length after the first size
    // check.
    if (total != entry.size) {
        why = QStringLiteral("package size differs from the manifest");
        return false;
    }
    if (digest.Finish() != entry.sha256) {
        why = QStringLiteral("package digest differs from the manifest");
        return false;
    }
    return true;
}

std::optional<VerifiedPackage> FindVerifiedPackage(const QString& dataDir, const QByteArray& publicKey,
                                                   QString& why) {
    const QDir folder(dataDir);
    const QString manifestPath = folder.filePath(QLatin1String(UpdateFiles::kManifestName));
    const QString signaturePath = folder.filePath(QLatin1String(UpdateFiles::kSignatureName));
    // exists follows symbolic links and is false for a dangling one. The extra test sends such a
    // link on to be refused and removed, where it would otherwise pass for a missing manifest.
    if (!QFileInfo::exists(manifestPath) && !QFileInfo(manifestPath).isSymLink()) {
        why = QStringLiteral("no manifest kept");
        return std::nullopt;
    }
    const QByteArray manifest = ReadSmallFile(manifestPath, UpdateFiles::kMaxManifestBytes);
    const QByteArray signature = ReadSmallFile(signaturePath, UpdateFiles::kSignatureBytes);
    const std::optional<UpdateManifestEntry> entry =
        ReadSignedManifest(manifest, signature, publicKey, QLatin1String(UpdateFiles::kPlatform), why);
    if (!entry) {
        // Every refusal by ReadSignedManifest ends here, also for an absent key or a manifest
        // without this platform, and both files go together.
        QFile::remove(manifestPath);
        QFile::remove(signaturePath);
        return std::nullopt;
    }
    // The name has passed IsSafePackageName, which admits no slash, so the path stays directly
    // inside dataDir.
    const QString packagePath = folder.filePath(entry->packageName);
    if (!QFileInfo::exists(packagePath) && !QFileInfo(packagePath).isSymLink()) {
        // The manifest and its signature stay in place when only the package is absent.
        why = QStringLiteral("no package kept");
        return std::nullopt;
    }
    if (!FileMatchesEntry(packagePath, *entry, why)) {
        // Only the package goes; the manifest did verify and can still serve to check another
        // copy.
        QFile::remove(packagePath);
        return std::nullopt;
    }
    return VerifiedPackage{packagePath, *entry};
}
