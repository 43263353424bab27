// One OFD annotation: the Annot element of a page annotation file, with its
// attributes, remark, parameters, vertices, boundary and appearance.
//
// An annotation belongs to one page annotation list (CAnnots), which owns it
// and is marked modified when a setter really changes a value (the list, its
// index and the document through the registry). The attribute mask records
// which attributes were read or set; the writer consults it. Used on the
// document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/document/CKeptPageBlock.h"
#include "ofd/document/CParameters.h"
#include "ofd/document/CSerialObject.h"

namespace XK {

class CAnnots;

enum AnnotType : int {
    kAnnotLink = 0,
    kAnnotPath = 1,
    kAnnotHighlight = 2,
    kAnnotStamp = 3,
    kAnnotWatermark = 4,
    kAnnotNone = 5,
};

// Bits of the attribute mask.
enum AnnotAttribute : uint32_t {
    kAnnotAttrID = 0x1,
    kAnnotAttrType = 0x2,
    kAnnotAttrCreator = 0x4,
    kAnnotAttrLastModDate = 0x8,
    kAnnotAttrVisible = 0x10,
    kAnnotAttrSubtype = 0x20,
    kAnnotAttrVertices = 0x40,
    kAnnotAttrPrint = 0x80,
    kAnnotAttrNoZoom = 0x100,
    kAnnotAttrNoRotate = 0x200,
    kAnnotAttrReadOnly = 0x400,
    kAnnotAttrRemark = 0x800,
    kAnnotAttrParameters = 0x1000,
    kAnnotAttrAppearance = 0x2000,
    kAnnotAttrBoundary = 0x4000,
};

// The appearance type. It is the kept copy of the Appearance element until
// the page-block model replaces it (see CKeptPageBlock.h).
using CAnnotAppearance = CKeptPageBlock;

class CAnnot : public CSerialObject {
public:
    // A new annotation: type none, every field at its initial value, no
    // owner, element name "Annot".
    CAnnot();
    ~CAnnot() override;
    CAnnot(const CAnnot&) = delete;
    CAnnot& operator=(const CAnnot&) = delete;

    // ---- reading and writing ----
    // A new unattached "ofd:Annot" element (the name argument is not used).
    // With an ID map in the context the ID is a fresh object ID and the
    // appearance is renumbered. Null when no ID can be given.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Not supported on annotations: false.
    bool ReadNode(XmlNodePtr node) override;
    bool FromXmlString(const std::string& text) override;
    // Resets every field (appearance dropped, mask cleared), marks the page
    // list modified and reads the element; with keepID the ID held before
    // is put back. False for a null element and for one without a known
    // Type (the annotation stays reset).
    bool ParseNode(XmlNodePtr element, bool keepID);
    // ParseNode on the root of the text; false for an empty text or one that
    // does not parse.
    bool FromXmlText(const std::string& text, bool keepID);
    // Reads the element into a fresh annotation without marking anything
    // (the page-list reader). False as ParseNode.
    bool ReadElement(XmlNodePtr element);

    // ---- owner ----
    CAnnots* GetOwner() const { return m_owner; }
    // The list that holds the annotation; the appearance reports to it.
    void SetOwner(CAnnots* owner);

    // ---- accessors ----
    uint32_t GetID() const { return m_id; }
    // Stores the ID (mask bit 0x1) without marking the list: IDs are given
    // when the annotation is made or copied.
    void SetID(uint32_t id) {
        m_id = id;
        m_mask |= kAnnotAttrID;
    }
    int GetType() const { return m_type; }
    // Stores the type (bit 0x2); marks the list when it differs.
    void SetType(int type);
    bool IsVisible() const { return m_visible; }
    bool IsPrint() const { return m_print; }
    bool IsNoZoom() const { return m_noZoom; }
    bool IsNoRotate() const { return m_noRotate; }
    bool IsReadOnly() const { return m_readOnly; }
    std::wstring GetSubtype() const { return m_subtype; }
    std::wstring GetCreator() const { return m_creator; }
    std::wstring GetLastModDate() const { return m_lastModDate; }
    std::wstring GetRemark() const { return m_remark; }
    std::wstring GetVertices() const { return m_vertices; }
    const CParameters& GetParameters() const { return m_parameters; }
    void GetBoundary(float& x, float& y, float& width, float& height) const;
    // The appearance, or null; the annotation keeps ownership.
    CAnnotAppearance* GetAppearance() const { return m_appearance.get(); }
    bool HasAttribute(uint32_t mask) const { return (m_mask & mask) != 0; }
    uint32_t GetAttributeMask() const { return m_mask; }

    // Each setter sets its mask bit on every call and marks the page list
    // modified only when the value differs from the stored one.
    void SetVisible(bool value);
    void SetPrint(bool value);
    void SetNoZoom(bool value);
    void SetNoRotate(bool value);
    void SetReadOnly(bool value);
    void SetCreator(const std::wstring& text);
    void SetLastModDate(const std::wstring& text);
    void SetSubtype(const std::wstring& text);
    void SetVertices(const std::wstring& text);
    void SetRemark(const std::wstring& text);
    void SetBoundary(float x, float y, float width, float height);
    void SetParameters(const CParameters& parameters);
    // A new empty appearance reporting to the page list; null (nothing
    // changed) when one exists.
    CAnnotAppearance* CreateAppearance();

    // The highest ID of the annotation and its appearance.
    uint32_t FindMaxUsedID() const;

private:
    void Reset();
    void MarkListModified();
    void SetFlag(bool& field, bool value, uint32_t bit);
    void SetText(std::wstring& field, const std::wstring& value, uint32_t bit);

    CAnnots* m_owner = nullptr;
    uint32_t m_id = 0;
    int m_type = kAnnotNone;
    std::wstring m_subtype;
    std::wstring m_creator;
    std::wstring m_lastModDate;
    std::wstring m_remark;
    bool m_visible = true;
    bool m_print = true;
    bool m_noZoom = false;
    bool m_noRotate = false;
    bool m_readOnly = true;
    CParameters m_parameters;
    std::wstring m_vertices;
    float m_boundary[4] = {0, 0, 0, 0};
    std::unique_ptr<CAnnotAppearance> m_appearance;
    uint32_t m_mask = 0;
    // Read from a file: its Creator and LastModDate are written only as
    // read (a file without them keeps none); a new annotation writes both.
    bool m_read = false;
};

}  // namespace XK
