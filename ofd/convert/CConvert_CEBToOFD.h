// CEB to OFD (conversion type 2): a CEB file is a container whose body is
// a PDF document with page pictures that belong on top of its pages. The
// shell checks the container's header, has the body read through a reader
// seam (ICebBodyReader), and runs the PDF to OFD converter over the body
// with the same output and options, handing it the pictures to lay.
//
// The container's layout beyond its header is not public: the reader that
// ships answers "no body", so a CEB file is recognised and refused with
// "ceb body not readable\n". Tests and a future reader give bodies through
// SetCebBodyReaderForTesting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/convert/CConvert_PDFToOFD.h"
#include "ofd/convert/CConverter.h"

namespace XK {

// What a CEB file holds: its PDF body (empty when it cannot be had) and the
// pictures for its pages.
struct CebBody {
    std::string pdf;
    std::vector<ExtraPageImage> images;
};

// Reads the body of a CEB file whose header has been checked (the whole
// file is given). False when the body cannot be read.
class ICebBodyReader {
public:
    virtual ~ICebBodyReader() = default;
    virtual bool ReadBody(IFileStream* file, CebBody& body) = 0;
};

// Replaces the reader the shell uses (null: the one that ships); returns the
// one it replaced. Not thread-safe: call it while no conversion runs.
std::shared_ptr<ICebBodyReader> SetCebBodyReaderForTesting(std::shared_ptr<ICebBodyReader> reader);

class CConvert_CEBToOFD final : public CConverter {
public:
    static constexpr size_t kHeaderSize = 22;

    CConvert_CEBToOFD(CStreamRef input, CStreamRef output, const ConvertOptions& options);

    // True when both streams are there.
    bool Open() override;
    // The whole conversion: header, body, the PDF to OFD conversion with the
    // pictures, and the package written. False with an error text when any
    // step fails; nothing counts as converted then.
    bool Convert() override;
    // The package was written by Convert: true when it was.
    bool Finish() override;
    // "ceb header error\n", "ceb body not readable\n", "PDF2OFD error\n",
    // or empty.
    const char* GetErrorText() override { return m_error.c_str(); }

private:
    std::string m_error;
    bool m_written = false;
};

std::unique_ptr<CConverter> MakeCebToOfdConverter(CStreamRef input, CStreamRef output, const ConvertOptions& options);

}  // namespace XK
