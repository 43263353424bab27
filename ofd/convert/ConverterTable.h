// The converters by type code: one slot per conversion type, filled by the
// converter's own entry in ConverterTable.cpp. The dispatch
// (ConvertEntry.cpp) only reads the table, so a new converter is added by
// filling its slot, never by changing the dispatch. A slot without the form
// a call needs makes that call fail.
#pragma once

#include <cstdint>
#include <memory>

#include "ofd/convert/CConverter.h"
#include "ofd/convert/IPDFMaker.h"
#include "ofd/package/IFileStream.h"

namespace XK {

class CDocument;

struct ConverterSlot {
    // A converter over two streams (types 0, 2, 5, 6, 7); it takes over the
    // references it is given.
    std::unique_ptr<CConverter> (*makeForStreams)(CStreamRef input, CStreamRef output,
                                                  const ConvertOptions& options) = nullptr;
    // A converter already given an open document (type 7: in place of
    // Open), or null when it cannot take the document. The document
    // outlives it.
    std::unique_ptr<CConverter> (*makeForDocument)(CDocument* document, CStreamRef output,
                                                   const ConvertOptions& options) = nullptr;
    // A conversion that is one function and reads no option (type 1).
    bool (*convertStreams)(IFileStream* input, IFileStream* output) = nullptr;
    // The page-object PDF writer over an open document (type 4).
    std::unique_ptr<IPDFMaker> (*makePdfMaker)(CDocument* document,
                                               const ConvertOptions& options) = nullptr;

    bool IsEmpty() const {
        return !makeForStreams && !makeForDocument && !convertStreams && !makePdfMaker;
    }
};

// The number of type codes (0 to 7).
inline constexpr int32_t kConvertTypeCount = 8;

// The slot of a type; an empty slot for a type outside 0 .. 7 and for 3.
ConverterSlot FindConverterSlot(int32_t type);

// Whether a type has a converter at all.
bool HasConverter(int32_t type);

// Tests file a converter of their own in a slot (type 0 .. 7, except 3,
// which never converts); returns the slot it replaced. Not thread-safe: call
// it while no conversion runs.
ConverterSlot SetConverterSlotForTesting(int32_t type, const ConverterSlot& slot);

}  // namespace XK
