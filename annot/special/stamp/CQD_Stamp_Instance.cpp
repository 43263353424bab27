#include "annot/special/stamp/CQD_Stamp_Instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/stamp/CQD_StampAnnotHandler.h"
#include "annot/special/stamp/CQD_StampToolHandler.h"
#include "annot/special/stamp/CQD_Stamp_Interface.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/AppDirs.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Provider.h"

QString TempStampFolder() { return GetDataDir() + QStringLiteral("/tempstamp"); }

void EmptyStampFolder(const QString& folder) {
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) QFile::remove(entry.absoluteFilePath());
    // Links (to files or folders) go as links; their targets stay.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.isSymLink()) QFile::remove(entry.absoluteFilePath());
}

CQD_Stamp_Instance::CQD_Stamp_Instance(IQD_App* app) : m_app(app) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    IQD_AnnotHandlerMgr* annots = provider ? provider->GetAnnotModule() : nullptr;
    if (annots) annots->RegisterHandler(new CQD_StampAnnotHandler(app, QStringLiteral("Stamp")));
    if (provider) {
        m_tool = new CQD_StampToolHandler(app);
        provider->RegisterToolHandler(m_tool);
    }
    if (annots)
        for (const char* subtype : {"PreSign", "DocNumStamp", "DateStamp", "SignStamp", "SignAdjust"})
            annots->RegisterHandler(new CQD_StampAnnotHandler(app, QLatin1String(subtype)));
    m_service = std::make_unique<CQD_Stamp_Interface>(app);
    if (provider) provider->SetStampService(m_service.get());
    EmptyStampFolder(TempStampFolder());
}

CQD_Stamp_Instance::~CQD_Stamp_Instance() {
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    if (provider && provider->GetStampService() == m_service.get()) provider->SetStampService(nullptr);
}
