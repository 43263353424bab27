// Writes a CPDF_Document whole into a stream: MuPDF serialises every object,
// the cross-reference table and the trailer (no incremental update). The
// bytes go to the stream from offset 0 upwards; give an empty stream.
#pragma once

#include <string>

namespace XK {

class CPDF_Document;
class IFileStream;

class CPDF_Creator {
public:
    // Both stay the caller's and must outlive Create.
    CPDF_Creator(CPDF_Document* document, IFileStream* output) : m_document(document), m_output(output) {}

    // The writer's own result: false when MuPDF failed or the stream refused
    // a write or its flush (GetErrorText says which).
    bool Create();
    const std::string& GetErrorText() const { return m_error; }

private:
    CPDF_Document* m_document;
    IFileStream* m_output;
    std::string m_error;
};

}  // namespace XK
