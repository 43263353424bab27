// The signed update manifest that the updater, its install helper and the
// reader's start-up check share, and the check of a package against it.
//
// The update server offers "KelvaneReaderPer_Version.xml" with a detached
// Ed25519 signature over its exact bytes, "KelvaneReaderPer_Version.xml.sig"
// (the 64 signature bytes). Only a manifest whose signature verifies under
// the update key is read at all. Its first element "Package" whose
// "system" is this platform's ("linux-amd64") names the package:
// "packagename" (one plain file name), "values" (the version, dotted
// numbers), "size" (bytes) and "sha256" (64 hex digits). A package is
// trusted only while its size and SHA-256 match a verified manifest;
// anything else is outside input and is refused with a reason.
//
// No widgets; any thread.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace UpdateFiles {
inline constexpr char kManifestName[] = "KelvaneReaderPer_Version.xml";
inline constexpr char kSignatureName[] = "KelvaneReaderPer_Version.xml.sig";
inline constexpr char kPlatform[] = "linux-amd64";
inline constexpr qint64 kMaxManifestBytes = 64 * 1024;
inline constexpr qint64 kMaxPackageBytes = qint64(4) << 30;
inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSignatureBytes = 64;
}  // namespace UpdateFiles

// Compares dotted version texts number by number ("2.2.0.10" after
// "2.2.0.9"); a missing part counts as 0, a part that is no number as 0.
// Negative, 0 or positive as a sorts before, with or after b.
int CompareVersions(const QString& a, const QString& b);

// The update key this build was given (32 raw Ed25519 public-key bytes);
// empty when the build has none, and then no manifest verifies.
QByteArray CompiledUpdatePublicKey();
// 64 hex digits -> 32 bytes; empty for anything else.
QByteArray PublicKeyFromHex(const QByteArray& hex);

// Whether signature is a valid Ed25519 signature of message under the raw
// 32-byte public key (OpenSSL's EVP_DigestVerify).
bool VerifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// One plain file name of at most 128 characters: letters, digits and
// "._+-", starting with a letter or digit, ending in ".deb" (so no folder,
// no "..", no hidden file).
bool IsSafePackageName(const QString& name);
// Dotted decimal numbers, at most 8 parts ("2.2.0.0716").
bool IsPlainVersion(const QString& version);

struct UpdateManifestEntry {
    QString packageName;
    QString version;
    qint64 size = 0;
    QByteArray sha256;  // 32 bytes
};

// Verifies the signature first, then reads the platform's entry. Null, with
// the reason in why, for a signature that does not verify (or a missing
// key), XML that is not well-formed or carries a DTD, no element of the
// platform, or an entry whose name, version, size or digest is unsafe or
// malformed.
std::optional<UpdateManifestEntry> ReadSignedManifest(const QByteArray& manifest, const QByteArray& signature,
                                                      const QByteArray& publicKey, const QString& platform,
                                                      QString& why);

// SHA-256 of a stream of chunks, as the package arrives.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    bool Add(const char* data, qint64 size);
    QByteArray Finish();  // 32 bytes; empty when any step failed

private:
    void* m_context;
    bool m_ok;
};

// Whether the regular file at path (a symbolic link is refused) has the
// entry's size and SHA-256; the reason in why when not.
bool FileMatchesEntry(const QString& path, const UpdateManifestEntry& entry, QString& why);

struct VerifiedPackage {
    QString path;
    UpdateManifestEntry entry;
};

// The package the updater left in dataDir, checked again: the kept
// manifest and signature must verify and the package must match them. A
// manifest that does not verify is removed with its signature; a package
// file of the manifest's name that does not match is removed. Null, with
// the reason in why, when nothing verified is there.
std::optional<VerifiedPackage> FindVerifiedPackage(const QString& dataDir, const QByteArray& publicKey,
                                                   QString& why);
