// The common base of the side panels' proxies: the application object and
// the current document (neither owned), the key's caption and the window
// kinds it is offered to from the table of panel keys, and the bodies that
// every proxy shares: InitPanel and StopPanel pass on to the page of this
// key in the given container, GetDocument and SetDocument read and replace
// the document. A proxy adds CreateWidget (and may override the rest).
//
// Keys and captions go through the translation function (context
// "IQD_PanelProxy"), as everything that compares keys does. GUI thread
// only; the panel manager owns the proxies, the container the widgets.
#pragma once

#include "app/IQD_PanelProxy.h"

class IQD_App;

// The panel keys. "MultilVersionPanel" is spelled so in the UI
// description and the settings.
inline constexpr const char kSemanticTreePanel[] = "SemanticTreePanel";
inline constexpr const char kThumbnailPanel[] = "ThumbnailPanel";
inline constexpr const char kOutlinePanel[] = "OutlinePanel";
inline constexpr const char kBookmarkPanel[] = "BookmarkPanel";
inline constexpr const char kLayerPanel[] = "LayerPanel";
inline constexpr const char kMultiVersionPanel[] = "MultilVersionPanel";
inline constexpr const char kFileAttachmentPanel[] = "FileAttachmentPanel";
inline constexpr const char kAnnotsPanel[] = "AnnotsPanel";
inline constexpr const char kSignaturePanel[] = "SignaturePanel";

// A panel key through the translation function.
QString TranslatedPanelKey(const char* key);
// The caption of a key of the table ("" for another key), translated.
QString PanelTitle(const char* key);
// Whether the key's panel is offered to windows of that kind
// (IQD_ChildFrame::GetDocType: 2 OFD, 3 PDF, 4 multi-document, 5 OPG).
bool IsPanelAvailableFor(const char* key, int frameKind);

class CQD_PanelProxyBase : public IQD_PanelProxy {
public:
    // key: one of the keys above (kept, not copied: a literal).
    CQD_PanelProxyBase(IQD_App* app, const char* key) : m_app(app), m_key(key) {}

    QString GetKey() override { return TranslatedPanelKey(m_key); }
    QString GetTitle() override { return PanelTitle(m_key); }
    // By the window's kind, as the table says; false without a window.
    bool IsAvailable(IQD_ChildFrame* frame) override;
    // The container's page of this key gets InitPanel with the container's
    // window (StopPanel); nothing when the page was never made.
    void InitPanel(IQD_Panel* panel) override;
    void StopPanel(IQD_Panel* panel) override;
    IQD_Base_Document* GetDocument() override { return m_document; }
    void SetDocument(IQD_Base_Document* document) override { m_document = document; }

    IQD_App* App() const { return m_app; }

private:
    IQD_App* m_app;
    const char* m_key;
    IQD_Base_Document* m_document = nullptr;
};
