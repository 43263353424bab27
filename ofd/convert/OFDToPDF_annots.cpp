// Annotations and the stamps of the document's signatures.
#include "ofd/convert/CConvert_OFDToPDF.h"

namespace XK {

void CConvert_OFDToPDF::DrawAnnotations(CAnnots*) {}

void CConvert_OFDToPDF::DrawSignatureStamp(CStamp*) {}

}  // namespace XK
