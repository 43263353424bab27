// A PDF stream handle (see CPDF_Object.h): always an indirect object of its
// document (CPDF_Document::NewStream makes one), with its dictionary and
// data. MuPDF computes "Length" when it writes the file.
#pragma once

#include "ofd/pdfext/CPDF_Dictionary.h"

namespace XK {

class CPDF_Stream : public CPDF_Object {
public:
    CPDF_Stream() = default;

    CPDF_Dictionary GetDict() const;
    // Replaces the data. Plain data (encoded false) drops "Filter" and
    // "DecodeParms" and is written as given; encoded data is kept as the
    // filters the dictionary names must read it. False on failure.
    bool SetData(std::string_view bytes, bool encoded = false);
    // The data after the stream's filters; false when it cannot be decoded.
    bool GetData(std::string& out) const;
    // The data as stored, filters not applied.
    bool GetRawData(std::string& out) const;

private:
    friend struct CPDF_ObjectAccess;
};

}  // namespace XK
