// The module "OFD_Stamp": at start it files the stamp tool and one stamp
// handler per subtype ("Stamp", then the tool, then "PreSign",
// "DocNumStamp", "DateStamp", "SignStamp", "SignAdjust"), installs the
// stamp service in the OFD provider and empties the folder of generated
// stamp pictures ("tempstamp" of the data folder: its regular files go,
// links are removed and never followed, sub-folders stay). The provider
// and the handler manager own the tool and handlers; the module owns the
// service. GUI thread only.
#pragma once

#include <memory>

#include <QString>

#include "app/IQD_Instance.h"

class CQD_StampToolHandler;
class CQD_Stamp_Interface;
class IQD_App;

class CQD_Stamp_Instance : public IQD_Instance {
public:
    explicit CQD_Stamp_Instance(IQD_App* app);
    ~CQD_Stamp_Instance() override;
    CQD_Stamp_Instance(const CQD_Stamp_Instance&) = delete;
    CQD_Stamp_Instance& operator=(const CQD_Stamp_Instance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_Stamp"); }

    CQD_StampToolHandler* GetStampTool() const { return m_tool; }
    CQD_Stamp_Interface* GetService() const { return m_service.get(); }

private:
    IQD_App* m_app;
    CQD_StampToolHandler* m_tool = nullptr;
    std::unique_ptr<CQD_Stamp_Interface> m_service;
};

// Removes the folder's regular files and links (a link itself, never its
// target); sub-folders and what cannot be removed stay.
void EmptyStampFolder(const QString& folder);
// "tempstamp" of the data folder.
QString TempStampFolder();
