// One extension record of a document's extensions part: the application that
// wrote it, its named properties, opaque XML data blocks and the extra files
// of the package it refers to.
//
// CExtendProperty (a copyable name/type/value triple) and CExtensionData
// (an owned deep copy of a "Data" element) are the record's parts and live
// with it here. Used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CSerialObject.h"

namespace XK {

class CExtensions;

class CExtendProperty : public CSerialObject {
public:
    CExtendProperty() = default;
    CExtendProperty(std::wstring name, std::wstring type, std::wstring value)
        : m_name(std::move(name)), m_type(std::move(type)), m_value(std::move(value)) {}
    ~CExtendProperty() override = default;
    CExtendProperty(const CExtendProperty&) = default;
    CExtendProperty& operator=(const CExtendProperty&) = default;

    // "Property": Name always (also when empty), Type when not empty, the
    // value as text.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetType() const { return m_type; }
    const std::wstring& GetValue() const { return m_value; }

private:
    std::wstring m_name;
    std::wstring m_type;
    std::wstring m_value;
};

class CExtensionData : public CSerialObject {
public:
    // Takes a deep copy of the element (children and attributes included).
    explicit CExtensionData(XmlNodePtr element);
    ~CExtensionData() override;
    CExtensionData(const CExtensionData&) = delete;
    CExtensionData& operator=(const CExtensionData&) = delete;

    bool IsValid() const { return m_element != nullptr; }
    // A new deep copy of the kept element; null when none was kept.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

private:
    XmlNodePtr m_element = nullptr;
};

class CExtension : public CSerialObject {
public:
    CExtension() = default;
    ~CExtension() override;
    CExtension(const CExtension&) = delete;
    CExtension& operator=(const CExtension&) = delete;

    // Reads an "Extension" element; attributes and children of other names
    // are left out.
    void ParseNode(XmlNodePtr element);
    // The "Extension" element: AppName and RefId always (RefId empty when
    // 0), Company, AppVersion and Date when set; then the properties, the
    // data blocks and the extend-data paths.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

    void SetOwner(CExtensions* owner) { m_owner = owner; }
    CExtensions* GetOwner() const { return m_owner; }

    const std::wstring& GetAppName() const { return m_appName; }
    const std::wstring& GetCompany() const { return m_company; }
    const std::wstring& GetAppVersion() const { return m_appVersion; }
    const std::wstring& GetDate() const { return m_date; }
    uint32_t GetRefId() const { return m_refId; }

    using PropertyList = std::vector<CExtendProperty>;
    PropertyList::const_iterator PropertiesBegin() const { return m_properties.begin(); }
    PropertyList::const_iterator PropertiesEnd() const { return m_properties.end(); }
    const PropertyList& GetProperties() const { return m_properties; }
    int GetDataCount() const { return static_cast<int>(m_data.size()); }
    const std::vector<std::wstring>& GetExtendData() const { return m_extendData; }

    // Appends the package path of every extend-data file (relative to the
    // folder of the extensions part); nothing without an owner.
    void ListFiles(std::vector<std::wstring>& paths) const;
    // Marks every extend-data file deleted on save and forgets them; marks
    // the owner and the document modified. False without an owner.
    bool RemoveFiles();

private:
    CExtensions* m_owner = nullptr;
    std::wstring m_appName;
    std::wstring m_company;
    std::wstring m_appVersion;
    std::wstring m_date;
    uint32_t m_refId = 0;
    PropertyList m_properties;
    std::vector<std::unique_ptr<CExtensionData>> m_data;
    std::vector<std::wstring> m_extendData;
};

}  // namespace XK
