// "Encryptions.xml" of a protected package and its default encrypter.
//
// The parser owns the manager and the manager owns the default encrypter: it
// is made from the first EncryptInfo that Read finds, or for a new
// protection by NewDefaultEncrypter, or handed in by SetDefaultEncrypter (a
// cipher of the caller's own). At the end of a save the manager writes
// "Encryptions.xml" and the entries map (WritePart) and enciphers the entries
// no part writer wrote, or, for an encrypter in decrypt mode, writes every
// listed part plain (WritePlainParts).
//
// Used on the thread that opens or saves the package.
#pragma once

#include <memory>
#include <string>

#include "ofd/package/CEncrypter.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CParser;
class CSaveContext;

class CEncrypterMgr {
public:
    CEncrypterMgr();
    ~CEncrypterMgr();
    CEncrypterMgr(const CEncrypterMgr&) = delete;
    CEncrypterMgr& operator=(const CEncrypterMgr&) = delete;

    void SetParser(CParser* parser) { m_parser = parser; }
    CParser* GetParser() const { return m_parser; }

    // Reads "Encryptions.xml" from the stream (the caller keeps its
    // reference). The first child "EncryptInfo" of the root (whatever its
    // name) makes the default encrypter when there is none yet; later ones
    // are ignored. True when the text is well-formed XML, also without any
    // EncryptInfo; the parsed document and its text are kept. False leaves
    // what an earlier read left.
    bool Read(IFileStream* stream);
    // The parsed "Encryptions.xml"; null until a read succeeded.
    XmlDocHandle* GetEncryptions() const { return m_document.get(); }
    const std::string& GetEncryptionsText() const { return m_source; }

    // The default encrypter, owned; null until one is read, made or handed in.
    CEncrypter* GetDefaultEncrypter() const { return m_default.get(); }
    // A new default encrypter for protecting a plain package, owned by the
    // manager; null when there is one already (the package's parts are read
    // through it).
    CEncrypter* NewDefaultEncrypter();
    // Installs an encrypter made by the caller. The manager does not write
    // "Encryptions.xml" for it: a package that has one keeps it as read.
    void SetDefaultEncrypter(std::unique_ptr<CEncrypter> encrypter);
    // Deletes the default encrypter.
    void ClearDefaultEncrypter();

    // The end of a save with a default encrypter in encrypt mode: enciphers
    // every entry of a plain package that no writer wrote, then writes the
    // entries map (enciphered) and "Encryptions.xml" (plain, with no
    // signature reference) through the context. For an encrypter handed in
    // by SetDefaultEncrypter, "Encryptions.xml" and the entries map are
    // carried as they are. False when a part cannot be written.
    bool WritePart(CSaveContext* context);
    // The end of a save with the default encrypter in decrypt mode: every
    // listed part that no writer wrote is written plain under its path (and
    // its enciphered entry removed), and the leftovers of the cover document
    // go. False when a part cannot be read or written.
    bool WritePlainParts(CSaveContext* context);

private:
    bool EncipherUnwrittenEntries(CSaveContext* context);
    XmlDocHandle* BuildEncryptList(CSaveContext* context);

    CParser* m_parser = nullptr;
    std::unique_ptr<CEncrypter> m_default;
    bool m_describesDefault = false;  // the default was read or made here
    std::string m_source;             // the text of Encryptions.xml as read
    XmlDocumentPtr m_document;
};

}  // namespace XK
