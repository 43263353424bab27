/*
 * Acts as the meeting point of the OFD side: modules are installed through setters, tools live in
 * a registry, and document events fan out to the registered handlers in the order they registered.
 * Module getters either check that the application still finds the module or ask for it on first
 * use. A separate path keeps an XML event document: while it exists, seal and print records are
 * appended to its root, and a print record also sends the whole text to the main frame. Nearly all
 * state is borrowed pointers; the tools, the file-type controller, the built-in action manager and
 * the event document are the provider's own.
 */
#include "docview/CQD_OFDProviderInstance.h"

#include <algorithm>
#include <string>

#include <QDateTime>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_ActionMgr.h"
#include "docview/CQD_OFD_CoverupToolHandler.h"
#include "docview/CQD_OFD_HandToolHandler.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFD_FileTypeControl.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/package/XmlLayer.h"

namespace {

// The sender the seal records name.
const char kEventSender[] = "KelvaneReaderPer";

std::wstring Wide(const QString& text) { return text.toStdWString(); }

// A new "parameter" element named name holding text.
XK::XmlNodePtr NewParameter(const QString& name, const QString& text) {
    XK::XmlNodePtr parameter = XK::XmlNewElement("parameter");
    XK::XmlSetAttribute(parameter, "name", Wide(name));
    XK::XmlSetText(parameter, Wide(text));
    // The node belongs to no tree yet; it has to be appended by whoever asked for it.
    return parameter;
}

}  // namespace

CQD_OFDProviderInstance::CQD_OFDProviderInstance(IQD_App* app) : m_app(app) {
    // Registration comes first, so code run by the constructors below can already look this
    // provider up. At that point the controller, the tools and the action manager do not exist
    // yet.
    if (IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr)
        providers->SetOFDProvider(this);
    m_control = std::make_unique<CQD_OFD_FileTypeControl>(m_app, nullptr);
    if (m_app) m_app->RegisterFileTypeControl(m_control.get());
    RegisterToolHandler(new CQD_OFD_HandToolHandler(m_app));
    RegisterToolHandler(new CQD_OFD_CoverupToolHandler());
    m_ownActionMgr = std::make_unique<CQD_OFD_ActionMgr>(m_app);
    // Installed through the same setter an outside manager would use; m_ownActionMgr keeps the
    // ownership, m_actionMgr is only the one in use.
    SetActionMgr(m_ownActionMgr.get());
}

CQD_OFDProviderInstance::~CQD_OFDProviderInstance() {
    // The tools go while the rest of the provider is still whole, since deactivating the current
    // one runs tool code.
    m_tools.Clear();
    // Cleared before the reset so that GetActionMgr cannot hand out a deleted manager. A manager
    // installed from outside is left in place.
    if (m_actionMgr == m_ownActionMgr.get()) m_actionMgr = nullptr;
    m_ownActionMgr.reset();
    XK::XmlFreeDocument(m_events);
    // Another provider may have taken the slot meanwhile, so it is emptied only if it still holds
    // this one.
    if (IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr)
        if (providers->GetOFDProvider() == this) providers->SetOFDProvider(nullptr);
}

QString CQD_OFDProviderInstance::GetName() { return QStringLiteral("OFD_Provider"); }

void CQD_OFDProviderInstance::RegisterToolHandler(IQD_ToolHandler* tool) { m_tools.Register(tool); }

IQD_ToolHandler* CQD_OFDProviderInstance::GetToolHandler(const QString& name) { return m_tools.Get(name); }

IQD_ToolHandler* CQD_OFDProviderInstance::GetCurrentToolHandler() { return m_tools.GetCurrent(); }

// Gives the current tool the chance to finish its edit on annot, which must therefore still be
// alive when this is called. Tools that are not current hear nothing.
void CQD_OFDProviderInstance::OnAnnotDeleting(IQD_Base_Document* /*document*/, XK::CAnnot* annot) {
    if (IQD_ToolHandler* current = GetCurrentToolHandler()) current->CommitEdit(annot);
}

void CQD_OFDProviderInstance::SetCurrentTool(const QString& name) {
    // Choosing the tool that is already current stops here, so its state is not disturbed.
    if (name == m_tools.GetCurrentName()) return;
    m_tools.SetCurrent(name);
}

// Null and repeated handlers are ignored; a repeated one would otherwise hear each event twice.
// There is no way to remove a handler, so it must outlive the last broadcast.
void CQD_OFDProviderInstance::RegisterDocEventHandler(IQD_OFD_DocEventHandler* handler) {
    if (!handler) return;
    if (std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end()) return;
    m_handlers.push_back(handler);
}

// Calls one member function, given as a pointer, on each handler. The size is read again on every
// turn: if the second of three handlers registers a fourth, that one is told the same event at i =
// 3. Iterators would be invalidated when the vector grows.
template <typename Event, typename... Args>
void CQD_OFDProviderInstance::Broadcast(Event event, Args... args) {
    // By index: a handler may register another one while it is told.
    for (size_t i = 0; i < m_handlers.size(); ++i) (m_handlers[i]->*event)(args...);
}

void CQD_OFDProviderInstance::BroadcastDocumentOpened(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnDocumentOpened, document);
}
void CQD_OFDProviderInstance::BroadcastDocumentClosing(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnDocumentClosing, document);
}
void CQD_OFDProviderInstance::BroadcastDocumentClosed(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnDocumentClosed, document);
    // The tools forget the document only after every handler has been told, so handlers still find
    // the tools as they were.
    m_tools.ForgetDocument(document);
}
void CQD_OFDProviderInstance::BroadcastDocumentSaving(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnDocumentSaving, document);
}
void CQD_OFDProviderInstance::BroadcastDocumentSaved(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnDocumentSaved, document);
}
void CQD_OFDProviderInstance::BroadcastDocumentActivated(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnDocumentActivated, document);
}
void CQD_OFDProviderInstance::BroadcastDocumentDeactivated(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnDocumentDeactivated, document);
}
void CQD_OFDProviderInstance::BroadcastDocumentPrinting(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnDocumentPrinting, document);
}
void CQD_OFDProviderInstance::BroadcastDocumentExporting(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnDocumentExporting, document);
}
void CQD_OFDProviderInstance::BroadcastPagesChanging(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnPagesChanging, document);
}
void CQD_OFDProviderInstance::BroadcastPageContentChanged(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnPageContentChanged, document);
}
void CQD_OFDProviderInstance::BroadcastViewResized(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnViewResized, document);
}
void CQD_OFDProviderInstance::BroadcastZoomChanged(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnZoomChanged, document);
}
void CQD_OFDProviderInstance::BroadcastLayoutChanged(IQD_Base_Document* document) {
    Broadcast(&IQD_OFD_DocEventHandler::OnLayoutChanged, document);
}
// Reaches the handlers as OnPageVisibilityChanged, and carries a page index and a rendering
// context instead of a document.
void CQD_OFDProviderInstance::BroadcastPageRendering(int pageIndex, XK::CRipContext* context) {
    Broadcast(&IQD_OFD_DocEventHandler::OnPageVisibilityChanged, pageIndex, context);
}

IQD_AnnotHandlerMgr* CQD_OFDProviderInstance::GetAnnotModule() {
    // The stored pointer is trusted only while the application finds the module by name;
    // FindInstance is used as a check here, and its result is not returned.
    if (!m_app || !m_app->FindInstance(QStringLiteral("OFD_BaseAnnot"))) return nullptr;
    return m_annotModule;
}

IQD_PageObjectHandlerMgr* CQD_OFDProviderInstance::GetPageObjectModule() {
    if (!m_app || !m_app->FindInstance(QStringLiteral("OFD_PageObjectOperate"))) return nullptr;
    return m_pageObjectModule;
}

IQD_OFD_FileAttachmentMgr* CQD_OFDProviderInstance::GetAttachmentModule() {
    // GetInstance is called for its side effect: the pointer is read again afterwards, so the
    // module has to call SetAttachmentModule while it is being made. If it does not, null is
    // returned and the next call asks again.
    if (!m_attachmentModule && m_app) m_app->GetInstance(QStringLiteral("OFD_FileAttachment"));
    return m_attachmentModule;
}

IQD_OFD_ExportMgr* CQD_OFDProviderInstance::GetExportModule() {
    if (!m_exportModule && m_app) m_app->GetInstance(QStringLiteral("OFD_Export"));
    return m_exportModule;
}

void CQD_OFDProviderInstance::SetTextEditing(bool editing) {
    // Only a real change reaches the main frame, so repeated calls with the same value cost
    // nothing.
    if (m_textEditing == editing) return;
    m_textEditing = editing;
    if (IQD_MainFrame* mainFrame = m_app ? m_app->GetMainFrame() : nullptr) mainFrame->OnTextEditingChanged(editing);
}

void CQD_OFDProviderInstance::SetBusy(bool busy) {
    // Stored before the pending documents are opened, so that IsBusy already answers false while
    // they open. Every call with false triggers the opening, even if the flag was not set.
    m_busy = busy;
    if (!busy && m_app) m_app->OpenPendingDocuments();
}

void CQD_OFDProviderInstance::SetWindowFactory(
    std::function<IQD_ChildFrame*(CQD_OFD_Document*, const QString&)> windows) {
    m_control->SetWindowFactory(std::move(windows));
}

int CQD_OFDProviderInstance::GetOFDPackageDocNum(const QString& path) {
    return CQD_OFD_Document::CountPackageDocuments(m_app, path);
}

bool CQD_OFDProviderInstance::OpenPackageDocument(const QString& path, int index) {
    return m_control->OpenPackageDocument(path, index);
}

bool CQD_OFDProviderInstance::OpenPackageVersion(const QString& path, int version) {
    return m_control->OpenPackageVersion(path, version);
}

void CQD_OFDProviderInstance::SetEventDocument(bool keep) {
    // The existence of the document is the on/off state. Asking twice to keep it preserves the
    // records gathered so far; switching it off discards them.
    if (keep == (m_events != nullptr)) return;
    if (keep)
        m_events = XK::XmlNewDocument("", "events");
    else {
        XK::XmlFreeDocument(m_events);
        m_events = nullptr;
    }
}

QString CQD_OFDProviderInstance::GetEventDocumentText() {
    std::string text;
    if (!m_events || !XK::XmlSaveToString(m_events, text)) return QString();
    return QString::fromStdString(text);
}

// Takes over event on every path: it ends up in the event document or is freed, so the caller must
// not touch it afterwards.
void CQD_OFDProviderInstance::PostPrintEvent(XK::XmlNodeTag* event) {
    if (!event) return;
    if (!m_events) {
        XK::XmlFreeNode(event);
        return;
    }
    if (!m_title.isEmpty()) XK::XmlAppendChild(event, NewParameter(QStringLiteral("title"), m_title));
    if (!XK::XmlAppendChild(XK::XmlGetRootElement(m_events), event)) {
        XK::XmlFreeNode(event);
        return;
    }
    // The host gets the whole document, not just this record: after two seal records and one
    // print, the text holds three children under the root.
    if (IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr)
        frame->PostHostEvent(QStringLiteral("OnPrint"), GetEventDocumentText());
}

// Builds a Seal element around one event element, which holds a result parameter and perhaps a
// second one. Nothing is sent to the host here; the record travels with the next print event.
void CQD_OFDProviderInstance::PostSealEvent(const QString& result, const QString& action, const QString& name,
                                            const QString& value) {
    if (!m_events) return;
    XK::XmlNodePtr seal = XK::XmlNewElement("Seal");
    XK::XmlNodePtr event = XK::XmlNewElement("event");
    XK::XmlSetAttribute(event, "name", Wide(action));
    XK::XmlSetAttributeA(event, "sender", kEventSender);
    XK::XmlSetAttribute(event, "time",
                        Wide(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    XK::XmlAppendChild(event, NewParameter(QStringLiteral("result"), result));
    // The extra parameter needs both halves; a name with an empty value leaves only the result.
    if (!name.isEmpty() && !value.isEmpty()) XK::XmlAppendChild(event, NewParameter(name, value));
    XK::XmlAppendChild(seal, event);
    if (!XK::XmlAppendChild(XK::XmlGetRootElement(m_events), seal)) XK::XmlFreeNode(seal);
}
