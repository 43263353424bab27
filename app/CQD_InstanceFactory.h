// The module factory: the modules made at start-up, in their fixed order,
// and the creators of the modules this program has, by name.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class IQD_App;
class IQD_Instance;

// Makes the module of a name for the application; null for a name the
// program has no module of.
using InstanceFactory = std::function<IQD_Instance*(const QString& name, IQD_App* app)>;

// The names LoadSubInstances makes, in order: the providers first (the
// other modules find them in their constructors), the text-edit
// annotations last.
const QStringList& StartupInstanceNames();

// The program's own factory.
IQD_Instance* CreateInstanceByName(const QString& name, IQD_App* app);
