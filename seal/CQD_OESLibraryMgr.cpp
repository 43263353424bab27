/*
 * Finds seal provider libraries, loads them and answers function lookups by provider name.
 * LoadAllOesLibs runs once over the folders of SearchFolders; GetOesLib collects the candidates of
 * one folder, and LoadCandidate checks, loads, queries and registers each. The libraries sit in a
 * map keyed by name, while a list beside it keeps the order of registration, which the fall-back
 * in ResolveFunction depends on. Lookups made before loading find no provider and give null.
 */
#include "seal/CQD_OESLibraryMgr.h"

#include <unistd.h>

#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "app/IQD_App.h"
#include "app/helpers/AppDirs.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/TextHelpers.h"
#include "ofd/package/CipherProvider.h"
#include "seal/OesProvider.h"

namespace {

const QString kSealLog = QStringLiteral("OFD_Seal");

QString Tr(const char* text) { return QCoreApplication::translate("CQD_OESLibraryMgr", text); }

// The process's current folder for the scope, restored on every path.
class CurrentFolderScope {
public:
    // When getcwd fails m_saved stays empty, which the destructor takes as no folder to go back
    // to.
    CurrentFolderScope() {
        std::vector<char> buffer(4096);
        if (::getcwd(buffer.data(), buffer.size())) m_saved.assign(buffer.data());
    }
    ~CurrentFolderScope() {
        if (!m_saved.empty() && ::chdir(m_saved.c_str()) != 0)
            WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib--current folder not restored"), kSealLog);
    }
    // A copy would change the folder back a second time, at the end of its own life.
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;
    void Enter(const QString& folder) {
        if (::chdir(QFile::encodeName(folder).constData()) != 0)
            WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib--cannot enter ") + folder, kSealLog);
    }

private:
    std::string m_saved;
};

// The sanitizers' runtimes refuse RTLD_DEEPBIND (they could no longer
// intercept the library's calls), so sanitized builds load without it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kDeepBind = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kDeepBind = false;
#else
constexpr bool kDeepBind = true;
#endif
#else
constexpr bool kDeepBind = true;
#endif

// The folder's parts of one variable, in the order they are searched.
void AppendVariableFolders(const QByteArray& value, QStringList& folders) {
    if (value.isEmpty()) return;
    QString text = OesText(value);
    // This has to precede the absolute test, which wants a leading slash here: "\opt\oes" passes
    // only as "/opt/oes".
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;:]")), Qt::SkipEmptyParts)) {
        // A relative folder would be searched from wherever the reader was
        // started: only absolute folders are taken.
        if (!QDir::isAbsolutePath(part)) {
            WriteLog(QStringLiteral("CQD_OESLibraryMgr::LoadAllOesLibs relative folder ignored: ") + part, kSealLog);
            continue;
        }
        if (!parts.contains(part)) parts.append(part);
    }
    // "/a;/b:/a" leaves the parts /a and /b, as the repeat is dropped, and appends /b, then /a.
    // Repeats are dropped within one variable only; a folder named by both is searched twice, and
    // a library giving the same name again ends at the duplicate check in LoadCandidate.
    for (qsizetype i = parts.size() - 1; i >= 0; --i) folders.append(parts[i]);
}

}  // namespace

QString OesText(const QByteArray& raw) {
    // C texts end at their first NUL, whatever length the provider gave.
    const qsizetype nul = raw.indexOf('\0');
    const QByteArray bytes = nul >= 0 ? raw.left(nul) : raw;
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call, so such bytes take the other decoding as a whole.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return AnsiToQString(bytes);
}

CQD_OESLibraryMgr::CQD_OESLibraryMgr(IQD_App* app) : m_app(app) {}

CQD_OESLibraryMgr::~CQD_OESLibraryMgr() {
    // Function pointers obtained from the Resolve methods must not be called from here on. The
    // unload is explicit because destroying a QLibrary does not unload its library.
    for (auto& [name, library] : m_providers) library->unload();
    m_providers.clear();
    m_names.clear();
}

QStringList CQD_OESLibraryMgr::SearchFolders(const QByteArray& oesHome, const QByteArray& oesV2Home,
                                             const QString& appDir) {
    QStringList folders;
    AppendVariableFolders(oesHome, folders);
    AppendVariableFolders(oesV2Home, folders);
    if (!appDir.isEmpty()) {
        const QString plugins = appDir + QStringLiteral("/plugins/seal");
        // Only this folder is tested for existence; a missing folder from the variables simply
        // yields no candidates in GetOesLib.
        if (QFileInfo(plugins).isDir()) folders.append(plugins);
    }
    return folders;
}

void CQD_OESLibraryMgr::LoadAllOesLibs() {
    if (m_loaded) return;
    const QByteArray oesHome = qgetenv("OES_HOME");
    const QByteArray oesV2Home = qgetenv("OESV2_HOME");
    WriteLog(QStringLiteral("OES_HOME----") + OesText(oesHome), kSealLog);
    WriteLog(QStringLiteral("OESV2_HOME----") + OesText(oesV2Home), kSealLog);
    const bool embedded = m_app && m_app->IsEmbedded();
    // The search order matters beyond speed: the first library registered answers for unknown
    // names, and of two with the same name the earlier one stays.
    for (const QString& folder : SearchFolders(oesHome, oesV2Home, GetAppDir(embedded))) GetOesLib(folder);
    // Set even when nothing was found, so a provider installed later is not picked up by calling
    // again.
    m_loaded = true;
}

void CQD_OESLibraryMgr::GetOesLib(const QString& folder) {
    WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib  begin"), kSealLog);
    // Lives until the end of the method, so the folder is put back once, after the last candidate.
    CurrentFolderScope current;

    QStringList candidates;
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(QLatin1String(kOesLibraryName))).isFile()) candidates.append(folder);
    // Subfolders come in the file system's own order, so the order of registration among them is
    // not fixed by their names.
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        QString path = folder;
        if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\'))) path += QLatin1Char('/');
        path += entry;
        if (!QFileInfo(path + QLatin1Char('/') + QLatin1String(kOesLibraryName)).isFile()) continue;
        WriteLog(path, kSealLog);
        candidates.append(path);
    }
    for (const QString& candidate : candidates) {
        // A failed change of folder is only logged; the library is still tried, since its path is
        // passed on in full.
        current.Enter(candidate);
        LoadCandidate(candidate);
    }
    WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib end"), kSealLog);
}

bool CQD_OESLibraryMgr::LoadCandidate(const QString& folder) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(kOesLibraryName);
    WriteLog(path, kSealLog);
    std::string resolved;
    if (!XK::IsTrustedProviderFile(path.toStdWString(), &resolved)) {
        WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib--oes.dll refused: others may write it or its folder"),
                 kSealLog);
        return false;
    }
    // The load takes the path the check handed back, not the one built above. From a successful
    // load on, each refusal must call unload itself, as the unique_ptr frees only the QLibrary
    // object.
    auto library = std::make_unique<QLibrary>(QString::fromStdString(resolved));
    // Hints count only when set before load().
    library->setLoadHints(kDeepBind ? QLibrary::DeepBindHint : QLibrary::LoadHints());
    if (!library->load()) {
        WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib--oes.dll load fail"), kSealLog);
        WriteLog(library->errorString(), kSealLog);
        return false;
    }
    WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib --oes.dll load success"), kSealLog);

    auto info = reinterpret_cast<OES_GetProviderInfo_Fn>(library->resolve("OES_GetProviderInfo"));
    if (!info) {
        WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib--GetProviderInfo missing"), kSealLog);
        library->unload();
        return false;
    }
    std::vector<std::vector<uint8_t>> texts;
    OesCallStage stage = OesCallStage::kNone;
    // The provider function has four outputs, each a buffer and a length; the lambda spreads the
    // two arrays over its eight arguments. On failure, stage only decides whether a line is
    // logged; the library is dropped either way.
    const int result = CallOesOutputs(
        4,
        [info](unsigned char** b, int** l) { return info(b[0], l[0], b[1], l[1], b[2], l[2], b[3], l[3]); },
        texts, &stage);
    if (result != kOesOk) {
        if (stage == OesCallStage::kFirst)
            WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib--GetProviderInfo first faild"), kSealLog);
        library->unload();
        return false;
    }
    WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib--GetProviderInfo first success"), kSealLog);
    WriteLog(QStringLiteral("CQD_Seal_Instance::GetOesLib --GetProviderInfo second success"), kSealLog);

    // The second of the four texts is the key for all later lookups. OesText cuts it at the first
    // NUL, so padding behind the name does not make it a different one.
    const QString name = OesText(QByteArray(reinterpret_cast<const char*>(texts[1].data()),
                                            static_cast<qsizetype>(texts[1].size())));
    if (m_providers.count(name) != 0) {
        // One provider per name: the second library would be loaded and
        // owned by nobody.
        WriteLog(QStringLiteral("CQD_OESLibraryMgr::GetOesLib--duplicate provider ") + name, kSealLog);
        library->unload();
        return false;
    }
    // List and map grow together and only here, so each index below GetProviderCount has its name
    // in m_names.
    m_names.append(name);
    m_providers.emplace(name, std::move(library));
    return true;
}

int CQD_OESLibraryMgr::GetProviderCount() const { return static_cast<int>(m_providers.size()); }

QString CQD_OESLibraryMgr::GetProviderName(int index) const {
    return index >= 0 && index < m_names.size() ? m_names[index] : QString();
}

bool CQD_OESLibraryMgr::HasProvider(const QString& name) const { return m_providers.count(name) != 0; }

QFunctionPointer CQD_OESLibraryMgr::ResolveFunction(const QString& name, const char* function) const {
    // A walk instead of find, because the map compares keys by case. With "Beta" and then "Alpha"
    // registered, "alpha" gets Alpha's function and "Gamma" falls back to Beta's.
    for (const auto& [key, library] : m_providers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
        // A provider that matches but lacks the function gives null; the fall-back is for
        // unmatched names only.
        if (library) return library->resolve(function);
        break;
    }
    if (m_names.isEmpty()) return nullptr;
    const auto first = m_providers.find(m_names.first());
    return first != m_providers.end() && first->second ? first->second->resolve(function) : nullptr;
}

QFunctionPointer CQD_OESLibraryMgr::ResolveLoadedFunction(const QString& name, const char* function) const {
    const auto found = m_providers.find(name);
    return found != m_providers.end() && found->second ? found->second->resolve(function) : nullptr;
}

bool CQD_OESLibraryMgr::CanListSeals(const QString& name) const {
    // Resolve falls back, so for an unknown name the answer is that of the first registered
    // provider.
    auto list = Resolve<OES_GetSealList_Fn>(name, "OES_GetSealList");
    if (!list) return false;
    int length = 0;
    return list(nullptr, &length) == kOesOk;
}

QString CQD_OESLibraryMgr::GetErrorMessage(const QString& name, int code) const {
    // These codes are answered without the library, so their texts work with no provider loaded.
    switch (code) {
    case 0: return Tr("全部验证成功，文档在签章后未修改。");
    case 1: return Tr("加载签章插件失败。");
    case 2: return Tr("验证失败，文档已修改。");
    case 3: return Tr("未选择签章插件，无法验章。");
    case kOesCancelled: return QString();
    default: break;
    }
    // Without this test an empty name would reach the fall-back in Resolve and be explained by the
    // first provider.
    if (name.isEmpty()) return QString();
    auto message = Resolve<OES_GetErrMessage_Fn>(name, "OES_GetErrMessage");
    if (!message) return Tr("签章插件加载失败或不存在。");
    std::vector<uint8_t> bytes;
    // The call's own result is not looked at: no text, for whatever reason, ends in the general
    // message, which for code 77 ends in "77".
    CallOesOutput([message, code](unsigned char* b, int* l) { return message(code, b, l); }, bytes);
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // Texts end at their first NUL, as C strings do.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);
    if (text.isEmpty()) return Tr("未知错误，错误码为%1").arg(code);
    return text;
}
