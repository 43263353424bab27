// A text object ("TextObject", or "Text" as a clip area's drawing): a run of
// characters in one font at one size, held as groups of one TextCode with
// the CGTransform elements that precede it, with its own stroke and fill
// colours. The common graphic-unit part is CGraphicUnit.
//
// The Font attribute is kept as read: a decimal ID gives the Font ID, any
// other text (a font name written instead of an ID) is kept as the Font text
// and written back unchanged.
//
// Ownership: the object owns its colours and groups, a group its transforms
// and text code; all of them notify the text object on change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/page/CCGTransform.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CTextCode.h"

namespace XK {

class CTextObject;

// One TextCode with the transforms before it (a trailing group of
// transforms has no text code).
class CTextCodeGroup {
public:
    explicit CTextCodeGroup(CTextObject* owner) : m_owner(owner) {}

    int GetCGTransformCount() const { return static_cast<int>(m_transforms.size()); }
    CCGTransform* GetCGTransform(int index) const;
    CTextCode* GetTextCode() const { return m_textCode.get(); }
    // Null when the group has a text code.
    CTextCode* CreateTextCode();
    // Before index; appended for a negative index or one not below the count.
    CCGTransform* InsertCGTransform(int index);
    bool RemoveCGTransform(int index);

private:
    friend class CTextObject;
    CTextObject* m_owner;
    std::vector<std::unique_ptr<CCGTransform>> m_transforms;
    std::unique_ptr<CTextCode> m_textCode;
};

class CTextObject : public CGraphicUnit {
public:
    CTextObject() : CGraphicUnit(kObjectText) {}
    ~CTextObject() override;

    static std::unique_ptr<CTextObject> Create() { return std::make_unique<CTextObject>(); }

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ReadNode(XmlNodePtr node) override;
    bool FromXmlString(const std::string& text) override;
    bool ParseNode(XmlNodePtr node) override;

    uint32_t GetFontID() const { return m_fontID; }
    // Also replaces the Font text by the ID in decimal.
    void SetFontID(uint32_t id);
    // The Font attribute as read (UTF-8).
    const std::string& GetFont() const { return m_fontText; }
    float GetSize() const { return m_size; }
    void SetSize(float size);
    float GetHScale() const { return m_hScale; }
    void SetHScale(float scale);
    // 0-3 for 0, 90, 180, 270 degrees.
    int GetReadDirection() const { return m_readDirection; }
    int GetCharDirection() const { return m_charDirection; }
    int GetWeight() const { return m_weight; }
    void SetWeight(int weight);
    bool IsItalic() const { return m_italic; }
    void SetItalic(bool italic);
    bool IsFill() const { return m_fill; }
    void SetFill(bool fill);
    bool IsStroke() const { return m_stroke; }
    void SetStroke(bool stroke);

    int GetTextCodeGroupCount() const { return static_cast<int>(m_groups.size()); }
    CTextCodeGroup* GetTextCodeGroup(int index) const;
    CTextCodeGroup* InsertTextCodeGroup(int index);

    // A new colour of the kind (0-5) given the object's owner and layer; null
    // when the colour exists or the kind is unknown.
    CColor* CreateStrokeColor(int kind);
    CColor* CreateFillColor(int kind);
    // With inherit false the own colour; otherwise the own colour when it
    // evaluates (stroke without, fill with the black default), else the
    // draw parameter's (the object's, the clip area's, the layer's), else
    // its Relative's, else the own one. Borrowed; may be null.
    CColor* GetStrokeColor(bool inherit) const;
    CColor* GetFillColor(bool inherit) const;

private:
    void ResetText();
    CColor* EffectiveColor(bool stroke, bool inherit) const;

    uint32_t m_fontID = 0;
    std::string m_fontText;
    float m_size = 0.0f;
    float m_hScale = 1.0f;
    int m_readDirection = 0;
    int m_charDirection = 0;
    int m_weight = 400;
    bool m_italic = false;
    bool m_fill = true;
    bool m_stroke = false;
    std::unique_ptr<CColor> m_strokeColor;
    std::unique_ptr<CColor> m_fillColor;
    std::vector<std::unique_ptr<CTextCodeGroup>> m_groups;
};

// The effective-colour lookup shared by text and path objects: own colour,
// then the draw parameter found for the object, then its Relative.
CColor* FindEffectiveColor(const CGraphicUnit& object, CColor* own, bool ownCarried, bool ownBlackDefault,
                           uint32_t drawParamBit);

}  // namespace XK
