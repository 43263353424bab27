/*
 * Turns one extension record into objects and back, and finds the package files it names.
 * ParseNode fills the fields from an element and WriteNode builds a new element from them, so
 * whatever ParseNode doesn't store is absent from a rebuilt part. File paths need the owning
 * CExtensions, since they are resolved against the folder of its part; RemoveFiles takes its paths
 * from ListFiles and passes them to the document registry.
 */
#include "ofd/document/CExtension.h"

#include <charconv>
#include <utility>

#include "ofd/document/CExtensions.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

XmlNodePtr NewElement(const char* local) { return XmlNewPrefixedElement(kOfdPrefix, local); }

// Takes over the child in every case: it is freed if the parent refuses it, and a null child is
// skipped, so callers can pass a WriteNode result straight in.
void Append(XmlNodePtr parent, XmlNodePtr child) {
    if (child && !XmlAppendChild(parent, child)) XmlFreeNode(child);
}

// A RefId, read as every ID is (ReadDecimalId); 0 is "none".
uint32_t ParseRefId(XmlNodePtr element) {
    std::wstring value;
    return XmlGetAttribute(element, "RefId", value) ? ReadDecimalId(value) : 0;
}

std::wstring DecimalText(uint32_t value) {
    // The largest uint32_t, 4294967295, has 10 digits, so 16 characters always suffice and the
    // conversion error can be ignored. to_chars adds no terminator, hence the string is built from
    // the two ends.
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::wstring(buffer, end);
}

}  // namespace

// ---- CExtendProperty ----------------------------------------------------------

XmlNodePtr CExtendProperty::WriteNode(CSaveContext*, const std::string&) {
    XmlNodePtr element = NewElement("Property");
    if (!element) return nullptr;
    XmlSetAttribute(element, "Name", m_name);
    if (!m_type.empty()) XmlSetAttribute(element, "Type", m_type);
    if (!m_value.empty()) XmlSetText(element, m_value);
    return element;
}

// ---- CExtensionData -------------------------------------------------------------

CExtensionData::CExtensionData(XmlNodePtr element) : m_element(XmlCopyNode(element)) {}

CExtensionData::~CExtensionData() {
    if (m_element) XmlFreeNode(m_element);
}

XmlNodePtr CExtensionData::WriteNode(CSaveContext*, const std::string&) {
    // The kept element stays with this object, so the part can be written more than once; the
    // caller owns the copy.
    return m_element ? XmlCopyNode(m_element) : nullptr;
}

// ---- CExtension -------------------------------------------------------------------

CExtension::~CExtension() = default;

// Appends to the lists without clearing them, so it is meant to run once on a fresh record.
void CExtension::ParseNode(XmlNodePtr element) {
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "AppName") m_appName = value;
        else if (name == "Company") m_company = value;
        else if (name == "AppVersion") m_appVersion = value;
        else if (name == "Date") m_date = value;
    }
    m_refId = ParseRefId(element);

    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string local = XmlGetNodeName(child);
        if (local == "Property") {
            std::wstring propertyName;
            std::wstring type;
            XmlGetAttribute(child, "Name", propertyName);
            XmlGetAttribute(child, "Type", type);
            m_properties.emplace_back(std::move(propertyName), std::move(type), XmlGetText(child));
        } else if (local == "Data") {
            auto data = std::make_unique<CExtensionData>(child);
            // A block whose copy failed is dropped here, so the blocks in m_data all hold an
            // element.
            if (data->IsValid()) m_data.push_back(std::move(data));
        } else if (local == "ExtendData") {
            m_extendData.push_back(XmlGetText(child));
        }
    }
}

XmlNodePtr CExtension::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr element = NewElement("Extension");
    if (!element) return nullptr;
    XmlSetAttribute(element, "AppName", m_appName);
    if (!m_company.empty()) XmlSetAttribute(element, "Company", m_company);
    if (!m_appVersion.empty()) XmlSetAttribute(element, "AppVersion", m_appVersion);
    if (!m_date.empty()) XmlSetAttribute(element, "Date", m_date);
    // A RefId of 0 is written as an empty attribute, while 25 becomes "25".
    XmlSetAttribute(element, "RefId", m_refId ? DecimalText(m_refId) : std::wstring());
    // Children are written grouped by kind, each group in its stored order; how the kinds were
    // interleaved in the source element is not kept.
    for (CExtendProperty& property : m_properties)
        Append(element, property.WriteNode(context, std::string()));
    for (const auto& data : m_data) Append(element, data->WriteNode(context, std::string()));
    for (const std::wstring& path : m_extendData) {
        XmlNodePtr child = NewElement("ExtendData");
        if (!child) continue;
        // An empty entry still gets its element, though ListFiles finds no file for it.
        if (!path.empty()) XmlSetText(child, path);
        Append(element, child);
    }
    return element;
}

void CExtension::ListFiles(std::vector<std::wstring>& paths) const {
    if (!m_owner) return;
    const std::wstring part = m_owner->ResolvePath();
    if (part.empty()) return;
    // Entries are relative to the part's folder, not the document's: with the part at
    // Doc_0/Extends/Extensions.xml, "a.dat" means Doc_0/Extends/a.dat.
    const std::wstring folder = ParentPath(part);
    for (const std::wstring& text : m_extendData) {
        if (text.empty()) continue;
        std::wstring relative = text;
        NormalizeSlashes(relative);
        std::wstring path = JoinPackagePath(folder, relative);
        if (!path.empty()) paths.push_back(std::move(path));
    }
}

bool CExtension::RemoveFiles() {
    if (!m_owner) return false;
    std::vector<std::wstring> files;
    // The paths must be collected before m_extendData is cleared below, as they are worked out
    // from it.
    ListFiles(files);
    CDocumentRegistry* registry = GetDocumentRegistry();
    const std::string& key = m_owner->GetDocumentKey();
    for (const std::wstring& file : files) registry->MarkPartDeleted(key, file);
    m_extendData.clear();
    m_owner->SetModified(true);
    registry->SetModified(key, true, 1);
    return true;
}

}  // namespace XK
