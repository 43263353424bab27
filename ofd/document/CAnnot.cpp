/*
 * Moves one annotation between its "Annot" element and typed fields, and tells the owning list
 * about edits. Three things steer the result: the attribute mask, which records what was read or
 * set; the m_read flag, which separates annotations read from XML from new ones; and the initial
 * values in Reset, which the writer leaves out because a reader would assume them anyway.
 * ParseNode resets before it reads, whereas ReadElement expects a fresh object. The setters share
 * one pattern: set the mask bit, mark the list if the value differs, then store.
 */
#include "ofd/document/CAnnot.h"

#include <algorithm>

#include "ofd/document/CAnnots.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

// The position is the type number, so the order must match AnnotType: "Stamp" at position 3 is
// kAnnotStamp. Both helpers below rely on this and on the count of five.
const wchar_t* const kTypeNames[] = {L"Link", L"Path", L"Highlight", L"Stamp", L"Watermark"};

int TypeOf(const std::wstring& text) {
    for (int i = 0; i < 5; ++i)
        if (text == kTypeNames[i]) return i;
    return kAnnotNone;
}

std::wstring TypeText(int type) {
    // kAnnotNone is 5, just past the table, and gives an empty text.
    return type >= 0 && type < 5 ? std::wstring(kTypeNames[type]) : std::wstring();
}

// Only the exact text "true" is true.
bool FlagOf(const std::wstring& text) { return text == L"true"; }

// Accepts 0 to 4294967294. The signed 64-bit parameter lets negative values and the highest 32-bit
// value be told apart and refused.
bool ValidID(int64_t id) { return id >= 0 && id <= static_cast<int64_t>(UINT32_MAX) - 1; }

}  // namespace

CAnnot::CAnnot() { SetElementName("Annot"); }

CAnnot::~CAnnot() = default;

void CAnnot::SetOwner(CAnnots* owner) {
    m_owner = owner;
    // The appearance keeps its own owner setting, so it has to follow whenever the annotation
    // changes lists.
    if (m_appearance) m_appearance->SetOwner(static_cast<IContentOwner*>(owner), kOwnerAnnotationList);
}

void CAnnot::MarkListModified() {
    if (m_owner) m_owner->SetModified(true);
}

// Restores the initial values declared in the header. The owner and the element name are left
// alone, so the annotation stays in its list. The values here and in the header must be kept
// equal, or a reparsed annotation would differ from a new one.
void CAnnot::Reset() {
    m_id = 0;
    m_type = kAnnotNone;
    m_subtype.clear();
    m_creator.clear();
    m_lastModDate.clear();
    m_remark.clear();
    m_visible = true;
    m_print = true;
    m_noZoom = false;
    m_noRotate = false;
    m_readOnly = true;
    m_parameters = CParameters();
    m_vertices.clear();
    std::fill(std::begin(m_boundary), std::end(m_boundary), 0.0f);
    m_appearance.reset();
    m_mask = 0;
    m_read = false;
}

// ---- reading ------------------------------------------------------------------

bool CAnnot::ReadElement(XmlNodePtr element) {
    if (!element) return false;
    SetElementName(XmlGetNodeName(element));
    // Set even if reading fails further down. From here on WriteNode leaves out Creator and
    // LastModDate unless their mask bits are set.
    m_read = true;
    std::string name;
    std::wstring value;
    // Attributes may come in any order and unknown ones are passed over. Each known one sets its
    // bit even when its value is a default or unusable, so the bit means present, not valid.
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "ID") {
            m_id = ParseU32Text(value);
            m_mask |= kAnnotAttrID;
        } else if (name == "Type") {
            const int type = TypeOf(value);
            // An unknown name leaves the type as it was, which on a fresh annotation is kAnnotNone
            // and makes the check after the loop fail.
            if (type != kAnnotNone) m_type = type;
            m_mask |= kAnnotAttrType;
        } else if (name == "Creator") {
            m_creator = value;
            m_mask |= kAnnotAttrCreator;
        } else if (name == "LastModDate") {
            m_lastModDate = value;
            m_mask |= kAnnotAttrLastModDate;
        } else if (name == "Subtype") {
            m_subtype = value;
            m_mask |= kAnnotAttrSubtype;
        } else if (name == "Vertices") {
            m_vertices = value;
            m_mask |= kAnnotAttrVertices;
        } else if (name == "Visible") {
            // With exact matching, Visible="1" reads as false and hides the annotation.
            m_visible = FlagOf(value);
            m_mask |= kAnnotAttrVisible;
        } else if (name == "Print") {
            m_print = FlagOf(value);
            m_mask |= kAnnotAttrPrint;
        } else if (name == "NoZoom") {
            m_noZoom = FlagOf(value);
            m_mask |= kAnnotAttrNoZoom;
        } else if (name == "NoRotate") {
            m_noRotate = FlagOf(value);
            m_mask |= kAnnotAttrNoRotate;
        } else if (name == "ReadOnly") {
            m_readOnly = FlagOf(value);
            m_mask |= kAnnotAttrReadOnly;
        }
    }
    // An annotation without a known type cannot be shown or written sensibly.
    if (m_type == kAnnotNone) return false;

    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string local = XmlGetNodeName(child);
        if (local == "Remark") {
            m_remark = XmlGetText(child);
            m_mask |= kAnnotAttrRemark;
        } else if (local == "Parameters") {
            m_parameters.ReadParameters(child);
            m_mask |= kAnnotAttrParameters;
        } else if (local == "Appearance" && !m_appearance) {
            std::wstring boundary;
            if (XmlGetAttribute(child, "Boundary", boundary)) {
                OfdBox box;
                if (ParseBox(boundary, box)) {
                    m_boundary[0] = box.x;
                    m_boundary[1] = box.y;
                    m_boundary[2] = box.width;
                    m_boundary[3] = box.height;
                }
                // Set even when the box does not parse. The writer asks for a positive width and
                // height as well, so a box left at zero is not written.
                m_mask |= kAnnotAttrBoundary;
            }
            std::unique_ptr<CAnnotAppearance> block(CAnnotAppearance::Create());
            // The owner is given before parsing, so the block has it from the start. The block is
            // kept only if it reads, otherwise it is deleted with the local pointer.
            block->SetOwner(static_cast<IContentOwner*>(m_owner), kOwnerAnnotationList);
            if (block->ParseNode(child)) {
                m_appearance = std::move(block);
                m_mask |= kAnnotAttrAppearance;
            }
        }
    }
    return true;
}

bool CAnnot::ParseNode(XmlNodePtr element, bool keepID) {
    if (!element) return false;
    // Saved first, because Reset sets the ID to 0 and ReadElement may then store the one from the
    // XML.
    const uint32_t kept = m_id;
    Reset();
    // The old content is gone whether or not the read succeeds, so the list is marked in both
    // cases.
    MarkListModified();
    const bool ok = ReadElement(element);
    if (keepID) m_id = kept;
    return ok;
}

bool CAnnot::FromXmlText(const std::string& text, bool keepID) {
    if (text.empty()) return false;
    XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
    XmlNodePtr root = XmlGetRootElement(document.get());
    // Text without a root element is refused before ParseNode runs, so the annotation keeps its
    // content and the list is not marked.
    if (!root) return false;
    return ParseNode(root, keepID);
}

// This and FromXmlString refuse without touching any field. ParseNode and FromXmlText do the work
// instead, since they need to know whether to keep the ID.
bool CAnnot::ReadNode(XmlNodePtr) { return false; }

bool CAnnot::FromXmlString(const std::string&) { return false; }

// ---- writing ------------------------------------------------------------------

XmlNodePtr CAnnot::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr annot = XmlNewPrefixedElement(kOfdPrefix, "Annot");
    if (!annot) return nullptr;
    int64_t id = m_id;
    // A copy takes a new ID from the context for the written element only; m_id keeps its value.
    // The 64-bit variable lets the check below see results outside the 32-bit range.
    if (context && context->HasIDMap()) id = context->NewObjectID();
    if (!ValidID(id)) {
        XmlFreeNode(annot);
        return nullptr;
    }
    XmlSetAttribute(annot, "ID", std::to_wstring(id));
    XmlSetAttribute(annot, "Type", TypeText(m_type));
    // A new annotation writes both attributes even when empty. One that was read writes them if
    // the element had them or a setter has run since.
    if (!m_read || (m_mask & kAnnotAttrCreator)) XmlSetAttribute(annot, "Creator", m_creator);
    if (!m_read || (m_mask & kAnnotAttrLastModDate)) XmlSetAttribute(annot, "LastModDate", m_lastModDate);
    // Flags are written only when they differ from their initial value. Visible starts as true, so
    // just "false" is ever written, while NoZoom starts as false and just "true" is. Leaving out
    // the default gives the same state on the next read.
    if ((m_mask & kAnnotAttrVisible) && !m_visible) XmlSetAttribute(annot, "Visible", L"false");
    if ((m_mask & kAnnotAttrSubtype) && !m_subtype.empty())
        XmlSetAttribute(annot, "Subtype", m_subtype);
    if ((m_mask & kAnnotAttrVertices) && !m_vertices.empty())
        XmlSetAttribute(annot, "Vertices", m_vertices);
    if ((m_mask & kAnnotAttrPrint) && !m_print) XmlSetAttribute(annot, "Print", L"false");
    if ((m_mask & kAnnotAttrNoZoom) && m_noZoom) XmlSetAttribute(annot, "NoZoom", L"true");
    if ((m_mask & kAnnotAttrNoRotate) && m_noRotate) XmlSetAttribute(annot, "NoRotate", L"true");
    if ((m_mask & kAnnotAttrReadOnly) && !m_readOnly) XmlSetAttribute(annot, "ReadOnly", L"false");

    // Takes over a child or frees it when it cannot be attached. Null is accepted, so a part that
    // produced no element is skipped.
    auto append = [annot](XmlNodePtr child) {
        if (child && !XmlAppendChild(annot, child)) XmlFreeNode(child);
    };
    if ((m_mask & kAnnotAttrRemark) && !m_remark.empty()) {
        XmlNodePtr remark = XmlNewPrefixedElement(kOfdPrefix, "Remark");
        if (remark) XmlSetText(remark, m_remark);
        append(remark);
    }
    append(m_parameters.WriteNode());
    if (m_appearance) {
        XmlNodePtr appearance = m_appearance->WriteNode(context, "Appearance");
        if (!appearance) {
            // Only a copy whose IDs cannot be given fails here.
            XmlFreeNode(annot);
            return nullptr;
        }
        // The boundary belongs to the annotation but is written on the Appearance element,
        // matching where ReadElement finds it. Without an appearance it is therefore not written.
        if ((m_mask & kAnnotAttrBoundary) && m_boundary[2] > 0 && m_boundary[3] > 0)
            XmlSetAttribute(appearance, "Boundary",
                            BoxToWString(m_boundary[0], m_boundary[1], m_boundary[2],
                                         m_boundary[3], 6));
        append(appearance);
    }
    return annot;
}

// ---- accessors ----------------------------------------------------------------

void CAnnot::GetBoundary(float& x, float& y, float& width, float& height) const {
    x = m_boundary[0];
    y = m_boundary[1];
    width = m_boundary[2];
    height = m_boundary[3];
}

// Shared by the boolean setters. The bit is set even for an equal value, so SetVisible(true) on a
// new annotation records the attribute without marking the list. The comparison has to come before
// the store, or it would never find a difference.
void CAnnot::SetFlag(bool& field, bool value, uint32_t bit) {
    m_mask |= bit;
    if (field != value) MarkListModified();
    field = value;
}

void CAnnot::SetText(std::wstring& field, const std::wstring& value, uint32_t bit) {
    m_mask |= bit;
    if (field != value) MarkListModified();
    field = value;
}

void CAnnot::SetType(int type) {
    m_mask |= kAnnotAttrType;
    if (m_type != type) MarkListModified();
    m_type = type;
}

void CAnnot::SetVisible(bool value) { SetFlag(m_visible, value, kAnnotAttrVisible); }
void CAnnot::SetPrint(bool value) { SetFlag(m_print, value, kAnnotAttrPrint); }
void CAnnot::SetNoZoom(bool value) { SetFlag(m_noZoom, value, kAnnotAttrNoZoom); }
void CAnnot::SetNoRotate(bool value) { SetFlag(m_noRotate, value, kAnnotAttrNoRotate); }
void CAnnot::SetReadOnly(bool value) { SetFlag(m_readOnly, value, kAnnotAttrReadOnly); }
void CAnnot::SetCreator(const std::wstring& text) { SetText(m_creator, text, kAnnotAttrCreator); }
void CAnnot::SetLastModDate(const std::wstring& text) {
    SetText(m_lastModDate, text, kAnnotAttrLastModDate);
}
void CAnnot::SetSubtype(const std::wstring& text) { SetText(m_subtype, text, kAnnotAttrSubtype); }
void CAnnot::SetVertices(const std::wstring& text) { SetText(m_vertices, text, kAnnotAttrVertices); }
void CAnnot::SetRemark(const std::wstring& text) { SetText(m_remark, text, kAnnotAttrRemark); }

void CAnnot::SetBoundary(float x, float y, float width, float height) {
    m_mask |= kAnnotAttrBoundary;
    const float value[4] = {x, y, width, height};
    // The four numbers are compared exactly, so even a tiny change in one of them marks the list.
    if (!std::equal(std::begin(value), std::end(value), std::begin(m_boundary)))
        MarkListModified();
    std::copy(std::begin(value), std::end(value), std::begin(m_boundary));
}

void CAnnot::SetParameters(const CParameters& parameters) {
    m_mask |= kAnnotAttrParameters;
    if (!m_parameters.IsEqual(parameters)) MarkListModified();
    m_parameters = parameters;
}

CAnnotAppearance* CAnnot::CreateAppearance() {
    // An existing appearance is never replaced, so pointers handed out by GetAppearance stay
    // valid; null tells the caller to use that one.
    if (m_appearance) return nullptr;
    m_appearance.reset(CAnnotAppearance::Create());
    m_appearance->SetOwner(static_cast<IContentOwner*>(m_owner), kOwnerAnnotationList);
    MarkListModified();
    m_mask |= kAnnotAttrAppearance;
    return m_appearance.get();
}

uint32_t CAnnot::FindMaxUsedID() const {
    // With ID 12 and a highest appearance ID of 40 the result is 40. A missing appearance counts
    // as 0, which leaves the annotation's own ID.
    return std::max(m_id, m_appearance ? m_appearance->FindMaxUsedID() : 0u);
}

}  // namespace XK
