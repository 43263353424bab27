// The display texts of one X.509 certificate (a signer's certificate taken
// from a signature, or a seal maker's certificate taken from a seal), for
// the certificate details dialog and the signature panel. No widgets; any
// thread, one object per thread.
#pragma once

#include <cstdint>

#include <QString>

typedef struct x509_st X509;

// The fourteen texts of one certificate, in display order; a new record
// holds fourteen empty texts.
struct CertFieldRecord {
    QString version;             // "V1", "V2" or "V3"
    QString serialNumber;        // upper-case hexadecimal digits
    QString signatureAlgorithm;  // dotted OID
    QString issuer;              // the issuer's common name
    QString subject;             // "C=.., O=.., OU=.., CN=.."
    QString validFrom;           // "yyyy-MM-dd hh:mm:ss", local time
    QString validTo;
    QString fingerprint;         // SHA-1, each byte "%02x "
    QString publicKey;           // the subjectPublicKey bytes, each "%02x "
    QString basicConstraints;
    QString keyUsage;
    QString authorityKeyId;      // "KeyID=" and each byte "%x "
    QString subjectKeyId;        // each byte "%02x "
    QString crlDistributionPoints;  // URIs joined by " | "

    static constexpr int kFieldCount = 14;
    // Field n (0..13) in the order above; null out of range.
    const QString* Field(int n) const;
};

class CSeal_ParserCert {
public:
    // Result codes of the getters with a buffer.
    enum Code {
        kOk = 0,
        kAbsent = 1,
        kNoCertificate = 100,
        kNoLength = 101,
        kBufferTooSmall = 102,
        kNoExtension = 103,
    };
    // The longest key the public key text shows, in bytes; a longer key
    // shows its first bytes.
    static constexpr int kMaxPublicKeyBytes = 666;

    CSeal_ParserCert() = default;
    ~CSeal_ParserCert();
    CSeal_ParserCert(const CSeal_ParserCert&) = delete;
    CSeal_ParserCert& operator=(const CSeal_ParserCert&) = delete;

    // Parses DER bytes; false, nothing held, when they do not parse. The
    // parsed certificate is the object's own.
    bool Attach(const uint8_t* der, int length);
    // A certificate parsed elsewhere, which stays the caller's.
    void SetCertificate(X509* certificate);
    bool HasCertificate() const { return m_cert != nullptr; }

    // Fills every field; nothing for a null record or without certificate
    // (a field whose getter fails stays empty).
    void ParseAll(CertFieldRecord* record) const;

    QString GetVersion() const;
    QString GetFingerprint() const;
    QString GetPublicKey() const;
    // 0, or kNoLength without a certificate.
    int GetValidity(QString& from, QString& to) const;

    // With a null buffer the needed size (with the terminating zero) goes
    // into length; otherwise the text and its terminating zero are written
    // when they fit and length receives the text's length without it.
    int GetSerialNumber(char* buffer, int* length) const;
    int GetSignatureAlgorithm(char* buffer, int* length) const;
    int GetIssuerCommonName(char* buffer, int* length) const;
    int GetSubjectName(char* buffer, int* length) const;
    int GetCRLDistributionPoints(char* buffer, int* length) const;
    int GetBasicConstraints(char* buffer, int* length) const;
    int GetKeyUsage(char* buffer, int* length) const;
    int GetAuthorityKeyId(char* buffer, int* length) const;
    int GetSubjectKeyId(char* buffer, int* length) const;

private:
    void Release();

    X509* m_cert = nullptr;
    bool m_owned = false;
};
