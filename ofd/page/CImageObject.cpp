/*
 * Converts image and video objects between their XML element and memory, and pairs blend mode
 * codes with their names. ReadNode clears the old state and hands over to ParseNode, which fills
 * the fields from attributes first and children second; WriteNode turns the same fields back into
 * an element. The element name kept by ParseNode decides between image and video, both for the
 * default matrix and for the name written.
 */
#include "ofd/page/CImageObject.h"

#include <iterator>

#include "ofd/package/CSaveContext.h"
#include "ofd/page/ContentText_p.h"

namespace XK {

namespace {

struct BlendName {
    int code;
    const wchar_t* name;
};

// One table serves both directions, so a mode added here becomes readable and writable at once.
// Normal has no entry: code 0 gives an empty name, and text that matches no entry comes back as 0.
constexpr BlendName kBlendNames[] = {
    {kBlendMultiply, L"Multiply"},     {kBlendScreen, L"Screen"},
    {kBlendOverlay, L"Overlay"},       {kBlendDarken, L"Darken"},
    {kBlendLighten, L"Lighten"},       {kBlendColorDodge, L"ColorDodge"},
    {kBlendColorBurn, L"ColorBurn"},   {kBlendHardLight, L"HardLight"},
    {kBlendSoftLight, L"SoftLight"},   {kBlendDifference, L"Difference"},
    {kBlendExclusion, L"Exclusion"},   {kBlendHue, L"Hue"},
    {kBlendSaturation, L"Saturation"}, {kBlendColor, L"Color"},
    {kBlendLuminosity, L"Luminosity"},
};

// A resource reference written under the context: mapped when the context
// carries an ID map (left out when the map gives no usable ID).
void SetResourceReference(XmlNodePtr element, const char* name, uint32_t id, CSaveContext* context) {
    if (id == 0) return;
    if (context && context->HasIDMap()) {
        // The range is checked in 64 bits before the cast. Without it a mapped value of 4294967297
        // would be cut to 1 and point at some other resource.
        const int64_t mapped = context->MapResourceID(id);
        if (mapped <= 0 || mapped > UINT32_MAX) return;
        id = static_cast<uint32_t>(mapped);
    }
    SetContentUInt(element, name, id);
}

}  // namespace

std::wstring GetBlendModeName(int code) {
    for (const BlendName& entry : kBlendNames)
        if (entry.code == code) return entry.name;
    return {};
}

int BlendModeFromName(const std::wstring& name) {
    for (const BlendName& entry : kBlendNames)
        if (name == entry.name) return entry.code;
    return kBlendNormal;
}

CImageObject::~CImageObject() = default;

void CImageObject::SetResourceID(uint32_t id) {
    // Compared before the store, else a change could not be seen. Setting 0 on a new object marks
    // the attribute present without a notice, and WriteNode still leaves a zero ID out.
    const bool changed = id != m_resourceID;
    m_resourceID = id;
    SetPresent(kAttrResourceID);
    if (changed) MarkModified(true);
}

void CImageObject::SetImageMask(uint32_t id) {
    const bool changed = id != m_imageMask;
    m_imageMask = id;
    if (changed) MarkModified(true);
}

void CImageObject::ResetImage() {
    m_resourceID = 0;
    m_substitution = 0;
    m_imageMask = 0;
    m_border.reset();
    // The blend mode keeps its value unless the element carries one.
}

bool CImageObject::ReadNode(XmlNodePtr node) {
    if (XmlGetNodeName(node) != "ImageObject") return false;
    // ParseNode returns at once on an object already parsed, so the earlier state has to go before
    // it is called.
    Reset();
    ResetImage();
    MarkModified(true);
    return ParseNode(node);
}

bool CImageObject::FromXmlString(const std::string& text) {
    return FromXmlStringAs(text, "ImageObject", [this] { ResetImage(); });
}

bool CImageObject::ParseNode(XmlNodePtr node) {
    if (IsParsed()) return true;
    if (XmlGetNodeType(node) != kXmlElementNode) return false;
    // Kept before the attributes are read, because IsVideo below decides by this name.
    SetElementName(XmlGetNodeName(node));
    SetObjectKind(kObjectImage);
    const std::string key = GetDocumentKey();

    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
        if (ParseCommonAttribute(name, value)) continue;
        if (name == "Stroke") {
            SetPresent(kAttrStroke);
        } else if (name == "Fill") {
            SetPresent(kAttrFill);
        } else if (name == "ResourceID") {
            SetPresent(kAttrResourceID);
            m_resourceID = ReadContentID(value);
        } else if (name == "Substitution") {
            m_substitution = ReadContentID(value);
        } else if (name == "ImageMask") {
            m_imageMask = ReadContentID(value);
        } else if (name == "BlendMode") {
            m_blendMode = BlendModeFromName(value);
        } else {
            ReportUnknownContent(key);
        }
    }
    // Tested after the attribute loop, since Boundary and CTM may come in either order. A Boundary
    // 80 wide and 60 high gives the matrix 80, 0, 0, 60, 0, 0, which takes the corner (1, 1) to
    // (80, 60).
    if (IsVideo() && !HasAttribute(kAttrCTM)) {
        // A video fills its Boundary: the unit square scaled onto it.
        const OfdBox box = GetBoundary();
        InitCTM(OfdMatrix{box.width, 0, 0, box.height, 0, 0});
    }

    XmlChildIteratorPtr it(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) {
            ReportUnknownNode(key, child);
            continue;
        }
        const std::string childName = XmlGetNodeName(child);
        if (ParseCommonChild(child, childName)) continue;
        // The first Border that parses is kept, and a further one falls through to the
        // unknown-node report. One that fails to parse leaves m_border empty, so a later Border
        // still gets its turn.
        if (childName == "Border" && !m_border) {
            std::unique_ptr<CBorder> border = CBorder::Create();
            border->SetImage(this);
            if (border->ParseNode(child)) m_border = std::move(border);
        } else if (childName == "StrokeColor") {
            SetPresent(kAttrStrokeColor);
        } else if (childName == "FillColor") {
            SetPresent(kAttrFillColor);
        } else {
            ReportUnknownNode(key, child);
        }
    }
    SetParsed(true);
    return true;
}

XmlNodePtr CImageObject::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr element = WriteCommonAttributes(context, {}, IsVideo() ? "VideoObject" : "ImageObject");
    if (!element) return nullptr;
    SetResourceReference(element, "ResourceID", m_resourceID, context);
    SetResourceReference(element, "Substitution", m_substitution, context);
    SetResourceReference(element, "ImageMask", m_imageMask, context);
    // Two filters: normal is skipped here, and a code without a name, such as 12, is dropped by
    // the empty result below.
    if (m_blendMode > 0) {
        const std::wstring blend = GetBlendModeName(m_blendMode);
        if (!blend.empty()) XmlSetAttribute(element, "BlendMode", blend);
    }
    WriteCommonChildren(context, element);
    if (m_border) {
        XmlNodePtr border = m_border->WriteNode(context, {});
        // A node that could not be attached has no parent to free it, so it is freed here.
        if (border && !XmlAppendChild(element, border)) XmlFreeNode(border);
    }
    return element;
}

}  // namespace XK
