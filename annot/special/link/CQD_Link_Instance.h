// The link module "OFD_LinkAnnot": files the link handler with the
// annotation handler manager and the link tool ("Link") with the OFD
// provider, and registers its command set (10515 makes "Link" current).
// The manager and the provider own what they were given. GUI thread only.
#pragma once

#include "app/IQD_Instance.h"

class IQD_App;

class CQD_Link_Instance : public IQD_Instance {
public:
    explicit CQD_Link_Instance(IQD_App* app);
    ~CQD_Link_Instance() override;
    CQD_Link_Instance(const CQD_Link_Instance&) = delete;
    CQD_Link_Instance& operator=(const CQD_Link_Instance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_LinkAnnot"); }

private:
    IQD_App* m_app;
};
