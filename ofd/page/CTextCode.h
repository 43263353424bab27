// One "TextCode" element of a text object: a run of characters with the
// position of the first one (X, Y) and the offsets from each character to
// the next (DeltaX, DeltaY; read and written in the "g" repeat form when the
// file used it). Every change notifies the owning text object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofd/document/CSerialObject.h"

namespace XK {

class CGraphicObject;

enum TextCodeAttribute : uint32_t {
    kTextCodeX = 0x1,
    kTextCodeY = 0x2,
    kTextCodeDeltaX = 0x4,
    kTextCodeDeltaY = 0x8,
};

class CTextCode : public CSerialObject {
public:
    explicit CTextCode(CGraphicObject* owner) : m_owner(owner) {}

    // "ofd:TextCode"; both arguments are not used.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Reads X, Y, DeltaX, DeltaY and the text; always true (false for null).
    bool ParseNode(XmlNodePtr element);

    void GetPosition(float& x, float& y) const { x = m_x; y = m_y; }
    bool HasAttribute(uint32_t mask) const { return (m_mask & mask) != 0; }
    bool HasDeltaX() const { return HasAttribute(kTextCodeDeltaX); }
    bool HasDeltaY() const { return HasAttribute(kTextCodeDeltaY); }
    void SetX(float x);
    void SetY(float y);

    int GetDeltaXCount() const { return static_cast<int>(m_deltaX.size()); }
    int GetDeltaYCount() const { return static_cast<int>(m_deltaY.size()); }
    // An index at or past the end reads the last entry; 0 for an empty list.
    float GetDeltaX(int index) const { return Entry(m_deltaX, index); }
    float GetDeltaY(int index) const { return Entry(m_deltaY, index); }
    // Inserts before index (appends for a negative index or one not below
    // the count) and returns the new entry's index.
    int InsertDeltaX(float value, int index);
    int InsertDeltaY(float value, int index);
    // Replace the whole DeltaX or DeltaY list at once (a long run built one
    // insert at a time rebuilds its text at every step); an empty list
    // removes it.
    void SetDeltaXList(std::vector<float> values);
    void SetDeltaYList(std::vector<float> values);
    // The DeltaX / DeltaY text as read, or as rebuilt by InsertDelta*.
    const std::wstring& GetDeltaXText() const { return m_deltaXText; }
    const std::wstring& GetDeltaYText() const { return m_deltaYText; }

    void SetText(const std::wstring& text);
    // The text content as read.
    const std::wstring& GetRawText() const { return m_text; }
    // The display text: texts of six characters or more lose tabs and line
    // feeds, and an escape "\0x" + four hexadecimal digits becomes the
    // character of that code (kept as written when it is no valid character).
    std::wstring GetText() const;

private:
    static float Entry(const std::vector<float>& list, int index);
    int Insert(std::vector<float>& list, std::wstring& text, bool repeatForm, uint32_t bit, float value,
               int index);
    void Notify();

    CGraphicObject* m_owner;
    float m_x = 0.0f;
    float m_y = 0.0f;
    uint32_t m_mask = 0;
    std::vector<float> m_deltaX;
    std::vector<float> m_deltaY;
    std::wstring m_deltaXText;
    std::wstring m_deltaYText;
    bool m_deltaXRepeat = false;
    bool m_deltaYRepeat = false;
    std::wstring m_text;
};

}  // namespace XK
