// Saves a package opened by a parser: the package zip is rewritten with the
// parts that changed written anew and the other entries carried over, into
// an output stream (a file or memory stream) that must not be the package
// file itself (libzip reads the package when it commits).
//
// Save only some documents (SaveOptions::selection): only the entries the
// saved documents' writers write or keep survive, plus every other entry
// under their document folders. Remove a package's protection: pass its own
// default encrypter switched to decrypt mode. FFD mode writes the entry file
// "FFD.xml" with DocType "FFD".
//
// The parser must outlive the creator. See ICreator.h for the sequence; after
// a successful save the caller rebinds the parser with Reopen over the new
// package (SavePackageToFile in SafeSave.h does all of it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/package/ICreator.h"

namespace XK {

class CParser;
class CSaveContext;
class CSign;
class IESealProxy;

class CReadCreator final : public IReadCreator {
public:
    explicit CReadCreator(CParser* parser);
    // Runs Close when it was not run.
    ~CReadCreator() override;
    CReadCreator(const CReadCreator&) = delete;
    CReadCreator& operator=(const CReadCreator&) = delete;

    // kCreatorFailed when there is no parser, package or output; when the
    // output is the package (same stream, or a file on the same device and
    // inode); when the package cannot be reopened for update; when the
    // options name an encrypter other than the encrypter manager's default
    // one (a new protection is made with CEncrypterMgr::NewDefaultEncrypter);
    // when a document to be saved does not load (every document is loaded when
    // the save writes parts plain again or enciphered anew, and every
    // selected one); and when a non-empty selection names no document.
    int Start(IFileStream* output, const SaveOptions& options) override;
    // kCreatorFailed also when a document is no longer loaded while the save
    // removes the protection, or the entry file cannot be written.
    int Continue() override;
    // After a failed Continue nothing is committed (the output stays as it
    // was) and the answer is kCreatorFailed.
    int Close() override;

    // After Start: the signature being built and its seal proxy; the save
    // context records every written part for it. Continue then ends with
    // the signature's own parts (CSign::WriteNewSignature, failing the step
    // when they cannot be written), and Close writes a signed value handed
    // over late; without any signed value Close commits nothing and answers
    // kCreatorFailed. False before Start.
    bool SetSignature(CSign* sign, IESealProxy* sealProxy);
    // After Start: deletes an entry of the output (its enciphered name when
    // the package is protected). False before Start or when it is absent.
    bool DeletePart(const std::wstring& path);

    // After a failed Continue or Close: the package path of the part that
    // could not be read or written, when one is known (else empty).
    const std::string& GetFailedPart() const { return m_failedPart; }

    // 0 writes "OFD.xml", 1 writes "FFD.xml" (DocType "FFD"); set before
    // Continue.
    void SetEntryFileMode(uint8_t mode) { m_entryFileMode = mode; }
    uint8_t GetEntryFileMode() const { return m_entryFileMode; }

private:
    bool LoadDocuments(bool every);
    void KeepDocumentFolder(CDocument* document);

    CParser* m_parser;
    CStreamRef m_output;
    std::unique_ptr<CSaveContext> m_context;
    SaveOptions m_options;
    CSign* m_sign = nullptr;
    IESealProxy* m_sealProxy = nullptr;
    uint8_t m_entryFileMode = 0;
    bool m_keepMarkedOnly = false;
    bool m_continueFailed = false;
    std::string m_failedPart;
};

// Null for a null parser.
CReadCreator* CreateReadCreator(CParser* parser);

}  // namespace XK
