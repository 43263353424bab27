#include "ofd/package/CSign.h"

namespace XK {

void CSign::AddReference(const CStreamRef& stream, const std::wstring& path) {
    m_references.push_back(Reference{path, stream});
}

void CSign::AddParameter(const std::wstring& name, const std::wstring& value) {
    m_parameters.push_back(Parameter{name, value});
}

const std::wstring* CSign::FindParameter(const std::wstring& name) const {
    for (const Parameter& parameter : m_parameters) {
        if (parameter.name == name) return &parameter.value;
    }
    return nullptr;
}

}  // namespace XK
