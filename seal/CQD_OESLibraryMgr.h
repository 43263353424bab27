// The seal provider libraries installed on the machine: each "liboes.so"
// found in the folders named by OES_HOME and OESV2_HOME and in the program
// folder's "plugins/seal" (each folder itself, then its immediate
// subfolders) is loaded once and registered under the company text its
// OES_GetProviderInfo reports. The seal services resolve the OES functions
// through the manager by provider name, and it turns OES result codes into
// user texts.
//
// Provider libraries are outside code. Only a library that nobody else may
// replace is loaded (XK::IsTrustedProviderFile: owned by us or root, in
// folders others cannot write); folders must be absolute. The libraries
// are loaded with QLibrary::DeepBindHint, so a provider's own crypto
// library keeps its own symbols, and unloaded only when the manager goes
// at exit (providers start threads). A provider needs RUNPATH $ORIGIN for
// libraries it ships beside itself: the loader ignores the current folder,
// which is still the candidate folder while it loads (for providers that
// open relative files).
//
// GUI thread only.
#pragma once

#include <map>
#include <memory>

#include <QLibrary>
#include <QString>
#include <QStringList>

class IQD_App;

// The library file of a seal provider.
inline constexpr const char kOesLibraryName[] = "liboes.so";

class CQD_OESLibraryMgr {
public:
    explicit CQD_OESLibraryMgr(IQD_App* app);
    ~CQD_OESLibraryMgr();
    CQD_OESLibraryMgr(const CQD_OESLibraryMgr&) = delete;
    CQD_OESLibraryMgr& operator=(const CQD_OESLibraryMgr&) = delete;

    // Loads the providers of every search folder once; later calls do
    // nothing.
    void LoadAllOesLibs();
    // Loads the providers of one folder: its own library first, then one
    // in each immediate subfolder.
    void GetOesLib(const QString& folder);

    int GetProviderCount() const;
    // The name registered at index (below the count), in registration order.
    QString GetProviderName(int index) const;
    // Exact, case-sensitive.
    bool HasProvider(const QString& name) const;
    // The function of the provider whose name equals name ignoring case;
    // for a name no provider has, the function of the first registered
    // provider. Null without providers or when the library lacks it.
    QFunctionPointer ResolveFunction(const QString& name, const char* function) const;
    template <typename Function>
    Function Resolve(const QString& name, const char* function) const {
        return reinterpret_cast<Function>(ResolveFunction(name, function));
    }
    // The function of the provider registered under exactly name; null for
    // a name that is not loaded (no fall-back to another provider) or when
    // its library lacks the function.
    QFunctionPointer ResolveLoadedFunction(const QString& name, const char* function) const;
    // Whether OES_GetSealList answers 0 to a null buffer (the seal medium is
    // there); false when the function is missing.
    bool CanListSeals(const QString& name) const;
    // The user text of an OES result code.
    QString GetErrorMessage(const QString& name, int code) const;

    // The folders LoadAllOesLibs searches, in order: the parts of
    // OES_HOME, then those of OESV2_HOME (";" or ":" separated, "\" read as
    // "/", empty, relative and repeated parts dropped, each variable's parts
    // from the last to the first), then appDir + "/plugins/seal" when it
    // exists.
    static QStringList SearchFolders(const QByteArray& oesHome, const QByteArray& oesV2Home, const QString& appDir);

private:
    bool LoadCandidate(const QString& folder);

    IQD_App* m_app;
    std::map<QString, std::unique_ptr<QLibrary>> m_providers;
    QStringList m_names;
    bool m_loaded = false;
};

// Provider identity, time and method texts: UTF-8 when the bytes are valid
// UTF-8, else GB18030.
QString OesText(const QByteArray& bytes);
