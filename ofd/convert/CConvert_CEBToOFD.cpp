/*
 * Recognises a CEB file by its first bytes, gets its PDF body from the reader kept in a
 * function-local static, and runs that body through CConvert_PDFToOFD into the same output.
 * Convert does the whole job, the inner converter's Finish included, so the outer Finish only
 * repeats the stored result.
 */
#include "ofd/convert/CConvert_CEBToOFD.h"

#include <cstring>
#include <utility>

#include "ofd/package/CFileStream.h"

namespace XK {
namespace {

// The reader that ships: the body's layout is not public, so there is none.
class CNoCebBodyReader final : public ICebBodyReader {
public:
    bool ReadBody(IFileStream*, CebBody&) override { return false; }
};

std::shared_ptr<ICebBodyReader>& CurrentReader() {
    static std::shared_ptr<ICebBodyReader> reader = std::make_shared<CNoCebBodyReader>();
    return reader;
}

}  // namespace

std::shared_ptr<ICebBodyReader> SetCebBodyReaderForTesting(std::shared_ptr<ICebBodyReader> reader) {
    // Copied before the assignment below, which would otherwise drop the old reader and leave
    // nothing to give back.
    std::shared_ptr<ICebBodyReader> previous = CurrentReader();
    CurrentReader() = reader ? std::move(reader) : std::make_shared<CNoCebBodyReader>();
    return previous;
}

CConvert_CEBToOFD::CConvert_CEBToOFD(CStreamRef input, CStreamRef output, const ConvertOptions& options)
    : CConverter(std::move(input), std::move(output), options) {}

bool CConvert_CEBToOFD::Open() { return InputStream && OutputStream; }

bool CConvert_CEBToOFD::Convert() {
    if (!InputStream || !OutputStream) return false;
    char header[kHeaderSize] = {};
    size_t got = 0;
    // A file shorter than the 22 header bytes fails here with m_error still empty; the header
    // error needs a full header that does not match.
    if (!InputStream->ReadBlock(header, 0, kHeaderSize, &got) || got < kHeaderSize) return false;
    // Only the first 11 of the 22 bytes are compared.
    if (std::memcmp(header, "Founder CEB", 11) != 0) {
        m_error = "ceb header error\n";
        return false;
    }
    CebBody body;
    // Holding a copy keeps this reader alive for the call, whatever CurrentReader holds later.
    std::shared_ptr<ICebBodyReader> reader = CurrentReader();
    if (!reader || !reader->ReadBody(InputStream.Get(), body) || body.pdf.empty()) {
        m_error = "ceb body not readable\n";
        return false;
    }
    CStreamRef pdf = CreateMemoryStreamCopy(body.pdf.data(), body.pdf.size());
    CConvert_PDFToOFD inner(std::move(pdf), OutputStream, Options);
    // Every failure of the inner conversion is reported, its Open's too.
    if (!inner.Open() || !inner.Convert()) {
        m_error = "PDF2OFD error\n";
        return false;
    }
    inner.SetExtraPageImages(std::move(body.images));
    m_written = inner.Finish();
    if (!m_written) m_error = "PDF2OFD error\n";
    return m_written;
}

bool CConvert_CEBToOFD::Finish() { return m_written; }

std::unique_ptr<CConverter> MakeCebToOfdConverter(CStreamRef input, CStreamRef output, const ConvertOptions& options) {
    return std::make_unique<CConvert_CEBToOFD>(std::move(input), std::move(output), options);
}

}  // namespace XK
