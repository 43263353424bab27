// Ordered Name/Value parameter lists: the "Parameters" element of
// annotations and of signature records.
//
// Plain values, copied and compared whole; no thread rules of their own.
#pragma once

#include <string>
#include <vector>

#include "ofd/package/XmlLayer.h"

namespace XK {

// One named parameter: the "Name" attribute and the element text.
class CParameter {
public:
    CParameter() = default;
    CParameter(std::wstring name, std::wstring value)
        : m_name(std::move(name)), m_value(std::move(value)) {}

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    const std::wstring& GetValue() const { return m_value; }
    void SetValue(const std::wstring& value) { m_value = value; }

    bool operator==(const CParameter&) const = default;

private:
    std::wstring m_name;
    std::wstring m_value;
};

class CParameters {
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Copies parameter i into out; false (out untouched) when i is out of
    // range.
    bool GetAt(int i, CParameter& out) const;
    // Equal when the same pairs stand in the same order.
    bool IsEqual(const CParameters& other) const { return m_items == other.m_items; }
    bool operator==(const CParameters& other) const { return IsEqual(other); }

    // Appends one parameter per child named exactly "Parameter" (Name from
    // its attribute, empty when absent; Value from its text), in document
    // order; other children are skipped. False for a null element.
    bool ReadParameters(XmlNodePtr element);
    // The "ofd:Parameters" element with one "ofd:Parameter" per item; null
    // for an empty list.
    XmlNodePtr WriteNode() const;

    // Inserts a copy before position n, or appends it when n is negative or
    // not below the count; returns the position it took.
    int Insert(const CParameter& parameter, int n);

private:
    std::vector<CParameter> m_items;
};

// The free form of CParameters::Insert.
inline int InsertParameter(CParameters& list, const CParameter& parameter, int n) {
    return list.Insert(parameter, n);
}

}  // namespace XK
