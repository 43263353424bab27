// An open OFD document of the application: the package parser (through an
// envelope parser, which also opens plain packages), the model document,
// the checks made on open (permissions, validity period, namespaces), the
// records of the background page-area scan and the modified flag.
//
// Protected packages are opened through the application's prompt service
// (IQD_App::GetEncryptService): an envelope asks for its password or
// certificate, an Encryptions.xml package has its cipher provider say which
// answer it needs. Answers are remembered in memory for the process, per
// file path (or on the document for one opened from memory), never logged
// or stored, so the same file opens again without a prompt.
//
// GUI thread only; the scan's callback runs on the scan's thread and only
// touches the shared record state, which its mutex guards. Destroying the
// document stops and joins the scan, then closes the parser before the
// seal proxy it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QString>

#include "app/helpers/DocumentPermissions.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/package/IESealProxy.h"
#include "ofd/package/IFileStream.h"

namespace XK {
class CDocument;
class CEnvParser;
class CParser;
}  // namespace XK

struct PageAreaScanState;

class CQD_OFD_ChildFrame;
class CQD_OFD_DisplayView;
class IQD_Annot;
class IQD_OFD_Provider;
class IQD_PageObject;

class CQD_OFD_Document final : public IQD_OFD_Document {
public:
    // Shows a message to the user (a warning box by default).
    using MessageSink = std::function<void(const QString& text)>;

    explicit CQD_OFD_Document(IQD_App* app);
    ~CQD_OFD_Document() override;
    CQD_OFD_Document(const CQD_OFD_Document&) = delete;
    CQD_OFD_Document& operator=(const CQD_OFD_Document&) = delete;

    // Opens document index of the package at path (a version of it when
    // version is not -1); false, with a message for a refused or unreadable
    // document, and nothing kept worth using.
    bool Open(const QString& path, int index = 0, int version = -1);
    // Opens the first document of a package held in memory (copied).
    bool OpenFromMemory(const char* data, qint64 size);

    void SetMessageSink(MessageSink sink) { m_messages = std::move(sink); }
    // The folder the cipher provider library is loaded from (the program
    // folder unless set).
    void SetProviderFolder(const QString& folder) { m_providerFolder = folder; }
    // The number of documents (DocBody entries) of the package at path,
    // unlocking it as Open does: -1 when a prompt was cancelled, -2 when
    // the package cannot be opened.
    static int CountPackageDocuments(IQD_App* app, const QString& path, const QString& providerFolder = {});
    // The package at path opened and unlocked as Open does, no document
    // read yet, with its document count in count (as CountPackageDocuments
    // answers); null when the count is negative. OpenProbed then reads a
    // document of it, so that counting and opening read the package once.
    static std::unique_ptr<CQD_OFD_Document> OpenProbe(IQD_App* app, const QString& path, int& count,
                                                       const QString& providerFolder = {});
    // Open's remaining steps on a document made by OpenProbe.
    bool OpenProbed(int index = 0, int version = -1);

    // Forgets every answer remembered for files (the process keeps them
    // otherwise).
    static void ForgetRememberedAnswers();

    // IQD_Base_Document
    IQD_App* GetApp() override { return m_app; }
    QString GetFilePath() override { return m_filePath; }
    void SetFilePath(const QString& path) override { m_filePath = path; }
    bool IsOfdDocument() override { return true; }
    int GetDocType() override { return 2; }
    QString GetSourceFileName() override { return m_source; }
    bool Save(QString& chosenPath) override;
    bool SaveAs(const QString& path) override;
    // The file a save in place writes: the source itself, or for a symbolic
    // link the file it leads to (the link is kept).
    static QString InPlaceTarget(const QString& source);
    bool SaveToBuffer(QByteArray& buffer) override;
    void SetModified(bool modified = true) override { m_modified = modified; }
    bool IsModified() override { return m_modified; }
    void ClearModified() override { m_modified = false; }
    bool IsUntitled() override { return m_source.isEmpty(); }
    int GetPageCount() override;
    void RefreshPages() override;
    void RestrictPermissions(uint32_t mask) override { m_permissions &= ~mask; }
    uint32_t GetPermissions() override { return m_permissions; }
    bool HasPermission(uint32_t bits) override { return (m_permissions & bits) != 0; }
    int GetPrintCopies() override { return m_printCopies; }
    bool IsContentChanged() override { return m_contentChanged; }
    void SetContentChanged(bool changed) override { m_contentChanged = changed; }
    void UpdateView(bool refresh) override;
    IQD_PageView* GetCurrentPageView() override;
    IQD_PageView* GetPageView(int pageIndex) override;

    // The window that shows the document (its view serves the page views and
    // repaints); null before the window is built and while it goes.
    void SetChildFrame(CQD_OFD_ChildFrame* frame) { m_frame = frame; }
    CQD_OFD_ChildFrame* GetChildFrame() const { return m_frame; }

    // IQD_OFD_Document
    XK::CDocument* GetSdkDocument() override { return m_document; }
    const OFDPageArea* GetPageArea(int pageIndex) override;
    int GetPageAreaRecordCount() override;
    bool IsPageAreaScanDone() override;
    void ClearPageAreas() override;
    bool CheckNamespaces(std::map<std::string, QString>& faults) override;
    bool IsOfdA() override { return m_ofdA; }
    bool IsDestroyAfterReading() override { return m_destroyAfterReading; }
    QString SaveCopyToTempFile() override;
    // The document itself stays protected; SaveCopyToTempFile writes the
    // same copy into a folder only the user can read.
    XK::CStreamRef SaveCopyToMemory() override;
    // The same copy appended to buffer; false when there is none.
    bool SaveCopyToBuffer(QByteArray& buffer);
    // An envelope or an Encryptions.xml package: its file reads only
    // through the prompts and the provider that opened the document.
    bool IsProtected() const { return m_envelope || m_encrypted; }
    void CloseStream() override {}
    bool OpenStream(const QString& path, int flag) override;
    bool RepairNamespacesInto(const QString& target) override;
    XK::CParser* GetParser() override { return m_parser.get(); }
    void UpdateViewRect(const QRect& rect) override;
    QPoint GetContextMenuPoint() override;

    IQD_Annot* GetCurrentAnnot() const override { return m_currentAnnot; }
    void SetCurrentAnnot(IQD_Annot* annot) override { m_currentAnnot = annot; }
    void AddSelectedAnnot(IQD_Annot* annot) override;
    void RemoveSelectedAnnot(IQD_Annot* annot) override;
    void ClearAnnotSelection() override;
    int GetSelectedAnnotCount() const override { return static_cast<int>(m_selectedAnnots.size()); }
    IQD_Annot* GetSelectedAnnot(int index) const override;
    void SetHasUnlockedSeal(bool has) override { m_hasUnlockedSeal = has; }
    bool HasUnlockedSeal() const override { return m_hasUnlockedSeal; }
    void SetUnlockedSeal(IQD_Annot* annot) override { m_unlockedSeal = annot; }
    IQD_Annot* GetUnlockedSeal() const override { return m_unlockedSeal; }

    IQD_PageObject* GetCurrentPageObject() const override { return m_currentPageObject; }
    // A visible page-object property dialog then shows the selection.
    void SetCurrentPageObject(IQD_PageObject* object) override;
    void AddSelectedPageObject(IQD_PageObject* object) override;
    void RemoveSelectedPageObject(IQD_PageObject* object) override;
    void ClearPageObjectSelection() override;
    int GetSelectedPageObjectCount() const override { return static_cast<int>(m_selectedPageObjects.size()); }
    IQD_PageObject* GetSelectedPageObject(int index) const override;

    // The namespace findings made on open while "bCheckNameSpace" is on;
    // true when none (or when the check was not asked for).
    bool GetNamespacesOk() const { return m_namespacesOk; }

private:
    // Open's first steps: the envelope opened and the package unlocked.
    bool OpenPackage(const QString& path);
    bool OpenEnvelope(XK::IFileStream* stream, const QString& path);
    bool UnlockEnvelope(int kind, XK::IFileStream* stream, const QString& path);
    bool UnlockEncryptedPackage(const QString& path);
    bool OpenDocumentAt(int index, int version);
    bool RunChecksOnOpen();
    void StartPageAreaScan(XK::IFileStream* memory);
    void StopPageAreaScan();
    void ShowMessage(const QString& text);
    bool WritePackageTo(const QString& path);
    // Saves the package to path (the source or another file): the saving
    // broadcast, fonts embedded when the preference asks, a locked file
    // refused, then written beside and renamed; the saved broadcast.
    // overSigned: the save goes over the document's own file, whose valid
    // signatures it may break (asked once, see AskBeforeBreakingSignatures).
    bool SaveTo(const QString& path, bool overOwnFile = false);
    // Before the first save of the session over the document's own file
    // that would change a part a valid signature covers: the question
    // "save anyway, Save As, cancel". kSignaturesKept when nothing such is
    // changed (or the question was answered with save or Save As before).
    enum class SignatureAnswer { kSignaturesKept, kSaveAnyway, kSaveAs, kCancel };
    SignatureAnswer AskBeforeBreakingSignatures();
    IQD_OFD_Provider* Provider();
    CQD_OFD_DisplayView* View();

    IQD_App* m_app;
    CQD_OFD_ChildFrame* m_frame = nullptr;
    MessageSink m_messages;
    QString m_providerFolder;
    QString m_filePath;
    QString m_source;
    // Declared in this order so that the parser goes before the envelope
    // parser and both before the seal proxy.
    std::unique_ptr<XK::IESealProxy> m_sealProxy;  // made by the application
    XK::CStreamRef m_memory;
    std::unique_ptr<XK::CEnvParser> m_envParser;
    std::unique_ptr<XK::CParser> m_parser;
    XK::CDocument* m_document = nullptr;
    bool m_envelope = false;
    bool m_cancelled = false;
    bool m_encrypted = false;

    // Answers of a document opened from memory.
    std::map<int, QString> m_memoryAnswers;

    uint32_t m_permissions = kPermissionAll;
    int m_printCopies = -1;
    bool m_modified = false;
    bool m_contentChanged = false;
    bool m_namespacesOk = true;
    bool m_ofdA = false;
    bool m_destroyAfterReading = false;
    // The question before breaking signatures was answered by save or Save
    // As: it is not asked again for this document.
    bool m_signaturesQuestionAnswered = false;

    std::shared_ptr<PageAreaScanState> m_scan;

    IQD_Annot* m_currentAnnot = nullptr;
    std::vector<IQD_Annot*> m_selectedAnnots;
    bool m_hasUnlockedSeal = false;
    IQD_Annot* m_unlockedSeal = nullptr;
    IQD_PageObject* m_currentPageObject = nullptr;
    std::vector<IQD_PageObject*> m_selectedPageObjects;
};
