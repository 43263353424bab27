// The module factory: the modules made at start-up, in their fixed order,
// and the creators of the modules this program has, by name; and the parts
// of the modules that the main window registers before any module exists.
// With the program's main, the one place that names the concrete modules.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class IQD_App;
class IQD_Instance;
class IQD_PanelMgr;

// Makes the module of a name for the application; null for a name the
// program has no module of.
using InstanceFactory = std::function<IQD_Instance*(const QString& name, IQD_App* app)>;

// The names LoadSubInstances makes, in order: the providers first (the
// other modules find them in their constructors), the text-edit
// annotations last.
const QStringList& StartupInstanceNames();

// The program's own factory.
IQD_Instance* CreateInstanceByName(const QString& name, IQD_App* app);

// The command sets of the document and view framework that exist before
// any module of theirs ("OFD_Find", "OFD_SnapShot").
void RegisterFrameworkCommandSets();
// The side panels this reader offers, with the panel manager's factory.
void RegisterReaderPanels(IQD_PanelMgr* manager);

// The functions above as the shell reaches them. The composition root
// (app/CQD_InstanceFactory.cpp, linked into every program as an object of
// its own) installs them while the program starts, so that the shell's
// library names no module's library; a program without the root has none
// (null members: no modules, no framework command sets, no panels).
struct ProgramParts {
    IQD_Instance* (*createInstance)(const QString& name, IQD_App* app) = nullptr;
    const QStringList& (*startupInstanceNames)() = nullptr;
    void (*registerFrameworkCommandSets)() = nullptr;
    void (*registerPanels)(IQD_PanelMgr* manager) = nullptr;
};
ProgramParts& InstalledProgramParts();
