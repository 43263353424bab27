/*
 * Reads, edits and writes one stamp annotation, and parses the ID texts that go with it. ReadNode
 * turns each ID attribute into a number through ParseSignID and keeps the original text of the
 * stamp's own ID, so that WriteNode can put it back unchanged. When the save context carries an ID
 * map, WriteNode puts in IDs of the target document instead and leaves the stamp's fields as they
 * are. Box edits are passed up through MarkChanged, and the seal picture is fetched from the
 * owner, so a non-null owner must still be alive.
 */
#include "ofd/package/CStamp.h"

#include <cmath>
#include <cwctype>

#include "ofd/document/CDocument.h"
#include "ofd/document/CIDMap.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSign_p.h"
#include "ofd/package/CSigns.h"

namespace XK {

namespace {

constexpr uint32_t kLargestID = 0xFFFFFFFEu;

// A missing attribute gives 0 with keepText false, so ReadNode then stores the ID text "0" and not
// an empty one.
uint32_t ParseIDAttribute(XmlNodePtr node, const char* name, bool& keepText,
                          std::wstring& text) {
    text.clear();
    keepText = false;
    if (!XmlGetAttribute(node, name, text)) return 0;
    return ParseSignID(text, keepText);
}

// A new stamp ID of the import's target document, drawn from its signature
// counter.
int64_t NewTargetStampID(CSaveContext* context, uint32_t oldId) {
    // A mapping the context already holds is reused; the target's counter is advanced only when
    // there is none.
    const int64_t mapped = context->MapStampID(oldId);
    if (mapped >= 0) return mapped;
    CIDMap* map = context->GetIDMap();
    std::shared_ptr<CDocument> target =
        map ? sign_detail::FindDocument(map->GetTargetKey()) : nullptr;
    return target ? target->NewSignID() : -1;
}

}  // namespace

uint32_t ParseSignID(const std::wstring& text, bool& keepText) {
    size_t start = 0;
    while (start < text.size() && std::iswspace(static_cast<wint_t>(text[start]))) ++start;
    const wchar_t lead = start < text.size() ? text[start] : L'\0';
    uint32_t number = 0;
    if ((lead >= L'0' && lead <= L'9') || lead == L'+' || lead == L'-' || lead == L'.') {
        // The integer part, exact over the whole 32-bit range (a float would
        // round IDs above 2^24); a negative number reads 0.
        size_t i = start;
        const bool negative = text[i] == L'-';
        if (text[i] == L'+' || text[i] == L'-') ++i;
        uint64_t value = 0;
        for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
            value = value * 10 + static_cast<uint64_t>(text[i] - L'0');
            // Clamping after each digit keeps the next multiplication within 64 bits however long
            // the text is: "5000000000" ends as 4294967294.
            if (value > kLargestID) value = kLargestID;
        }
        number = negative ? 0 : static_cast<uint32_t>(value);
    } else {
        // Producers that write IDs such as "s001" count in the digits.
        size_t end = text.size();
        while (end > 0 && !(text[end - 1] >= L'0' && text[end - 1] <= L'9')) --end;
        // For "s12-034x", end stops after the 4 and begin before the 0, which gives 34. Without
        // digits both reach 0 and so does the number.
        size_t begin = end;
        while (begin > 0 && text[begin - 1] >= L'0' && text[begin - 1] <= L'9') --begin;
        uint64_t value = 0;
        for (size_t i = begin; i < end; ++i) {
            value = value * 10 + static_cast<uint64_t>(text[i] - L'0');
            if (value > kLargestID) {
                value = kLargestID;
                break;
            }
        }
        number = static_cast<uint32_t>(value);
    }
    // Any difference from the plain decimal counts: "007", "+7" and " 7" read as 7 with keepText
    // set, and an empty text reads as 0 with it set.
    keepText = sign_detail::DecimalText(number) != text;
    return number;
}

void CStamp::SetID(uint32_t id) {
    m_id = id;
    m_idText = sign_detail::DecimalText(id);
}

void CStamp::SetBoundary(const OfdBox& box) {
    if (sign_detail::SameBox(m_boundary, box)) return;
    m_boundary = box;
    MarkChanged();
}

void CStamp::SetClip(const OfdBox& box) {
    if (sign_detail::SameBox(m_clip, box)) return;
    m_clip = box;
    MarkChanged();
}

void CStamp::MarkChanged() {
    if (m_owner) m_owner->MarkChanged();
}

bool CStamp::IsRawSealImage() const { return m_owner && m_owner->IsRawSealImage(); }

std::shared_ptr<const SealBitmap> CStamp::GetSealBitmap() const {
    return m_owner ? m_owner->GetSealBitmap() : nullptr;
}

CStreamRef CStamp::GetRawSealImage() const {
    return m_owner ? m_owner->GetRawSealImage() : CStreamRef();
}

XmlNodePtr CStamp::WriteNode(CSaveContext* context, const std::string& name) {
    (void)name;
    std::wstring idText = m_idText;
    uint32_t pageRef = m_pageRef;
    if (context && context->HasIDMap()) {
        const int64_t page = context->GetIDMap()->FindPageMapping(m_pageRef);
        // The page is looked up before an ID is drawn, so a stamp left out for want of a page uses
        // up no number.
        if (page < 0) return nullptr;
        const int64_t id = NewTargetStampID(context, m_id);
        if (id < 0) return nullptr;
        pageRef = static_cast<uint32_t>(page);
        idText = sign_detail::DecimalText(static_cast<uint64_t>(id));
    }
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "StampAnnot");
    if (!element) return nullptr;
    XmlSetAttribute(element, "ID", idText);
    XmlSetAttribute(element, "PageRef", sign_detail::DecimalText(pageRef));
    XmlSetAttribute(element, "Boundary", BoxToWString(m_boundary, 6));
    // A clip without area is left out; ReadNode turns the missing attribute back into a zero box.
    if (m_clip.width > 0 && m_clip.height > 0)
        XmlSetAttribute(element, "Clip", BoxToWString(m_clip, 6));
    return element;
}

bool CStamp::ReadNode(XmlNodePtr node) {
    if (!node || XmlGetNodeName(node) != "StampAnnot") return false;
    bool keep = false;
    std::wstring text;
    m_id = ParseIDAttribute(node, "ID", keep, text);
    m_idText = keep ? text : sign_detail::DecimalText(m_id);
    // Only the number is held for the page: "012" becomes 12 and is written back as "12".
    m_pageRef = ParseIDAttribute(node, "PageRef", keep, text);
    // Both boxes are cleared first, so reading into a used stamp keeps no box that the new element
    // lacks.
    m_boundary = OfdBox();
    m_clip = OfdBox();
    if (XmlGetAttribute(node, "Boundary", text)) ParseBox(text, m_boundary);
    if (XmlGetAttribute(node, "Clip", text)) ParseBox(text, m_clip);
    return true;
}

}  // namespace XK
