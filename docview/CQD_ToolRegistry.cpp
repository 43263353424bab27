#include "docview/CQD_ToolRegistry.h"

#include <algorithm>

#include "docview/IQD_ToolHandler.h"

CQD_ToolRegistry::~CQD_ToolRegistry() { Clear(); }

void CQD_ToolRegistry::Register(IQD_ToolHandler* tool) {
    if (!tool) return;
    std::unique_ptr<IQD_ToolHandler> owned(tool);
    const QString name = tool->GetName();
    auto taken = std::find_if(m_tools.begin(), m_tools.end(),
                              [&](const std::unique_ptr<IQD_ToolHandler>& t) { return t->GetName() == name; });
    if (taken == m_tools.end()) {
        m_tools.push_back(std::move(owned));
        return;
    }
    if (taken->get() == tool) {
        owned.release();  // the same tool again: already filed
        return;
    }
    if (!name.isEmpty() && name == m_current) (*taken)->Deactivate();
    *taken = std::move(owned);
}

IQD_ToolHandler* CQD_ToolRegistry::Get(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (const auto& tool : m_tools)
        if (tool->GetName() == name) return tool.get();
    return nullptr;
}

void CQD_ToolRegistry::SetCurrent(const QString& name) {
    if (IQD_ToolHandler* old = GetCurrent()) old->Deactivate();
    m_current = name;
    if (IQD_ToolHandler* tool = GetCurrent()) tool->Activate();
}

void CQD_ToolRegistry::ForgetDocument(IQD_Base_Document* document) const {
    for (const auto& tool : m_tools) tool->ForgetDocument(document);
}

void CQD_ToolRegistry::Clear() {
    if (IQD_ToolHandler* current = GetCurrent()) current->Deactivate();
    m_tools.clear();
}
