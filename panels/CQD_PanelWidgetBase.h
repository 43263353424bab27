// The common base of the side panels' page widgets: made with the
// application object, the proxy that made it and the parent (the panel
// container, which owns it); it keeps the proxy for GetProxy without
// owning it. GUI thread only.
#pragma once

#include "app/IQD_PanelProxy.h"

class IQD_App;

class CQD_PanelWidgetBase : public IQD_PanelWidget {
public:
    CQD_PanelWidgetBase(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
        : IQD_PanelWidget(parent), m_app(app), m_proxy(proxy) {}

    IQD_PanelProxy* GetProxy() override { return m_proxy; }
    IQD_App* App() const { return m_app; }

private:
    IQD_App* m_app;
    IQD_PanelProxy* m_proxy;
};
