// A signature being built during a save.
//
// While a package is signed, the save context hands every part it writes to
// the signature as a reference: the part's stream (shared, so the digest can
// be computed later) and its package path exactly as the writer gave it. The
// signature's parameters (Name/Value pairs, in order) tell the writers how to
// treat some parts, e.g. "Protect_Annot" = "None" leaves annotations out of
// the references. Finishing the save marks the signature stored.
//
// A signature is used by the thread that runs the save.
#pragma once

#include <string>
#include <vector>

#include "ofd/package/IFileStream.h"

namespace XK {

class CSign {
public:
    struct Reference {
        std::wstring path;  // as given by the writer, leading '/' included
        CStreamRef stream;
    };
    struct Parameter {
        std::wstring name;
        std::wstring value;
    };

    CSign() = default;
    CSign(const CSign&) = delete;
    CSign& operator=(const CSign&) = delete;

    // Records a part; the signature keeps a reference of its own to the stream.
    void AddReference(const CStreamRef& stream, const std::wstring& path);
    const std::vector<Reference>& GetReferences() const { return m_references; }

    void AddParameter(const std::wstring& name, const std::wstring& value);
    const std::vector<Parameter>& GetParameters() const { return m_parameters; }
    // The value of the first parameter with exactly that name; null when none.
    const std::wstring* FindParameter(const std::wstring& name) const;

    void SetStored(bool stored) { m_stored = stored; }
    bool IsStored() const { return m_stored; }

private:
    std::vector<Reference> m_references;
    std::vector<Parameter> m_parameters;
    bool m_stored = false;
};

}  // namespace XK
