// The base of the converters that the conversion entry runs: constructed
// over the input and output streams and the caller's options, then Open,
// Convert and Finish, each only when the one before succeeded, and deleted
// in every case (ConvertEntry.h). A converter converts one document once,
// on the caller's thread.
#pragma once

#include <utility>

#include "ofd/convert/ConvertOptions.h"
#include "ofd/package/IFileStream.h"

namespace XK {

class CConverter {
public:
    // Takes over one reference of each stream; input is empty for a
    // converter given an open document instead. The options are the
    // caller's, not copied: they outlive the converter.
    CConverter(CStreamRef input, CStreamRef output, const ConvertOptions& options)
        : InputStream(std::move(input)), OutputStream(std::move(output)), Options(options) {}
    virtual ~CConverter() = default;
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // Reads the input and prepares the output document.
    virtual bool Open() = 0;
    // Converts the pages of the range (through ForEachPageInRange).
    virtual bool Convert() = 0;
    // Writes the output document to OutputStream; false when any write
    // failed, so that no partial output counts as converted.
    virtual bool Finish() = 0;
    // A description of the last failure, or null. Only some converters keep
    // one; the entry never asks.
    virtual const char* GetErrorText() { return nullptr; }

protected:
    CStreamRef InputStream;
    CStreamRef OutputStream;
    const ConvertOptions& Options;
};

}  // namespace XK
