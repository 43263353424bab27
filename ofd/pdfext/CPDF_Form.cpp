/*
 * Builds an empty form XObject by filling a direct dictionary and passing it to NewStream, which
 * makes it the dictionary of a new indirect stream.
 */
#include "ofd/pdfext/CPDF_Form.h"

#include "ofd/pdfext/CPDF_Document.h"

namespace XK {

std::shared_ptr<CPDF_Form> CPDF_Form::Create(CPDF_Document* document, const CFX_FloatRect& bbox) {
    if (!document) return nullptr;
    CPDF_Dictionary dict = document->NewDictionary();
    if (!dict || !dict.SetNameFor("Type", "XObject") || !dict.SetNameFor("Subtype", "Form")) return nullptr;
    CPDF_Array box = dict.SetNewArrayFor("BBox");
    if (!box.AppendNumber(bbox.left) || !box.AppendNumber(bbox.bottom) || !box.AppendNumber(bbox.right) ||
        !box.AppendNumber(bbox.top))
        return nullptr;
    // The stream starts without data; SetContentBytes supplies it later.
    CPDF_Stream stream = document->NewStream({}, dict);
    if (!stream) return nullptr;
    return std::make_shared<CPDF_Form>(document, std::move(stream));
}

}  // namespace XK
