/*
 * Creates template pages and passes real changes of name or order to SetModified; setting an equal
 * value does nothing.
 */
#include "ofd/page/CTemplatePage.h"

namespace XK {

CTemplatePage* CTemplatePage::Create() { return new CTemplatePage(); }

void CTemplatePage::SetName(const std::wstring& name) {
    if (name == m_name) return;
    m_name = name;
    SetModified(true, true);
}

void CTemplatePage::SetZOrder(int zOrder) {
    if (zOrder == m_zOrder) return;
    m_zOrder = zOrder;
    SetModified(true, true);
}

}  // namespace XK
