// A PDF array handle (see CPDF_Object.h). Getters follow references;
// GetObjectAt gives the element as stored.
#pragma once

#include "ofd/pdfext/CPDF_Object.h"

namespace XK {

class CPDF_Array : public CPDF_Object {
public:
    CPDF_Array() = default;

    size_t GetCount() const;
    CPDF_Object GetObjectAt(size_t index) const;
    CPDF_Object GetDirectObjectAt(size_t index) const;
    float GetNumberAt(size_t index) const;
    int GetIntegerAt(size_t index) const;
    std::string GetNameAt(size_t index) const;

    // Appenders; false when MuPDF refused.
    bool Append(const CPDF_Object& value);
    bool AppendName(std::string_view name);
    bool AppendInteger(int64_t value);
    bool AppendNumber(float value);
    bool AppendString(std::string_view bytes);
    // A reference to an indirect object; false for a direct object.
    bool AppendReference(const CPDF_Object& indirect);

private:
    friend struct CPDF_ObjectAccess;
};

}  // namespace XK
