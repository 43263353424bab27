// Signs a package opened by a parser: a read creator (CReadCreator) saves the
// package with the new signature bound to its save context, so that every
// written part becomes a Reference whose check value the sign proxy makes;
// then the signature writes its seal file, Signature.xml and signed value.
//
// The parser must outlive the maker; the caller owns the proxy and the
// signature's list owns the signature. After a successful Close the
// signature is finished; when the output was a memory stream the caller
// rebinds the parser to it (CParser::Reopen). See ISignMaker.h for the
// sequence and the codes.
#pragma once

#include <memory>

#include "ofd/package/ISignMaker.h"

namespace XK {

class CParser;
class CReadCreator;

class CReadSignMaker final : public ISignMaker {
public:
    explicit CReadSignMaker(CParser* parser);
    // Runs Close when Start succeeded and Close was not run.
    ~CReadSignMaker() override;
    CReadSignMaker(const CReadSignMaker&) = delete;
    CReadSignMaker& operator=(const CReadSignMaker&) = delete;

    // -1 for a null output, signature or proxy, or a signature that is not
    // one of this parser's documents' (or another signing is running); -2
    // for a finished signature; -3 when the save cannot start (the output
    // is the package itself, say). Nothing is written then.
    int Start(IFileStream* output, CSign* sign, ISignProxy* proxy) override;
    // Writes the package and the new signature's parts. -1 before a
    // successful Start; -3 when a part cannot be written or the proxy gave
    // no check value for one.
    int Continue() override;
    // Writes a signed value handed over after Continue and commits. 0
    // before Start (nothing written); -1 after a Start without Continue
    // (the output holds an unsigned copy); -3 when no signed value came or
    // the commit fails.
    int Close() override;

private:
    CParser* m_parser;
    std::unique_ptr<CReadCreator> m_creator;
    CSign* m_sign = nullptr;
    bool m_started = false;
    bool m_continued = false;
};

// Null for a null parser.
CReadSignMaker* CreateReadSignMaker(CParser* parser);

}  // namespace XK
