// An image XObject of a document: its stream (made on first use), size and
// whether it is a stencil mask. Image objects that show the same picture
// share one CPDF_Image and so one stream. SetImageBitmap (CPDF_ImageWriter.h)
// fills it.
#pragma once

#include "ofd/pdfext/CPDF_Stream.h"

namespace XK {

class CPDF_Document;

class CPDF_Image {
public:
    explicit CPDF_Image(CPDF_Document* document) : m_document(document) {}

    CPDF_Document* GetDocument() const { return m_document; }
    // The stream, or an empty handle before the image is set.
    const CPDF_Stream& GetStream() const { return m_stream; }
    void SetStream(CPDF_Stream stream) { m_stream = std::move(stream); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsMask() const { return m_isMask; }
    void SetInfo(int width, int height, bool isMask) {
        m_width = width;
        m_height = height;
        m_isMask = isMask;
    }

private:
    CPDF_Document* m_document;
    CPDF_Stream m_stream;
    int m_width = 0;
    int m_height = 0;
    bool m_isMask = false;
};

}  // namespace XK
