// The side panels this reader offers, registered with the panel manager's
// factory under their keys. Called once, when the main window makes its
// panel manager.
#pragma once

class IQD_PanelMgr;

void RegisterPanelProxies(IQD_PanelMgr* manager);
