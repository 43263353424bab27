// The tools of a document kind's provider, filed by name and owned: one is
// current by name (the name is kept even when no tool is filed under it).
// A tool filed under a taken name replaces the old one, which is
// deactivated first when it is current and then deleted; the same tool
// filed again stays as it is. Shared by the OFD and PDF providers.
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include <QString>

class IQD_Base_Document;
class IQD_ToolHandler;

class CQD_ToolRegistry {
public:
    CQD_ToolRegistry() = default;
    ~CQD_ToolRegistry();
    CQD_ToolRegistry(const CQD_ToolRegistry&) = delete;
    CQD_ToolRegistry& operator=(const CQD_ToolRegistry&) = delete;

    // Takes the tool over (null is ignored).
    void Register(IQD_ToolHandler* tool);
    // Null for an empty name and for a name nothing is filed under.
    IQD_ToolHandler* Get(const QString& name) const;
    IQD_ToolHandler* GetCurrent() const { return Get(m_current); }
    const QString& GetCurrentName() const { return m_current; }
    // Deactivates the current tool, keeps the name, activates the tool
    // filed under it.
    void SetCurrent(const QString& name);
    // Tells every tool, current or not, that the document's window closes:
    // a tool may keep a page view of it from its last use.
    void ForgetDocument(IQD_Base_Document* document) const;
    // Deactivates the current tool and deletes every tool.
    void Clear();

private:
    std::vector<std::unique_ptr<IQD_ToolHandler>> m_tools;  // in registration order
    QString m_current;
};
