#include "ofd/pdfext/CPDF_Page.h"

#include "ofd/pdfext/CPDF_Document.h"

namespace XK {

bool CPDF_Page::SetContentBytes(std::string_view bytes) {
    if (!m_dict || !GetDocument()) return false;
    if (CPDF_Stream contents = m_dict.GetStreamFor("Contents")) return contents.SetData(bytes);
    CPDF_Stream contents = GetDocument()->NewStream(bytes);
    return contents && m_dict.SetReferenceFor("Contents", contents);
}

}  // namespace XK
