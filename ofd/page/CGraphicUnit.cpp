/*
 * Keeps the common state of drawable units, carries it between XML and members, and works out the
 * line style that applies. Setters and the attribute reader both fill a member and set its present
 * bit; the writer uses those bits to choose what to emit, and the inheriting getters use them to
 * decide whether the object's own value counts. When it does not, the lookup goes through the draw
 * parameters of the object, its clip area and its layer. A present bit therefore has meaning even
 * when the value equals the default.
 */
#include "ofd/page/CGraphicUnit.h"

#include <algorithm>
#include <unordered_set>

#include "ofd/package/CSaveContext.h"
#include "ofd/page/ContentText_p.h"
#include "ofd/page/DrawParamChain_p.h"

namespace XK {

namespace {

// Compares exactly, without a tolerance, so the smallest difference counts as a change in SetCTM.
// A NaN entry never equals itself and makes the matrix differ on every call.
bool SameMatrix(const OfdMatrix& x, const OfdMatrix& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.f == y.f;
}

bool SameBox(const OfdBox& x, const OfdBox& y) {
    return x.x == y.x && x.y == y.y && x.width == y.width && x.height == y.height;
}

bool IsIdentity(const OfdMatrix& m) { return SameMatrix(m, OfdMatrix{1, 0, 0, 1, 0, 0}); }

// Null for a value outside the enum, which SetCap accepts unchecked; the writer then leaves the
// attribute out instead of writing an invalid name.
const wchar_t* CapName(int cap) {
    switch (cap) {
        case kCapButt: return L"Butt";
        case kCapRound: return L"Round";
        case kCapSquare: return L"Square";
        default: return nullptr;
    }
}

const wchar_t* JoinName(int join) {
    switch (join) {
        case kJoinMiter: return L"Miter";
        case kJoinRound: return L"Round";
        case kJoinBevel: return L"Bevel";
        default: return nullptr;
    }
}

bool HasNegative(const std::vector<float>& values) {
    return std::any_of(values.begin(), values.end(), [](float v) { return v < 0; });
}

}  // namespace

CGraphicUnit::~CGraphicUnit() = default;

XmlNodePtr CGraphicUnit::WriteNode(CSaveContext*, const std::string&) { return nullptr; }

bool CGraphicUnit::ReadNode(XmlNodePtr) { return false; }

bool CGraphicUnit::FromXmlString(const std::string&) { return false; }

// ---- setters ----------------------------------------------------------------

void CGraphicUnit::SetBoundary(const OfdBox& box) {
    // The comparison must come before the store, and the notice after it, so that whoever is
    // notified already finds the new value. The present bit is set even when the value stays the
    // same: SetLineWidth(0.353f) on a fresh object makes the default an explicit width, which
    // GetLineWidth(true) then prefers to any draw parameter. The scalar setters below follow the
    // same order.
    const bool changed = !SameBox(box, m_boundary);
    m_boundary = box;
    SetPresent(kAttrBoundary);
    if (changed) MarkModified(true);
}

void CGraphicUnit::SetVisible(bool visible) {
    const bool changed = visible != m_visible;
    m_visible = visible;
    SetPresent(kAttrVisible);
    if (changed) MarkModified(true);
}

void CGraphicUnit::SetCTM(const OfdMatrix& matrix) {
    const bool changed = !SameMatrix(matrix, m_ctm);
    m_ctm = matrix;
    SetPresent(kAttrCTM);
    if (changed) MarkModified(true);
}

void CGraphicUnit::SetLineWidth(float width) {
    const bool changed = width != m_lineWidth;
    m_lineWidth = width;
    SetPresent(kAttrLineWidth);
    if (changed) MarkModified(true);
}

void CGraphicUnit::SetCap(int cap) {
    const bool changed = cap != m_cap;
    m_cap = cap;
    SetPresent(kAttrCap);
    if (changed) MarkModified(true);
}

void CGraphicUnit::SetJoin(int join) {
    const bool changed = join != m_join;
    m_join = join;
    SetPresent(kAttrJoin);
    if (changed) MarkModified(true);
}

void CGraphicUnit::SetMiterLimit(float limit) {
    const bool changed = limit != m_miterLimit;
    m_miterLimit = limit;
    SetPresent(kAttrMiterLimit);
    if (changed) MarkModified(true);
}

void CGraphicUnit::SetDashOffset(float offset) {
    const bool changed = offset != m_dashOffset;
    m_dashOffset = offset;
    SetPresent(kAttrDashOffset);
    if (changed) MarkModified(true);
}

void CGraphicUnit::SetAlpha(int alpha) {
    const bool changed = alpha != m_alpha;
    m_alpha = alpha;
    SetPresent(kAttrAlpha);
    if (changed) MarkModified(true);
}

void CGraphicUnit::SetDashPattern(const std::vector<float>& pattern) {
    if (pattern.size() < 2) return;
    MarkModified(true);
    SetPresent(kAttrDashPattern);
    m_dashPattern = pattern;
}

void CGraphicUnit::ClearDashPattern() {
    // The present bit stays set, so GetDashPattern(true) goes on answering with the object's own
    // empty list and does not turn to the draw parameters.
    if (m_dashPattern.empty()) return;
    m_dashPattern.clear();
    MarkModified(true);
}

CActions* CGraphicUnit::CreateActions() {
    // Null here means that a list exists already, not that creation failed; GetActions returns the
    // existing one.
    if (m_actions) return nullptr;
    m_actions = CActions::Create();
    // The owner is copied at this moment; a later SetOwner on this object does not reach the list.
    m_actions->SetOwner(GetOwner(), GetOwnerKind());
    SetPresent(kAttrActions);
    MarkModified(true);
    return m_actions.get();
}

CClips* CGraphicUnit::CreateClips() {
    if (m_clips) return nullptr;
    m_clips = CClips::Create();
    m_clips->SetOwner(GetOwner(), GetOwnerKind());
    SetPresent(kAttrClips);
    MarkModified(true);
    return m_clips.get();
}

void CGraphicUnit::Reset() {
    // ID 0 stands for no ID, and the writer omits it. No notice is sent from here; a caller that
    // needs one sends it itself, as FromXmlStringAs does.
    SetIDValue(0);
    ClearMask();
    SetParsed(false);
    m_drawParam = 0;
    m_name.clear();
    m_visible = true;
    m_alpha = 255;
    m_ctm = OfdMatrix{1, 0, 0, 1, 0, 0};
    m_boundary = OfdBox{};
    m_join = kJoinMiter;
    m_cap = kCapButt;
    m_lineWidth = kDefaultLineWidth;
    m_miterLimit = kDefaultMiterLimit;
    m_dashOffset = 0.0f;
    m_dashPattern.clear();
    // Pointers obtained earlier from GetActions, GetClips or the Create methods dangle after these
    // two lines.
    m_actions.reset();
    m_clips.reset();
}

// ---- effective line style -----------------------------------------------------

const IDrawParamValues* CGraphicUnit::FindInheritedDrawParam(uint32_t attribute) const {
    // A DrawParam of 0 finds nothing, so the search moves on. A Relative cycle does give an
    // answer, the starting draw parameter, and so keeps the clip area and the layer from being
    // asked.
    if (const IDrawParamValues* own = FindDrawParam(m_drawParam, attribute)) return own;
    const int kind = GetObjectKind();
    if ((kind == kObjectText || kind == kObjectPath) && m_clipArea) {
        if (const IDrawParamValues* clip = FindDrawParam(m_clipArea->GetDrawParamID(), attribute))
            return clip;
    }
    // The layer's ID, like the clip area's, is resolved through this object's owner, so it is
    // searched in the resources which that owner reaches.
    if (ILayerLink* layer = GetLayer()) return FindDrawParam(layer->GetDrawParamID(), attribute);
    return nullptr;
}

float CGraphicUnit::EffectiveLineWidth() const {
    if (const IDrawParamValues* param = FindDrawParam(m_drawParam, kDrawParamLineWidth)) {
        // Zero counts as an answer here; only a negative width starts the walk. With -1 in draw
        // parameter 5 and 0.5 in its Relative 7, the result is 0.5.
        if (param->GetLineWidth() >= 0) return param->GetLineWidth();
        // A negative width defers along the Relative links. The walk keeps
        // one record of the IDs and draw parameters it has met, so that a
        // cycle of negative widths ends it instead of running forever.
        // It is bounded like every Relative walk (kMaxRelativeHops).
        std::unordered_set<uint32_t> walked{m_drawParam};
        std::unordered_set<const IDrawParamValues*> met{param};
        const IDrawParamValues* current = param;
        // The set starts out holding the object's own ID, so the size test allows at most
        // kMaxRelativeHops steps.
        while (current->HasAttribute(kDrawParamRelative) && current->GetRelative() != 0 &&
               walked.size() <= kMaxRelativeHops) {
            const uint32_t relative = current->GetRelative();
            if (!walked.insert(relative).second) break;
            const IDrawParamValues* next = FindDrawParam(relative, kDrawParamLineWidth);
            // Checking IDs alone is not enough, because FindDrawParam follows links itself. If 5
            // has a negative width and links to 7, which has no width and links back to 5, looking
            // up the new ID 7 returns 5 again; the second set catches that.
            if (!next || !met.insert(next).second) break;
            if (next->GetLineWidth() > 0) return next->GetLineWidth();
            current = next;
        }
    }
    const int kind = GetObjectKind();
    if ((kind == kObjectText || kind == kObjectPath) && m_clipArea) {
        if (const IDrawParamValues* clip =
                FindDrawParam(m_clipArea->GetDrawParamID(), kDrawParamLineWidth))
            return clip->GetLineWidth();
    }
    if (ILayerLink* layer = GetLayer()) {
        if (const IDrawParamValues* param = FindDrawParam(layer->GetDrawParamID(), kDrawParamLineWidth))
            return param->GetLineWidth();
    }
    // Reached when no draw parameter answered; the stored width is returned even if it is zero or
    // negative.
    return m_lineWidth;
}

float CGraphicUnit::GetLineWidth(bool inherit) const {
    if (!inherit) return m_lineWidth;
    // A carried width of zero or less does not count as usable and is passed over in favour of the
    // inherited one.
    if (HasAttribute(kAttrLineWidth) && m_lineWidth > 0) return m_lineWidth;
    return EffectiveLineWidth();
}

int CGraphicUnit::GetJoin(bool inherit) const {
    if (!inherit || HasAttribute(kAttrJoin)) return m_join;
    const IDrawParamValues* param = FindInheritedDrawParam(kDrawParamJoin);
    return param ? param->GetJoin() : m_join;
}

int CGraphicUnit::GetCap(bool inherit) const {
    if (!inherit || HasAttribute(kAttrCap)) return m_cap;
    const IDrawParamValues* param = FindInheritedDrawParam(kDrawParamCap);
    return param ? param->GetCap() : m_cap;
}

float CGraphicUnit::GetMiterLimit(bool inherit) const {
    if (!inherit || HasAttribute(kAttrMiterLimit)) return m_miterLimit;
    const IDrawParamValues* param = FindInheritedDrawParam(kDrawParamMiterLimit);
    return param ? param->GetMiterLimit() : m_miterLimit;
}

float CGraphicUnit::GetDashOffset(bool inherit) const {
    if (!inherit || HasAttribute(kAttrDashOffset)) return m_dashOffset;
    const IDrawParamValues* param = FindInheritedDrawParam(kDrawParamDashOffset);
    return param ? param->GetDashOffset() : m_dashOffset;
}

std::vector<float> CGraphicUnit::GetDashPattern(bool inherit) const {
    if (!inherit) return m_dashPattern;
    // One negative entry disqualifies the whole list. It still comes back as the last resort when
    // no draw parameter is found.
    if (HasAttribute(kAttrDashPattern) && !HasNegative(m_dashPattern)) return m_dashPattern;
    const IDrawParamValues* param = FindInheritedDrawParam(kDrawParamDashPattern);
    return param ? param->GetDashPattern() : m_dashPattern;
}

// ---- reading ------------------------------------------------------------------

bool CGraphicUnit::ParseCommonAttribute(const std::string& name, const std::wstring& value) {
    if (name == "ID") {
        SetPresent(kAttrID);
        SetIDValue(ReadContentID(value));
    } else if (name == "Boundary") {
        SetPresent(kAttrBoundary);
        OfdBox box;
        // Text that cannot be parsed leaves the previous box in place, though the attribute
        // already counts as present.
        if (ParseBox(value, box)) {
            MakeFinite(box);
            m_boundary = box;
        }
    } else if (name == "Name") {
        SetPresent(kAttrName);
        m_name = value;
    } else if (name == "Visible") {
        SetPresent(kAttrVisible);
        m_visible = value == L"true";
    } else if (name == "CTM") {
        SetPresent(kAttrCTM);
        m_ctm = OfdMatrix{};
        ParseMatrix(value, m_ctm);
        MakeFinite(m_ctm);
    } else if (name == "DrawParam") {
        SetPresent(kAttrDrawParam);
        m_drawParam = ReadContentID(value);
    } else if (name == "LineWidth") {
        SetPresent(kAttrLineWidth);
        m_lineWidth = ReadContentNumber(value);
    } else if (name == "Cap") {
        SetPresent(kAttrCap);
        // An unknown name reads as Butt and still counts as present, so it blocks inheritance just
        // as a valid one does. Join treats unknown names the same way, with Miter.
        m_cap = value == L"Round" ? kCapRound : value == L"Square" ? kCapSquare : kCapButt;
    } else if (name == "Join") {
        SetPresent(kAttrJoin);
        m_join = value == L"Round" ? kJoinRound : value == L"Bevel" ? kJoinBevel : kJoinMiter;
    } else if (name == "MiterLimit") {
        SetPresent(kAttrMiterLimit);
        m_miterLimit = ReadContentNumber(value);
    } else if (name == "DashOffset") {
        SetPresent(kAttrDashOffset);
        m_dashOffset = ReadContentNumber(value);
    } else if (name == "DashPattern") {
        SetPresent(kAttrDashPattern);
        std::vector<float> values;
        ParseFloatArray(value, values);
        MakeFinite(values);
        m_dashPattern.insert(m_dashPattern.end(), values.begin(), values.end());
    } else if (name == "Alpha") {
        SetPresent(kAttrAlpha);
        const float alpha = ReadContentNumber(value);
        // A value out of range becomes fully opaque and is not clamped to the nearer end: -5 gives
        // 255, not 0. Fractions are cut off, so 127.9 gives 127.
        m_alpha = (alpha > 255.0f || alpha < 0.0f) ? 255 : static_cast<int>(alpha);
    } else {
        return false;
    }
    return true;
}

bool CGraphicUnit::ParseCommonChild(XmlNodePtr child, const std::string& name) {
    if (name == "Clips") {
        if (m_clips) return false;
        // The areas' objects take the owner while they are read.
        auto clips = CClips::Create();
        clips->SetOwner(GetOwner(), GetOwnerKind());
        // A list that fails to parse is dropped without setting the bit, yet the child counts as
        // handled. Since m_clips is then still null, a later Clips child gets its chance.
        if (clips->ParseNode(child)) {
            m_clips = std::move(clips);
            SetPresent(kAttrClips);
        }
        return true;
    }
    // A second Actions child takes this exit too, so the first one that was read stays.
    if (name != "Actions" || m_actions) return false;
    auto actions = CActions::Create();
    actions->SetOwner(GetOwner(), GetOwnerKind());
    if (actions->ParseNode(child)) {
        m_actions = std::move(actions);
        SetPresent(kAttrActions);
    }
    return true;
}

// ---- writing ------------------------------------------------------------------

XmlNodePtr CGraphicUnit::WriteCommonAttributes(CSaveContext* context, const std::string& name,
                                               const char* defaultName) const {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", name.empty() ? std::string(defaultName) : name);
    if (!element) return nullptr;
    // With an ID map the element goes into another document, where this object's own ID and
    // DrawParam number must not be written as they are.
    const bool mapping = context && context->HasIDMap();
    if (GetID() != 0) {
        if (mapping) {
            // A copy gets an ID of the target document; the object keeps its
            // own. When none can be had the copy goes without an ID.
            const int64_t fresh = context->NewObjectID();
            if (fresh > 0 && fresh <= UINT32_MAX) SetContentUInt(element, "ID", static_cast<uint32_t>(fresh));
        } else {
            SetContentUInt(element, "ID", GetID());
        }
    }
    if (HasAttribute(kAttrBoundary)) XmlSetAttribute(element, "Boundary", BoxToWString(m_boundary, 6));
    if (HasAttribute(kAttrName) && !m_name.empty()) XmlSetAttribute(element, "Name", m_name);
    // Visible, CTM and Alpha are written only when they differ from the defaults a reset object
    // has, so leaving them out reads back as the same value.
    if (HasAttribute(kAttrVisible) && !m_visible) XmlSetAttribute(element, "Visible", L"false");
    if (HasAttribute(kAttrCTM) && !IsIdentity(m_ctm)) XmlSetAttribute(element, "CTM", MatrixToWString(m_ctm, 6));
    if (HasAttribute(kAttrDrawParam) && m_drawParam != 0) {
        if (mapping) {
            const int64_t mapped = context->MapDrawParamID(m_drawParam);
            // An ID that cannot be mapped is left out, because the source number could name a
            // different draw parameter in the target.
            if (mapped > 0 && mapped <= UINT32_MAX) SetContentUInt(element, "DrawParam", static_cast<uint32_t>(mapped));
        } else {
            SetContentUInt(element, "DrawParam", m_drawParam);
        }
    }
    // Written even when it equals the default: the attribute's presence is what keeps the object
    // from inheriting a width after it is read back.
    if (HasAttribute(kAttrLineWidth)) SetContentFloat(element, "LineWidth", m_lineWidth);
    if (HasAttribute(kAttrCap)) {
        if (const wchar_t* cap = CapName(m_cap)) XmlSetAttribute(element, "Cap", cap);
    }
    if (HasAttribute(kAttrJoin)) {
        if (const wchar_t* join = JoinName(m_join)) XmlSetAttribute(element, "Join", join);
    }
    if (HasAttribute(kAttrMiterLimit)) SetContentFloat(element, "MiterLimit", m_miterLimit);
    if (HasAttribute(kAttrDashOffset)) SetContentFloat(element, "DashOffset", m_dashOffset);
    if (HasAttribute(kAttrDashPattern) && !m_dashPattern.empty())
        XmlSetAttribute(element, "DashPattern", FloatArrayToWString(m_dashPattern, 6));
    if (HasAttribute(kAttrAlpha) && m_alpha < 255) XmlSetAttributeInt(element, "Alpha", m_alpha);
    return element;
}

void CGraphicUnit::WriteCommonChildren(CSaveContext* context, XmlNodePtr element) const {
    // Both the bit and the list are required, and a list that yields no element is skipped without
    // failing the write.
    if (HasAttribute(kAttrActions) && m_actions) {
        if (XmlNodePtr child = m_actions->WriteNode(context, {})) XmlAppendChild(element, child);
    }
    if (HasAttribute(kAttrClips) && m_clips) {
        if (XmlNodePtr child = m_clips->WriteNode(context, {})) XmlAppendChild(element, child);
    }
}

}  // namespace XK
