#include "ofd/convert/ConverterTable.h"

#include <array>

#include "ofd/convert/CConvert_CEBToOFD.h"
#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/CConvert_OFDToTrace.h"
#include "ofd/convert/CConvert_PDFToTrace.h"
#include "ofd/convert/CConvert_PDFToOFD.h"
#include "ofd/convert/CPDFMaker.h"
#include "ofd/convert/PdfToOfdImages.h"

namespace XK {
namespace {

// One entry per type code. Converters fill their slot here as they come;
// type 3 stays empty for good.
std::array<ConverterSlot, kConvertTypeCount>& Slots() {
    static std::array<ConverterSlot, kConvertTypeCount> slots = {
        ConverterSlot{.makeForStreams = &MakePdfToOfdConverter},  // 0: PDF to OFD as objects
        ConverterSlot{.convertStreams = &ConvertPDFToOFDImages},  // 1: PDF to OFD as page images
        ConverterSlot{.makeForStreams = &MakeCebToOfdConverter},  // 2: CEB to OFD
        ConverterSlot{},  // 3: no conversion
        ConverterSlot{.makePdfMaker = &CPDFMaker::Create},  // 4: OFD to PDF through page objects
        ConverterSlot{.makeForStreams = &CConvert_OFDToTrace::ForStreams},  // 5: OFD trace conversion
        ConverterSlot{.makeForStreams = &CConvert_PDFToTrace::ForStreams},  // 6: PDF trace conversion
        ConverterSlot{CConvert_OFDToPDF::ForStreams, CConvert_OFDToPDF::ForDocument},  // 7: OFD to PDF through content streams
    };
    return slots;
}

bool IsConvertibleType(int32_t type) {
    return type >= 0 && type < kConvertTypeCount && type != kConvertNone;
}

}  // namespace

ConverterSlot FindConverterSlot(int32_t type) {
    if (!IsConvertibleType(type)) return {};
    return Slots()[static_cast<size_t>(type)];
}

bool HasConverter(int32_t type) { return !FindConverterSlot(type).IsEmpty(); }

ConverterSlot SetConverterSlotForTesting(int32_t type, const ConverterSlot& slot) {
    if (!IsConvertibleType(type)) return {};
    ConverterSlot previous = Slots()[static_cast<size_t>(type)];
    Slots()[static_cast<size_t>(type)] = slot;
    return previous;
}

}  // namespace XK
