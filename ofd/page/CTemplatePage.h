// A template page of an OFD document: a page with a Name and a ZOrder
// (0 Body, 1 Foreground, 2 Background).
#pragma once

#include <string>

#include "ofd/page/CPage.h"

namespace XK {

enum TemplateZOrder : int {
    kZOrderBody = 0,
    kZOrderForeground = 1,
    kZOrderBackground = 2,
};

class CTemplatePage : public CPage {
public:
    CTemplatePage() { SetTemplatePage(true); }
    ~CTemplatePage() override = default;

    // A new empty template page: empty Name, ZOrder Background. Owned by the
    // caller.
    static CTemplatePage* Create();

    const std::wstring& GetName() const { return m_name; }
    // Stores the Name without marking anything (Document.xml being read).
    void InitName(const std::wstring& name) { m_name = name; }
    // Stores the Name; a real change marks the page modified and the
    // document's Document.xml changed.
    void SetName(const std::wstring& name);

    int GetZOrder() const { return m_zOrder; }
    void InitZOrder(int zOrder) { m_zOrder = zOrder; }
    void SetZOrder(int zOrder);

private:
    std::wstring m_name;
    int m_zOrder = kZOrderBackground;
};

}  // namespace XK
