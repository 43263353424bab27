// The certificates the user trusts for signatures: "store.dat" in the
// reader's data folder, a bundle of PEM certificates the user fills by
// appending a certificate's PEM text (see docs/SIGNATURES.md). The verifier
// asks it whether a signer's certificate is one of them, or is issued by
// one of them (CheckCertificateInStore); only then is a signer's identity
// taken as established.
//
// The file is the user's: made empty with mode 0600 when missing, read
// once (only when it is a regular file of the user's that nobody else may
// write, opened without blocking), and rewritten only after a change, beside itself and renamed over
// the old one (a failed write leaves the old file). A file of another form
// (a serialised store of another platform) is left untouched and reads as
// empty.
//
// The seal module creates the store on first use and deletes it with
// itself. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

// A certificate made from DER bytes that read as an X.509 certificate.
struct TrustedCertificate {
    std::vector<uint8_t> der;
};

class TrustedCertStore {
public:
    // The store at path; Open runs at once.
    explicit TrustedCertStore(const QString& path = DefaultPath());
    // Saves (only after a change).
    ~TrustedCertStore();
    TrustedCertStore(const TrustedCertStore&) = delete;
    TrustedCertStore& operator=(const TrustedCertStore&) = delete;

    // GetDataDir() + "/store.dat".
    static QString DefaultPath();

    // Reads the file, making it empty (0600) when missing. False when it
    // cannot be read or made; the store is then empty.
    bool Open();
    bool IsOpen() const { return m_open; }
    // The file holds something other than PEM certificates, or was not
    // read (below).
    bool IsForeignFormat() const { return m_foreign; }
    // Why the file was not read: empty when it was; else it is not a
    // regular file, is another user's, is writable by group or others, or
    // is too large (ReadPrivateFile), and the store is empty.
    const QString& NotReadReason() const { return m_notRead; }
    int GetCount() const { return static_cast<int>(m_certificates.size()); }

    // The certificate of the DER bytes, kept as the current one (the one
    // made before is freed); null for empty bytes or bytes that are no
    // certificate (the current one is then gone too).
    const TrustedCertificate* CreateCertificate(const uint8_t* der, size_t length);
    const TrustedCertificate* GetCurrentCertificate() const { return m_current.get(); }
    // Whether the store holds the same certificate (whole DER).
    bool Contains(const TrustedCertificate* certificate) const;
    // Whether the certificate is issued by one the store holds, directly or
    // through others it holds (validity times not checked).
    bool IsIssuedByStored(const TrustedCertificate* certificate) const;
    // The subject's common name, else its first name entry; empty when
    // there is none.
    QString GetDisplayName(const TrustedCertificate* certificate) const;

    // Adds a certificate (once); a change to save. False for bytes that
    // are no certificate, a certificate held already, or a foreign file.
    bool Add(const uint8_t* der, size_t length);
    // Writes the store when it changed: beside the file, 0600, renamed
    // over it. True when nothing needed writing or the write succeeded.
    bool Save();

private:
    QString m_path;
    std::vector<std::vector<uint8_t>> m_certificates;
    std::unique_ptr<TrustedCertificate> m_current;
    bool m_open = false;
    bool m_foreign = false;
    bool m_changed = false;
    QString m_notRead;
};

// The verifier's certificate check: 0 when the DER certificate is in the
// store or issued by a certificate in it, -1 otherwise (also for a null
// store). The certificate becomes the store's current one.
int CheckCertificateInStore(TrustedCertStore* store, const uint8_t* der, int length);
