// "Encryptions.xml" of a protected package and the encrypter that deciphers
// its parts.
//
// The package layer uses only what is declared here: the manager reads
// "Encryptions.xml" and holds the default encrypter once the application has
// made it ready with the cipher provider; the encrypter deciphers entries on
// read, enciphers parts on save and keeps the map from plain part paths to
// stored (enciphered) entry names.
#pragma once

#include <memory>
#include <string>

#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CParser;

class CEncrypter {
public:
    virtual ~CEncrypter() = default;

    // Consumes the entry stream and returns a new deciphered, inflated stream
    // (one reference for the caller); null when it cannot be deciphered.
    virtual IFileStream* DecryptEntry(IFileStream* entry) = 0;
    // Deflates, then enciphers the part; null on failure.
    virtual IFileStream* EncryptEntry(IFileStream* part) = 0;
    // The stored entry name of a plain part path; empty when not listed.
    virtual std::wstring FindEntry(const std::wstring& plainPath) = 0;
    // Records a part written enciphered during a save.
    virtual void AddEntry(const std::wstring& plainPath, const std::wstring& encryptedPath,
                          const std::string& decryptSeed) = 0;
    // Decrypt mode: the save writes every part plain again.
    virtual bool IsActivated() const = 0;
};

class CEncrypterMgr {
public:
    CEncrypterMgr();
    ~CEncrypterMgr();

    void SetParser(CParser* parser) { m_parser = parser; }
    CParser* GetParser() const { return m_parser; }

    // Reads "Encryptions.xml" from the stream (the caller keeps its
    // reference); true when it parses. The parsed document and its text are
    // kept; a failed read keeps what an earlier read left.
    bool Read(IFileStream* stream);
    // The parsed "Encryptions.xml"; null until a read succeeded.
    XmlDocHandle* GetEncryptions() const { return m_document.get(); }
    const std::string& GetEncryptionsText() const { return m_source; }

    // The default encrypter, owned; null until the application has made one
    // ready.
    CEncrypter* GetDefaultEncrypter() const { return m_default.get(); }
    void SetDefaultEncrypter(std::unique_ptr<CEncrypter> encrypter);
    // Deletes the default encrypter.
    void ClearDefaultEncrypter();

private:
    CParser* m_parser = nullptr;
    std::unique_ptr<CEncrypter> m_default;
    std::string m_source;  // the text of Encryptions.xml as read
    XmlDocumentPtr m_document;
};

}  // namespace XK
