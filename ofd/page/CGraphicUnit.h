// The graphic units: text, path, image and composite objects. This base
// holds what they share: the common attributes (ID, Boundary, Name,
// Visible, CTM, DrawParam, the line attributes, Alpha), the Actions and
// Clips children, their reading and writing, and the effective line style,
// which an object takes from itself, its draw parameter, its clip area and
// its layer, in that order.
//
// Setters store the value, set the attribute's present bit and notify
// (MarkModified) only when the value changes; none validates its value.
// Ownership and threads as CGraphicObject.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CActions.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CGraphicObject.h"

namespace XK {

enum LineJoin : int { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };
enum LineCap : int { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };

class CGraphicUnit : public CGraphicObject {
public:
    static constexpr float kDefaultLineWidth = 0.353f;
    static constexpr float kDefaultMiterLimit = 10.0f;

    CGraphicUnit() : CGraphicObject(kObjectGraphicUnit) {}
    ~CGraphicUnit() override;

    // The plain unit writes and reads nothing; the subclasses do.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ReadNode(XmlNodePtr node) override;
    bool FromXmlString(const std::string& text) override;

    // ---- getters ------------------------------------------------------------
    uint32_t GetDrawParam() const { return m_drawParam; }
    const std::wstring& GetName() const { return m_name; }
    bool IsVisible() const { return m_visible; }
    int GetAlpha() const { return m_alpha; }
    void GetBoundary(OfdBox& box) const { box = m_boundary; }
    OfdBox GetBoundary() const { return m_boundary; }
    void GetCTM(OfdMatrix& matrix) const { matrix = m_ctm; }
    OfdMatrix GetCTM() const { return m_ctm; }
    // Borrowed; null when the object has none.
    CActions* GetActions() const { return m_actions.get(); }
    CClips* GetClips() const { return m_clips.get(); }
    IDrawParamHolder* GetClipArea() const { return m_clipArea; }

    // ---- setters ------------------------------------------------------------
    void SetBoundary(const OfdBox& box);
    void SetVisible(bool visible);
    void SetCTM(const OfdMatrix& matrix);
    void SetLineWidth(float width);
    void SetCap(int cap);
    void SetJoin(int join);
    void SetMiterLimit(float limit);
    void SetDashOffset(float offset);
    void SetAlpha(int alpha);
    // Fewer than two entries change nothing; otherwise the list replaces the
    // stored one and the object is notified whether or not it differs.
    void SetDashPattern(const std::vector<float>& pattern);
    // Empties a non-empty list (the object keeps carrying an empty pattern,
    // which is not written).
    void ClearDashPattern();
    // A new empty action list owned by the object, with the object's owner;
    // null when it has one.
    CActions* CreateActions();
    // The new clip list takes the object's owner.
    CClips* CreateClips();
    // The clip area whose drawing this object is; no notice, no bit.
    void SetClipArea(IDrawParamHolder* clipArea) { m_clipArea = clipArea; }

    // ---- effective line style ---------------------------------------------
    // With inherit false the object's own value (its default when it never
    // carried the attribute). Otherwise the object's value when it carries a
    // usable one (LineWidth above 0; a DashPattern without negative entry),
    // else the value of the draw parameter found for the object's DrawParam,
    // then (text and path objects of a clip area) the clip area's, then the
    // layer's, and finally the object's own. A draw parameter's negative
    // LineWidth sends the lookup along its Relative links to the first
    // positive one. Nothing is cached.
    float GetLineWidth(bool inherit) const;
    int GetJoin(bool inherit) const;
    int GetCap(bool inherit) const;
    float GetMiterLimit(bool inherit) const;
    float GetDashOffset(bool inherit) const;
    std::vector<float> GetDashPattern(bool inherit) const;

    // The effective draw parameter for a draw-parameter attribute: the
    // object's DrawParam, then (text and path objects) the clip area's, then
    // the layer's. Null when none answers.
    const IDrawParamValues* FindInheritedDrawParam(uint32_t attribute) const;

    // Every common member back to its default, mask and parsed flag cleared,
    // Actions and Clips deleted. Owner, layer, clip area and element name
    // stay.
    void Reset();

protected:
    explicit CGraphicUnit(int objectKind) : CGraphicObject(objectKind) {}

    // One common attribute; false when the name is not a common attribute.
    bool ParseCommonAttribute(const std::string& name, const std::wstring& value);
    // Actions or Clips; false when the child is neither (or the object has
    // that child already), so the caller reports it.
    bool ParseCommonChild(XmlNodePtr child, const std::string& name);
    // The element "ofd:" + (name, or defaultName when name is empty) with the
    // common attributes.
    XmlNodePtr WriteCommonAttributes(CSaveContext* context, const std::string& name,
                                     const char* defaultName) const;
    void WriteCommonChildren(CSaveContext* context, XmlNodePtr element) const;
    // Stores the CTM and marks it present without a notice (readers).
    void InitCTM(const OfdMatrix& matrix) {
        m_ctm = matrix;
        SetPresent(kAttrCTM);
    }
    // FromXmlString's work: parse the text, check the root name, reset with
    // resetOwn (the subclass's own reset), notify and ParseNode the root.
    template <typename ResetOwn>
    bool FromXmlStringAs(const std::string& text, const char* rootName, ResetOwn resetOwn);

private:
    float EffectiveLineWidth() const;

    uint32_t m_drawParam = 0;
    std::wstring m_name;
    bool m_visible = true;
    int m_alpha = 255;
    OfdMatrix m_ctm{1, 0, 0, 1, 0, 0};
    OfdBox m_boundary;
    int m_join = kJoinMiter;
    int m_cap = kCapButt;
    float m_lineWidth = kDefaultLineWidth;
    float m_miterLimit = kDefaultMiterLimit;
    float m_dashOffset = 0.0f;
    std::vector<float> m_dashPattern;
    std::unique_ptr<CActions> m_actions;
    std::unique_ptr<CClips> m_clips;
    IDrawParamHolder* m_clipArea = nullptr;
};

template <typename ResetOwn>
bool CGraphicUnit::FromXmlStringAs(const std::string& text, const char* rootName, ResetOwn resetOwn) {
    if (text.empty()) return false;
    XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
    if (!document) return false;
    XmlNodePtr root = XmlGetRootElement(document.get());
    if (!root || XmlGetNodeName(root) != rootName) return false;
    Reset();
    resetOwn();
    MarkModified(true);
    return ParseNode(root);
}

}  // namespace XK
