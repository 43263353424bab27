// What a reader of an OFD document may do: edit, annotate, export, sign,
// add watermarks, capture the screen, print (how many copies), and within
// which period.
//
// The document holds one CPermissions by value and reads its "Permissions"
// element into it on first request; each file of the split form
// ("PermissionsLoc", CPermissionsDir) holds one more. A CPermissions is a
// plain value: copying copies every member, the element name included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/document/CSerialObject.h"

namespace XK {

class CPermissions : public CSerialObject {
public:
    // Everything allowed, unlimited copies, no period.
    CPermissions() = default;

    bool GetEdit() const { return m_edit; }
    void SetEdit(bool value) { m_edit = value; }
    bool GetAnnot() const { return m_annot; }
    void SetAnnot(bool value) { m_annot = value; }
    bool GetExport() const { return m_export; }
    void SetExport(bool value) { m_export = value; }
    bool GetSignature() const { return m_signature; }
    void SetSignature(bool value) { m_signature = value; }
    bool GetWatermark() const { return m_watermark; }
    void SetWatermark(bool value) { m_watermark = value; }
    bool GetPrintScreen() const { return m_printScreen; }
    void SetPrintScreen(bool value) { m_printScreen = value; }
    bool GetPrintable() const { return m_printable; }
    void SetPrintable(bool value) { m_printable = value; }
    // -1 for no limit.
    int32_t GetCopies() const { return m_copies; }
    void SetCopies(int32_t value) { m_copies = value; }
    // Taken and written as they stand; no date format is imposed.
    const std::wstring& GetStartDate() const { return m_startDate; }
    void SetStartDate(const std::wstring& value) { m_startDate = value; }
    const std::wstring& GetEndDate() const { return m_endDate; }
    void SetEndDate(const std::wstring& value) { m_endDate = value; }

    // Every permission, Copies and both dates equal (dates compared
    // exactly); the element name does not count.
    bool operator==(const CPermissions& other) const;
    bool operator!=(const CPermissions& other) const { return !(*this == other); }

    // "ofd:Permissions" with the children whose values differ from the
    // defaults; all defaults give an empty element. Neither the context nor
    // the name is used, so a null context still gives the element.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

    // Reads the children of a "Permissions" element into this object on top
    // of what it holds (the loaders start from the defaults). Unknown
    // children are skipped; false only for a null element.
    bool ParseNode(XmlNodePtr node);

private:
    bool m_edit = true;
    bool m_annot = true;
    bool m_export = true;
    bool m_signature = true;
    bool m_watermark = true;
    bool m_printScreen = true;
    bool m_printable = true;
    int32_t m_copies = -1;
    std::wstring m_startDate;
    std::wstring m_endDate;
};

template <class Traits>
class CSplitPartDir;

// The split form: numbered "permissions_N.xml" files in a folder. Include
// ofd/document/CSplitPartDir.h to use it.
struct PermissionsSplitTraits {
    using Element = CPermissions;
    static constexpr const char* kFilePrefix = "permissions_";
    static constexpr const char* kRootName = "Permissions";
    static constexpr const char* kWriteName = "";
    static std::unique_ptr<CPermissions> Load(const std::string& documentKey, XmlNodePtr root);
    // Edits reach a stored file only through the entry's changed flag.
    static bool IsChanged(const CPermissions&) { return false; }
};
using CPermissionsDir = CSplitPartDir<PermissionsSplitTraits>;

}  // namespace XK
