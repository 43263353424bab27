// A PDF dictionary handle (see CPDF_Object.h). Keys are names without their
// "/". Getters follow references; GetObjectFor gives the entry as stored.
#pragma once

#include <vector>

#include "ofd/pdfext/CPDF_Object.h"

namespace XK {

class CPDF_Dictionary : public CPDF_Object {
public:
    CPDF_Dictionary() = default;

    size_t GetCount() const;
    std::vector<std::string> GetKeys() const;
    bool KeyExist(std::string_view key) const;
    CPDF_Object GetObjectFor(std::string_view key) const;
    CPDF_Object GetDirectObjectFor(std::string_view key) const;
    CPDF_Dictionary GetDictFor(std::string_view key) const;
    CPDF_Array GetArrayFor(std::string_view key) const;
    CPDF_Stream GetStreamFor(std::string_view key) const;
    std::string GetNameFor(std::string_view key) const;
    std::string GetStringFor(std::string_view key) const;
    int GetIntegerFor(std::string_view key) const;
    float GetNumberFor(std::string_view key) const;
    bool GetBooleanFor(std::string_view key) const;

    // Setters replace an entry; false when MuPDF refused (no dictionary, an
    // object of another document).
    bool SetFor(std::string_view key, const CPDF_Object& value);
    bool SetNameFor(std::string_view key, std::string_view name);
    bool SetIntegerFor(std::string_view key, int64_t value);
    bool SetNumberFor(std::string_view key, float value);
    bool SetBooleanFor(std::string_view key, bool value);
    bool SetStringFor(std::string_view key, std::string_view bytes);
    bool SetHexStringFor(std::string_view key, std::string_view bytes);
    // A reference to an indirect object (one with an object number); false
    // for a direct object.
    bool SetReferenceFor(std::string_view key, const CPDF_Object& indirect);
    // A new empty direct dictionary or array stored under the key.
    CPDF_Dictionary SetNewDictFor(std::string_view key);
    CPDF_Array SetNewArrayFor(std::string_view key);
    bool RemoveFor(std::string_view key);

private:
    friend struct CPDF_ObjectAccess;
};

}  // namespace XK
