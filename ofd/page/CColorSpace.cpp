/*
 * Reads, writes, edits and copies a colour-space resource, with its palette and optional ICC
 * profile. ParseNode turns the element's attributes into a type code, a bit depth and a profile
 * name, and WriteNode turns them back, writing the type in canonical spelling. Profile bytes are
 * not held here: m_profile is only a name, which the owner resolves to a path or a stream.
 * CopyFrom sets the kProfileWriteBit flag in m_writeBits, and FilePass and OpenProfileStream both
 * pass that flag on, so they agree on where the profile is found.
 */
#include "ofd/page/CColorSpace.h"

#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CResource.h"
#include "ofd/page/ResourceFiles_p.h"

namespace XK {

namespace {

const wchar_t* CanonicalType(int code) {
    switch (code) {
        case 1: return L"GRAY";
        case 3: return L"CMYK";
        default: return L"RGB";
    }
}

}  // namespace

void CColorSpace::Reset() {
    m_spaceType = 2;
    m_typeText.clear();
    m_bitsPerComponent = 8;
    m_profile.clear();
    m_palette.reset();
    m_writeBits = 0;
    m_stateBits = 0;
}

bool CColorSpace::ParseNode(XmlNodePtr element) {
    if (!IsOwnElement(element)) return false;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "ID") {
            ReadID(value);
        } else if (name == "Type") {
            // Case is ignored and unknown text falls back to RGB: "Gray" gives 1, "cmyk" gives 3,
            // "Lab" gives 2. The text is kept as read for GetTypeText, but WriteNode goes by the
            // code.
            const std::wstring lower = ToLowerW(value);
            m_spaceType = lower == L"gray" ? 1 : lower == L"cmyk" ? 3 : 2;
            m_typeText = value;
        } else if (name == "BitsPerComponent") {
            const int32_t bits = ParseIntText(value);
            // Other depths are ignored, so "12" leaves the value held before, 8 by default.
            if (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16)
                m_bitsPerComponent = bits;
        } else if (name == "Profile") {
            m_profile = value;
            if (!m_profile.empty()) m_stateBits |= kFileInPackage;
        }
    }
    if (XmlNodePtr palette = XmlFindFirstChild(element, "Palette")) {
        XmlChildIteratorPtr children(XmlNewChildIterator(palette));
        while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
            // Palette indexes count CV elements only; other nodes between them take no index.
            if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "CV") continue;
            // Created with the first CV, so a Palette without entries leaves m_palette null and is
            // not written back.
            if (!m_palette) m_palette = std::make_unique<std::vector<std::wstring>>();
            m_palette->push_back(XmlGetText(child));
        }
    }
    return true;
}

XmlNodePtr CColorSpace::WriteNode(CSaveContext* context, const std::string&) {
    // Without a context the save counts as stage 1, which handles both the profile file and the
    // element. Stage 2 skips the file and stage 3 stops after it.
    const int stage = context ? context->GetStage() : 1;
    if (stage != 2) FilePass(context);
    if (stage == 3) return nullptr;
    XmlNodePtr element = NewElementWithID(context, 0);
    if (!element) return nullptr;
    XmlSetAttribute(element, "Type", CanonicalType(m_spaceType));
    if (m_bitsPerComponent != 0)
        XmlSetAttribute(element, "BitsPerComponent", std::to_wstring(m_bitsPerComponent));
    if (!m_profile.empty()) XmlSetAttribute(element, "Profile", m_profile);
    if (m_palette) {
        XmlNodePtr palette = XmlNewPrefixedElement(kOfdPrefix, "Palette");
        for (const std::wstring& entry : *m_palette) {
            XmlNodePtr cv = XmlNewPrefixedElement(kOfdPrefix, "CV");
            XmlSetText(cv, entry);
            // The parent takes the node over only when the append succeeds; otherwise it must be
            // freed here.
            if (!XmlAppendChild(palette, cv)) XmlFreeNode(cv);
        }
        if (!XmlAppendChild(element, palette)) XmlFreeNode(palette);
    }
    return element;
}

void CColorSpace::FilePass(CSaveContext* context) const {
    resource_files::FilePass(context, GetOwner(), m_profile, (m_writeBits & kProfileWriteBit) != 0);
}

void CColorSpace::SetType(int code) {
    if (code == 0) return;
    const std::wstring canonical = CanonicalType(code);
    // The text is compared too: after reading "Gray", SetType(1) keeps the code but changes the
    // text to "GRAY" and reports a change.
    if (code != m_spaceType || m_typeText != canonical) {
        m_typeText = canonical;
        m_spaceType = code;
        NotifyModified(true);
    }
    m_spaceType = code;
}

void CColorSpace::SetBitsPerComponent(int bits) {
    if (bits == m_bitsPerComponent) return;
    m_bitsPerComponent = bits;
    NotifyModified(true);
}

// The reference points into m_palette when there is one, so Reset or a CopyFrom that replaces the
// palette ends its validity.
const std::vector<std::wstring>& CColorSpace::GetPalette() const {
    static const std::vector<std::wstring> kNone;
    return m_palette ? *m_palette : kNone;
}

// An index out of range gives an empty string, which a caller cannot tell from an empty CV.
std::wstring CColorSpace::GetPaletteEntry(int index) const {
    if (!m_palette || index < 0 || index >= GetPaletteCount()) return {};
    return (*m_palette)[static_cast<size_t>(index)];
}

std::wstring CColorSpace::GetProfilePath() const {
    if (m_profile.empty() || !GetOwner()) return {};
    return GetOwner()->ResolveFilePath(m_profile);
}

CStreamRef CColorSpace::OpenProfileStream() const {
    if (m_profile.empty() || !GetOwner()) return {};
    return GetOwner()->OpenFileStream(m_profile, (m_writeBits & kProfileWriteBit) != 0);
}

bool CColorSpace::CopyFrom(CColorSpace* source) {
    if (!source || IsReadFromPart()) return false;
    m_spaceType = source->m_spaceType;
    m_typeText = source->m_typeText;
    m_bitsPerComponent = source->m_bitsPerComponent;
    // The profile needs an owner to name and hold the new file. Without one, or when the source
    // stream is missing or empty, the other values are still copied.
    if (GetOwner()) {
        CStreamRef stream = source->OpenProfileStream();
        if (stream && stream->GetSize() > 0) {
            // No ICC transform is built: nothing reads one.
            m_profile = GetOwner()->NewFileName(L"profile", L"icc");
            GetOwner()->AddFileStream(m_profile, stream);
            // Marks the profile as an added part, so later opening and saving look for it there
            // and not in the package.
            m_writeBits |= kProfileWriteBit;
        }
    }
    if (source->GetPaletteCount() > 0)
        m_palette = std::make_unique<std::vector<std::wstring>>(*source->m_palette);
    return true;
}

}  // namespace XK
