/*
 * Builds, edits and writes the tree of clips, areas and the path and text drawn in them. Ownership
 * runs down the tree and the back pointers run up it, from area to clip to list, where the owner
 * is kept. Each node is therefore linked to its parent before its content is parsed, since the
 * objects of an area fetch their owner through that chain when they are made. The editing calls
 * finish their change first and then report it through CClips::NotifyModified.
 */
#include "ofd/page/CClips.h"

#include "ofd/package/CSaveContext.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"
#include "ofd/page/ContentText_p.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

// Exact comparison: a matrix that is only slightly off, such as a = 1.0001, is no identity and is
// written out.
bool IsIdentity(const OfdMatrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

// Where a new item goes in a list of count items: before index, or at the
// end for a negative index or one past the end.
size_t InsertPosition(int index, size_t count) {
    // With count 3, index 1 stays 1, while -1 and 5 both give 3; index 3 passes through and also
    // means the end. The sign is tested first, because a negative index cast to size_t would be
    // huge.
    if (index < 0 || static_cast<size_t>(index) > count) return count;
    return static_cast<size_t>(index);
}

}  // namespace

// ---- CClipArea ------------------------------------------------------------------

CClipArea::CClipArea() = default;
CClipArea::~CClipArea() = default;

std::unique_ptr<CClipArea> CClipArea::Create() { return std::make_unique<CClipArea>(); }

// Null while the area is in no clip or its clip in no list; the two functions below then give a
// null owner and kOwnerNone.
CClips* CClipArea::GetClipList() const { return m_clip ? m_clip->GetClipList() : nullptr; }

void* CClipArea::GetContentOwner() const {
    CClips* list = GetClipList();
    return list ? list->GetOwner() : nullptr;
}

int CClipArea::GetContentOwnerKind() const {
    CClips* list = GetClipList();
    return list ? list->GetOwnerKind() : kOwnerNone;
}

bool CClipArea::ParseNode(XmlNodePtr node) {
    if (!node) return false;
    std::wstring value;
    // An ID read exactly from its text: "12.9" is 12, "-4" and text without
    // digits are 0 (no draw parameter).
    m_drawParam = XmlGetAttribute(node, "DrawParam", value) ? ReadContentID(value) : 0;
    if (XmlGetAttribute(node, "CTM", value)) {
        // The reset keeps numbers of an earlier matrix from showing through where the text has
        // fewer than six. Without a CTM attribute the matrix stays as it is, unlike DrawParam,
        // which goes back to 0.
        m_ctm = OfdMatrix{};
        ParseMatrix(value, m_ctm);
        MakeFinite(m_ctm);
    }
    if (XmlNodePtr child = XmlFindFirstChild(node, "Path")) {
        auto path = CPathObject::Create();
        // Owner and clip area are set before ParseNode so that they are in place while the path is
        // read. A path that fails to parse is discarded, and the area is still accepted.
        path->SetOwner(GetContentOwner(), GetContentOwnerKind());
        path->SetClipArea(this);
        if (path->ParseNode(child)) m_path = std::move(path);
    }
    if (XmlNodePtr child = XmlFindFirstChild(node, "Text")) {
        auto text = CTextObject::Create();
        text->SetOwner(GetContentOwner(), GetContentOwnerKind());
        text->SetClipArea(this);
        if (text->ParseNode(child)) m_text = std::move(text);
    }
    return true;
}

XmlNodePtr CClipArea::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "Area");
    if (!element) return nullptr;
    if (m_drawParam != 0) {
        if (context && context->HasIDMap()) {
            // The copy names the target document's draw parameter; without
            // one it goes without DrawParam rather than with a wrong ID.
            const int64_t mapped = context->MapDrawParamID(m_drawParam);
            // The range is checked before the cast, which would turn 4294967296 into 0.
            if (mapped > 0 && mapped <= UINT32_MAX) SetContentUInt(element, "DrawParam", static_cast<uint32_t>(mapped));
        } else {
            SetContentUInt(element, "DrawParam", m_drawParam);
        }
    }
    if (!IsIdentity(m_ctm)) XmlSetAttribute(element, "CTM", MatrixToWString(m_ctm, 6));
    if (m_path) {
        if (XmlNodePtr child = m_path->WriteNode(context, "Path")) XmlAppendChild(element, child);
    }
    if (m_text) {
        if (XmlNodePtr child = m_text->WriteNode(context, "Text")) XmlAppendChild(element, child);
    }
    return element;
}

CPathObject* CClipArea::NewPath() {
    if (m_path) return nullptr;
    auto path = CPathObject::Create();
    path->SetOwner(GetContentOwner(), GetContentOwnerKind());
    path->SetClipArea(this);
    path->SetElementName("Path");
    // Stored before the notice, so that an owner reacting to it finds the path in the area.
    m_path = std::move(path);
    if (CClips* list = GetClipList()) list->NotifyModified(true);
    return m_path.get();
}

CTextObject* CClipArea::NewText() {
    if (m_text) return nullptr;
    auto text = CTextObject::Create();
    text->SetOwner(GetContentOwner(), GetContentOwnerKind());
    text->SetClipArea(this);
    text->SetElementName("Text");
    m_text = std::move(text);
    if (CClips* list = GetClipList()) list->NotifyModified(true);
    return m_text.get();
}

// ---- CClip ----------------------------------------------------------------------

CClip::CClip() = default;
CClip::~CClip() = default;

CClipArea* CClip::GetArea(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_areas.size()) return nullptr;
    return m_areas[static_cast<size_t>(index)].get();
}

bool CClip::ParseNode(XmlNodePtr node) {
    if (!node) return false;
    XmlChildIteratorPtr it(XmlNewChildIterator(node));
    for (XmlNodePtr child = XmlChildIteratorNext(it.get()); child; child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Area") continue;
        auto area = CClipArea::Create();
        // The area's ParseNode reaches the owner by way of this link. Set afterwards, the path and
        // text would be read without an owner.
        area->m_clip = this;
        if (area->ParseNode(child)) m_areas.push_back(std::move(area));
    }
    return true;
}

XmlNodePtr CClip::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "Clip");
    if (!element) return nullptr;
    for (const auto& area : m_areas) {
        if (XmlNodePtr child = area->WriteNode(context, {})) XmlAppendChild(element, child);
    }
    return element;
}

CClipArea* CClip::InsertArea(int index) {
    auto area = CClipArea::Create();
    area->m_clip = this;
    // Taken before the move empties the pointer. The area lives on the heap, so the address holds
    // when the vector grows.
    CClipArea* result = area.get();
    m_areas.insert(m_areas.begin() + static_cast<std::ptrdiff_t>(InsertPosition(index, m_areas.size())),
                   std::move(area));
    if (m_clips) m_clips->NotifyModified(true);
    return result;
}

// ---- CClips ---------------------------------------------------------------------

CClips::CClips() = default;
CClips::~CClips() = default;

std::unique_ptr<CClips> CClips::Create() { return std::make_unique<CClips>(); }

CClip* CClips::GetClip(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_clips.size()) return nullptr;
    return m_clips[static_cast<size_t>(index)].get();
}

bool CClips::ParseNode(XmlNodePtr node) {
    if (!node) return false;
    std::wstring value;
    // Any other text, also "False" or "0", leaves the flag as it stands.
    if (XmlGetAttribute(node, "TransFlag", value) && value == L"false") m_transFlag = false;
    XmlChildIteratorPtr it(XmlNewChildIterator(node));
    for (XmlNodePtr child = XmlChildIteratorNext(it.get()); child; child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Clip") continue;
        auto clip = std::make_unique<CClip>();
        clip->m_clips = this;
        if (clip->ParseNode(child)) m_clips.push_back(std::move(clip));
    }
    return true;
}

XmlNodePtr CClips::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "Clips");
    if (!element) return nullptr;
    if (!m_transFlag) XmlSetAttribute(element, "TransFlag", L"false");
    for (const auto& clip : m_clips) {
        if (XmlNodePtr child = clip->WriteNode(context, {})) XmlAppendChild(element, child);
    }
    return element;
}

CClip* CClips::InsertClip(int index) {
    auto clip = std::make_unique<CClip>();
    clip->m_clips = this;
    CClip* result = clip.get();
    m_clips.insert(m_clips.begin() + static_cast<std::ptrdiff_t>(InsertPosition(index, m_clips.size())),
                   std::move(clip));
    NotifyModified(true);
    return result;
}

bool CClips::RemoveClip(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_clips.size()) return false;
    // Destroys the clip with its areas, paths and texts, so pointers to them got from GetClip or
    // GetArea end here.
    m_clips.erase(m_clips.begin() + index);
    NotifyModified(true);
    return true;
}

// The owner is a bare pointer and m_ownerKind tells what type stands behind it, so the two must
// match.
void CClips::NotifyModified(bool flag) { NotifyOwnerModified(m_owner, m_ownerKind, flag); }

}  // namespace XK
