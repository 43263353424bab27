#include "docview/CQD_OFD_Document.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <mutex>

#include <QDir>
#include <QFile>

#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_EncryptMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_SealTransition.h"
#include "app/PreferenceKeys.h"
#include "app/helpers/AppDirs.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/FileHelpers.h"
#include "app/helpers/TextHelpers.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CExtension.h"
#include "ofd/document/CExtensions.h"
#include "ofd/document/CPageAreaScans.h"
#include "ofd/document/SignedPartChanges.h"
#include "ofd/document/getPageAreadata.h"
#include "ofd/package/CEncrypter.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CEnvParser.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CipherProvider.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/SaveOptions.h"

// What the scan reports, shared between the document and the scan's
// callback (which outlives neither the scan nor, through the shared
// pointer, this state).
struct PageAreaScanState {
    std::mutex mutex;
    std::map<int, OFDPageArea> records;  // guarded by mutex
    std::atomic<int> count{0};
    std::atomic<bool> done{false};
    std::atomic<bool> closing{false};
};

namespace {

// One remembered answer: a password, or a certificate file with its
// password. Kept in memory only.
struct Answer {
    QString password;
    QString certificateFile;
    QString certificatePassword;
};

// Answers by native file path, for envelopes and for Encryptions.xml
// packages.
std::map<QString, Answer>& EnvelopeAnswers() {
    static std::map<QString, Answer> answers;
    return answers;
}
std::map<QString, Answer>& PackageAnswers() {
    static std::map<QString, Answer> answers;
    return answers;
}

// The scan's callback: files each page's record and ends the scan once the
// document is closing. Destroyed by the scan when it ends.
class CPageAreadata final : public XK::getPageAreadata {
public:
    explicit CPageAreadata(std::shared_ptr<PageAreaScanState> state) : m_state(std::move(state)) {}
    ~CPageAreadata() override { m_state->done = true; }

    int OnPageArea(const std::string& /*tag*/, int pageIndex, std::unique_ptr<XK::CPageArea> area, float x,
                   float y, float width, float height) override {
        if (m_state->closing) return XK::kPageAreaScanStop;
        OFDPageArea record;
        record.rotation = area && area->HasRotate() ? area->GetRotate() : 0;
        record.x = x;
        record.y = y;
        record.width = width;
        record.height = height;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            if (m_state->records.insert_or_assign(pageIndex, record).second) ++m_state->count;
        }
        return 0;
    }

private:
    std::shared_ptr<PageAreaScanState> m_state;
};

std::wstring Native(const QString& path) { return path.toStdWString(); }

// Whether any extension of the document carries the property
// "DestroyAfterReading" with the value "1".
bool AsksDestroyAfterReading(XK::CDocument* document) {
    XK::CExtensions* extensions = document ? document->GetExtensions() : nullptr;
    if (!extensions) return false;
    for (int i = 0; i < extensions->GetCount(); ++i) {
        const XK::CExtension* extension = extensions->GetExtension(i);
        if (!extension) continue;
        for (const XK::CExtendProperty& property : extension->GetProperties())
            if (property.GetName() == L"DestroyAfterReading" && property.GetValue() == L"1") return true;
    }
    return false;
}

// Appends every byte of stream to buffer.
bool AppendStream(XK::IFileStream* stream, QByteArray& buffer) {
    if (!stream) return false;
    const XK::FileSize size = stream->GetSize();
    if (size <= 0 || size > std::numeric_limits<int>::max() - buffer.size()) return false;
    const qsizetype start = buffer.size();
    buffer.resize(start + static_cast<qsizetype>(size));
    if (XK::ReadExact(stream, buffer.data() + start, 0, static_cast<size_t>(size))) return true;
    buffer.resize(start);
    return false;
}

}  // namespace

CQD_OFD_Document::CQD_OFD_Document(IQD_App* app) : m_app(app) {}

CQD_OFD_Document::~CQD_OFD_Document() {
    StopPageAreaScan();
    m_parser.reset();
    m_envParser.reset();
}

int CQD_OFD_Document::CountPackageDocuments(IQD_App* app, const QString& path, const QString& providerFolder) {
    int count = -2;
    OpenProbe(app, path, count, providerFolder);
    return count;
}

std::unique_ptr<CQD_OFD_Document> CQD_OFD_Document::OpenProbe(IQD_App* app, const QString& path, int& count,
                                                              const QString& providerFolder) {
    auto probe = std::make_unique<CQD_OFD_Document>(app);
    probe->m_providerFolder = providerFolder;
    if (!probe->OpenPackage(path)) {
        count = probe->m_cancelled ? -1 : -2;
        return nullptr;
    }
    count = probe->m_parser->GetDocumentCount();
    return probe;
}

bool CQD_OFD_Document::OpenPackage(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    m_source = path;
    m_filePath = path;
    m_sealProxy = m_app ? m_app->CreateSealProxy() : nullptr;
    return OpenEnvelope(nullptr, path) && UnlockEncryptedPackage(path);
}

bool CQD_OFD_Document::OpenProbed(int index, int version) {
    if (!m_parser || m_document) return false;
    if (!OpenDocumentAt(index, version)) return false;
    if (!RunChecksOnOpen()) return false;
    StartPageAreaScan(nullptr);
    return true;
}

void CQD_OFD_Document::ForgetRememberedAnswers() {
    EnvelopeAnswers().clear();
    PackageAnswers().clear();
}

void CQD_OFD_Document::ShowMessage(const QString& text) {
    if (m_messages) {
        m_messages(text);
        return;
    }
    ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr, text, kIconWarning);
}

bool CQD_OFD_Document::Open(const QString& path, int index, int version) {
    return OpenPackage(path) && OpenProbed(index, version);
}

bool CQD_OFD_Document::OpenFromMemory(const char* data, qint64 size) {
    if (!data || size <= 0) return false;
    m_memory = XK::CreateMemoryStreamCopy(data, static_cast<size_t>(size));
    if (!m_memory) return false;
    m_sealProxy = m_app ? m_app->CreateSealProxy() : nullptr;
    if (!OpenEnvelope(m_memory.Get(), QString())) return false;
    if (!UnlockEncryptedPackage(QString())) return false;
    if (!OpenDocumentAt(0, -1)) return false;
    if (!RunChecksOnOpen()) return false;
    StartPageAreaScan(m_memory.Get());
    return true;
}

bool CQD_OFD_Document::OpenEnvelope(XK::IFileStream* stream, const QString& path) {
    m_envParser.reset(XK::CreateEnvParser());
    const int kind = stream ? m_envParser->Open(stream) : m_envParser->OpenFile(Native(path));
    if (kind == XK::kEnvelopeOpenFailed) return false;
    if (kind == XK::kEnvelopeOpenPassword || kind == XK::kEnvelopeOpenCertificate) {
        if (!UnlockEnvelope(kind, stream, path)) return false;
        m_envelope = true;
    } else if (kind != XK::kEnvelopeOpenPlain) {
        return false;
    }
    m_parser.reset(m_envParser->CreateParser(m_sealProxy.get()));
    return m_parser != nullptr;
}

bool CQD_OFD_Document::UnlockEnvelope(int kind, XK::IFileStream* stream, const QString& path) {
    const bool byPassword = kind == XK::kEnvelopeOpenPassword;
    auto check = [&](const Answer& answer) {
        QByteArray ansi = QStringToAnsi(byPassword ? answer.password : answer.certificatePassword);
        bool passed;
        if (byPassword)
            passed = !answer.password.isEmpty() &&
                     m_envParser->CheckPassword(ansi.constData(), static_cast<size_t>(ansi.size()));
        else
            passed = !answer.certificateFile.isEmpty() &&
                     m_envParser->CheckCertificate(Native(answer.certificateFile), ansi.constData());
        // The password's bytes do not outlive the check.
        if (!ansi.isEmpty()) XK::WipeBytes(ansi.data(), static_cast<size_t>(ansi.size()));
        return passed;
    };
    // A remembered answer first; one that no longer opens is forgotten.
    if (!path.isEmpty()) {
        auto filed = EnvelopeAnswers().find(path);
        if (filed != EnvelopeAnswers().end()) {
            if (check(filed->second)) return true;
            EnvelopeAnswers().erase(filed);
        }
    }
    IQD_EncryptMgr* prompts = m_app ? m_app->GetEncryptService() : nullptr;
    if (!prompts) return false;
    Answer answer;
    if (byPassword) {
        answer.password = stream ? prompts->PromptEnvelopePassword(stream) : prompts->PromptEnvelopePassword(path);
    } else if (stream) {
        prompts->PromptEnvelopeCertificate(stream, answer.certificateFile, answer.certificatePassword);
    } else {
        prompts->PromptEnvelopeCertificate(path, answer.certificateFile, answer.certificatePassword);
    }
    const bool cancelled = byPassword ? answer.password.isEmpty()
                                      : answer.certificateFile.isEmpty() || answer.certificatePassword.isEmpty();
    if (cancelled) {
        m_cancelled = true;
        m_app->SetShowMessagesFlag(false);
        return false;
    }
    if (!check(answer)) return false;
    if (!path.isEmpty()) EnvelopeAnswers()[path] = answer;
    return true;
}

bool CQD_OFD_Document::UnlockEncryptedPackage(const QString& path) {
    XK::CEncrypterMgr* manager = m_parser->GetEncrypterMgr();
    XK::CEncrypter* encrypter = manager ? manager->GetDefaultEncrypter() : nullptr;
    if (!encrypter) return true;
    m_encrypted = true;
    const QString folder = m_providerFolder.isEmpty() ? GetAppDir() : m_providerFolder;
    // Without a provider library the built-in cipher may still serve the
    // package: InitProvider tells.
    encrypter->LoadProviderFromFolder(Native(folder));
    const int need = encrypter->InitProvider();
    if (need != XK::kInitReady) {
        if (need != XK::kProviderNeedsPassword && need != XK::kProviderNeedsCertificate) return false;
        const bool byPassword = need == XK::kProviderNeedsPassword;
        auto open = [&](const Answer& answer) {
            return byPassword ? encrypter->OpenWithPassword(answer.password.toStdWString())
                              : encrypter->OpenWithCertificate(answer.certificateFile.toStdWString(),
                                                               answer.certificatePassword.toStdWString());
        };
        std::map<QString, Answer>& filedAnswers = PackageAnswers();
        bool unlocked = false;
        if (!path.isEmpty()) {
            auto filed = filedAnswers.find(path);
            if (filed != filedAnswers.end()) {
                unlocked = open(filed->second);
                if (!unlocked) filedAnswers.erase(filed);
            }
        }
        if (!unlocked) {
            IQD_EncryptMgr* prompts = m_app ? m_app->GetEncryptService() : nullptr;
            if (!prompts) return false;
            Answer answer;
            const bool accepted = byPassword ? prompts->PromptPassword(encrypter) : prompts->PromptCertificate(encrypter);
            if (!accepted) {
                m_cancelled = true;
                m_app->SetShowMessagesFlag(false);
                return false;
            }
            if (byPassword)
                prompts->GetPassword(answer.password);
            else
                prompts->GetCertificate(answer.certificateFile, answer.certificatePassword);
            if (!path.isEmpty()) filedAnswers[path] = answer;
        }
    }
    return m_parser->LoadEntryFileDecrypted();
}

bool CQD_OFD_Document::OpenDocumentAt(int index, int version) {
    if (index < 0 || index >= m_parser->GetDocumentCount()) return false;
    m_document = m_parser->GetDocument(XK::DocRef{index, version});
    return m_document != nullptr;
}

bool CQD_OFD_Document::RunChecksOnOpen() {
    const DocumentPermissions permissions = ReadDocumentPermissions(m_document);
    m_permissions = permissions.bits;
    m_printCopies = permissions.printCopies;
    if (permissions.outsidePeriod) {
        ShowMessage(OutsideValidPeriodText());
        if (m_app) m_app->SetShowMessagesFlag(false);
        return false;
    }
    IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr;
    const QString key = QStringLiteral("bCheckNameSpace");
    if (settings && settings->Value(key, PreferenceDefault(key), kGroupPreferences).toBool()) {
        std::map<std::string, QString> faults;
        m_namespacesOk = CheckNamespaces(faults);
    }
    m_ofdA = QString::fromStdWString(m_parser->GetDocType()).toUpper() == QLatin1String("OFD-A");
    m_destroyAfterReading = AsksDestroyAfterReading(m_document);
    return true;
}

bool CQD_OFD_Document::CheckNamespaces(std::map<std::string, QString>& faults) {
    if (!m_parser) return false;
    struct Sink final : XK::CNSLog {
        explicit Sink(std::map<std::string, QString>& out) : faults(out) {}
        int32_t Report(const std::string& entryName, const std::wstring& message) override {
            faults[entryName] = QString::fromStdWString(message);
            return 0;
        }
        std::map<std::string, QString>& faults;
    } sink(faults);
    return m_parser->CheckNamespaces(&sink);
}

int CQD_OFD_Document::GetPageCount() { return m_document ? m_document->GetPageCount() : 0; }

void CQD_OFD_Document::StartPageAreaScan(XK::IFileStream* memory) {
    StopPageAreaScan();
    // The scan reads the zip as stored: an envelope's inner package and an
    // Encryptions.xml package (which the library refuses) get no records.
    if (m_envelope || m_encrypted || !m_document) return;
    m_scan = std::make_shared<PageAreaScanState>();
    auto callback = std::make_unique<CPageAreadata>(m_scan);
    bool started = false;
    if (memory) {
        XK::IFileStream* reference = memory->Retain();
        started = m_document->StartPageAreaScan(reference, std::move(callback));
        // The package in memory is a zip, so a refusal leaves the reference ours.
        if (!started) reference->Release();
    } else {
        started = m_document->StartPageAreaScanFromFile(Native(m_source), std::move(callback));
    }
    if (!started) m_scan->done = true;
}

void CQD_OFD_Document::StopPageAreaScan() {
    if (!m_scan) return;
    m_scan->closing = true;
    if (m_document) m_document->StopPageAreaScans();
    m_scan->done = true;
}

const OFDPageArea* CQD_OFD_Document::GetPageArea(int pageIndex) {
    if (!m_scan) return nullptr;
    std::lock_guard<std::mutex> lock(m_scan->mutex);
    auto found = m_scan->records.find(pageIndex);
    return found == m_scan->records.end() ? nullptr : &found->second;
}

int CQD_OFD_Document::GetPageAreaRecordCount() { return m_scan ? m_scan->count.load() : 0; }

bool CQD_OFD_Document::IsPageAreaScanDone() { return !m_scan || m_scan->done; }

void CQD_OFD_Document::ClearPageAreas() {
    StopPageAreaScan();
    if (!m_scan) return;
    std::lock_guard<std::mutex> lock(m_scan->mutex);
    m_scan->records.clear();
    m_scan->count = 0;
}

bool CQD_OFD_Document::WritePackageTo(const QString& path) {
    if (!m_parser) return false;
    // An envelope is wrapped again with its own key and description, so
    // that the file opens with the same password or certificate.
    if (m_envelope) return XK::SaveEnvelopeToFile(m_envParser.get(), m_parser.get(), Native(path));
    return XK::SavePackageToFile(m_parser.get(), Native(path), XK::SaveOptions{});
}

CQD_OFD_DisplayView* CQD_OFD_Document::View() { return m_frame ? m_frame->GetOFDDisplayView() : nullptr; }

void CQD_OFD_Document::RefreshPages() {
    if (CQD_OFD_DisplayView* view = View()) view->ClearTextSelections();
}

void CQD_OFD_Document::UpdateView(bool refresh) {
    if (CQD_OFD_DisplayView* view = View()) view->UpdateView(refresh);
}

QPoint CQD_OFD_Document::GetContextMenuPoint() {
    CQD_OFD_DisplayView* view = View();
    return view ? view->GetContextMenuPoint() : QPoint();
}

void CQD_OFD_Document::UpdateViewRect(const QRect& rect) {
    if (CQD_OFD_DisplayView* view = View()) view->UpdateViewRect(rect);
}

IQD_PageView* CQD_OFD_Document::GetCurrentPageView() {
    CQD_OFD_DisplayView* view = View();
    return view ? view->GetCurrentPageView() : nullptr;
}

IQD_PageView* CQD_OFD_Document::GetPageView(int pageIndex) {
    CQD_OFD_DisplayView* view = View();
    return view ? view->GetPageView(pageIndex) : nullptr;
}

IQD_OFD_Provider* CQD_OFD_Document::Provider() {
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

bool CQD_OFD_Document::Save(QString& chosenPath) {
    chosenPath = m_filePath;
    if (IsUntitled()) {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        const QString path = ShowSaveFileDialog(m_app, nullptr, QString(), desktop, {QStringLiteral("ofd")});
        if (path.isEmpty()) return false;
        chosenPath = path;
        return SaveAs(path);
    }
    return SaveTo(InPlaceTarget(m_source), true);
}

QString CQD_OFD_Document::InPlaceTarget(const QString& source) {
    // A document opened through a symbolic link is saved into the file the
    // link leads to, and the link stays; the writer itself never writes
    // through a link, so this is the one place that follows it.
    std::error_code error;
    const std::filesystem::path path(Native(source));
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return source;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? source : QString::fromStdWString(target.wstring());
}

bool CQD_OFD_Document::SaveTo(const QString& path, bool overOwnFile) {
    if (path.isEmpty() || !m_document) return false;
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastDocumentSaving(this);
    IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr;
    const QString embedKey = QStringLiteral("bSaveasEmbedFont");
    if (settings && settings->Value(embedKey, PreferenceDefault(embedKey), kGroupPreferences).toBool())
        m_document->EmbedFonts();
    if (overOwnFile) {
        switch (AskBeforeBreakingSignatures()) {
        case SignatureAnswer::kCancel:
            return false;
        case SignatureAnswer::kSaveAs: {
            // The changes go into a new file; the signed one stays whole.
            IQD_MainFrame* main = m_app ? m_app->GetMainFrame() : nullptr;
            return main && main->SaveDocumentAs(QString());
        }
        case SignatureAnswer::kSaveAnyway:
        case SignatureAnswer::kSignaturesKept:
            break;
        }
    }
    if (IsFileLocked(path)) {
        ShowMessage(QObject::tr("无法保存为此文档。它可能是只读的，或者正在其他应用程序使用。请重命名文档或者在其他文件夹下保存。"));
        return false;
    }
    if (!WritePackageTo(path)) {
        ShowMessage(QStringLiteral("文档保存失败！"));
        return false;
    }
    ClearModified();
    m_contentChanged = false;
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastDocumentSaved(this);
    return true;
}

CQD_OFD_Document::SignatureAnswer CQD_OFD_Document::AskBeforeBreakingSignatures() {
    if (m_signaturesQuestionAnswered || !m_parser || !m_document || !m_document->GetSignatures() ||
        m_document->GetSignatures()->GetSignCount() == 0)
        return SignatureAnswer::kSignaturesKept;
    IQD_SealTransition* seals = m_app ? m_app->GetSealTransition() : nullptr;
    if (!seals) return SignatureAnswer::kSignaturesKept;
    // The package as this save writes it, against the parts each signature
    // covers; only signatures that verify now count.
    const XK::CStreamRef written = XK::SavePackageToMemory(m_parser.get(), XK::SaveOptions{});
    QStringList parts;
    for (const XK::SignedPartChange& change : XK::FindSignedPartChanges(m_document, written.Get())) {
        // A signature that would name no new part is not verified: the
        // question is the same (documents of many signatures over one part).
        const bool adds = std::any_of(change.parts.begin(), change.parts.end(), [&parts](const std::wstring& part) {
            return !parts.contains(QString::fromStdWString(part));
        });
        if (!adds || !seals->IsSignatureValid(change.sign)) continue;
        for (const std::wstring& part : change.parts) {
            const QString name = QString::fromStdWString(part);
            if (!parts.contains(name)) parts.append(name);
        }
    }
    if (parts.isEmpty()) return SignatureAnswer::kSignaturesKept;
    const QString text =
        QObject::tr("本文档的签章或签名保护了保存将改写的内容：%1。\n保存后这些签章或签名将验证失败。\n\n"
                    "仍然保存，另存为新文件（原文件保持不变），还是取消？")
            .arg(parts.join(QStringLiteral("、")));
    const int answer = ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr, text, kIconWarning,
                                      {QObject::tr("保存"), QObject::tr("另存为"), QObject::tr("取消")},
                                      {kMessageBoxYes, kMessageBoxNo, kMessageBoxCancel});
    if (answer == kMessageBoxYes) {
        m_signaturesQuestionAnswered = true;
        return SignatureAnswer::kSaveAnyway;
    }
    if (answer == kMessageBoxNo) {
        m_signaturesQuestionAnswered = true;
        return SignatureAnswer::kSaveAs;
    }
    return SignatureAnswer::kCancel;
}

bool CQD_OFD_Document::SaveAs(const QString& path) {
    if (!SaveTo(path)) return false;
    m_source = path;
    m_filePath = path;
    return true;
}

bool CQD_OFD_Document::SaveToBuffer(QByteArray& buffer) {
    if (!m_parser) return false;
    // An envelope stays an envelope: its inner package never leaves plain.
    const XK::CStreamRef saved = m_envelope ? XK::SaveEnvelopeToMemory(m_envParser.get(), m_parser.get())
                                            : XK::SavePackageToMemory(m_parser.get(), XK::SaveOptions{});
    return AppendStream(saved.Get(), buffer);
}

XK::CStreamRef CQD_OFD_Document::SaveCopyToMemory() {
    if (!m_parser) return {};
    // An Encryptions.xml package is written deciphered; the document stays
    // protected and saves so.
    return XK::SavePlainCopyToMemory(m_parser.get());
}

bool CQD_OFD_Document::SaveCopyToBuffer(QByteArray& buffer) { return AppendStream(SaveCopyToMemory().Get(), buffer); }

QString CQD_OFD_Document::SaveCopyToTempFile() {
    QByteArray bytes;
    if (!SaveCopyToBuffer(bytes)) return QString();
    const QString folder = CreateTempDir();
    if (folder.isEmpty()) return QString();
    const QString path = QDir(folder).filePath(QStringLiteral("temp.ofd"));
    XK::CSafeFile file;
    if (!file.Open(QFile::encodeName(path).toStdString()) ||
        !file.Write(bytes.constData(), static_cast<size_t>(bytes.size())) || !file.Commit()) {
        RemoveDirRecursive(folder);
        return QString();
    }
    return path;
}

bool CQD_OFD_Document::RepairNamespacesInto(const QString& target) {
    if (!m_parser || target.isEmpty()) return false;
    // The repaired package is first written to a file of its own beside the
    // target (made exclusively, so no other file of that name is taken over,
    // and in a folder that exists whenever the target can be written).
    const std::wstring temporary = XK::OpenSiblingTempFile(Native(target));
    if (temporary.empty()) return false;
    bool ok = false;
    {
        XK::CStreamRef output = XK::OpenSiblingTempStream(temporary);
        ok = output && m_parser->RepairNamespaces(output.Get()) == 1 && output->Flush();
    }
    if (ok) {
        // The repaired package is read again and written beside the target,
        // which it then replaces.
        std::unique_ptr<XK::CParser> repaired(XK::CreateParser(temporary));
        ok = repaired && XK::SavePackageToFile(repaired.get(), Native(target), XK::SaveOptions{});
    }
    QFile::remove(QString::fromStdWString(temporary));
    return ok;
}

bool CQD_OFD_Document::OpenStream(const QString& path, int flag) {
    if (!m_parser || path.isEmpty()) return false;
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(Native(path), XK::kFileReadOnly));
    if (!stream) return false;
    if (m_envelope) {
        // The envelope's inner package lives in memory; only the envelope's
        // own file can be taken up again.
        return flag == 1 && m_envParser->Reopen(stream.Get());
    }
    XK::CPackageArchive* archive = m_parser->GetArchive();
    if (!archive) return false;
    if (flag == 1) {
        m_parser->SetSourceStream(stream.Get());
        return archive->GetSourceStream() == stream.Get();
    }
    m_parser->Reopen(stream.Get());
    if (archive->GetSourceStream() != stream.Get()) return false;
    UpdateView(true);
    return true;
}
