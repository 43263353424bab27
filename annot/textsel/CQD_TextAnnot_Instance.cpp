/*
 * Connects text selection and text markup with the application: it registers the tools and
 * annotation handlers with the OFD and PDF providers and supplies the callbacks of the ribbon and
 * the "Text" menu. A ribbon command changes the provider's current tool, while a menu command acts
 * at once on the selection that the "TextSel" tool holds. The callbacks are free functions that
 * look up the active document and its tool on each call and keep no state between calls. When a
 * document closes, the tools are told to drop their lists for it.
 */
#include "annot/textsel/CQD_TextAnnot_Instance.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include "annot/markup/CQD_MarkupAnnots.h"
#include "annot/markup/MarkupGeometry.h"
#include "annot/textsel/CQD_MarkupToolHandlers.h"
#include "annot/textsel/CQD_TS_ToolHandler.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"

namespace {

// Registration and removal of the command set both go by this name, so they have to use the same
// constant.
const QString kModuleName = QStringLiteral("OFD_TextSelect");
const QString kTextTool = QStringLiteral("TextSel");

constexpr uint32_t kPermissionEdit = 8;
constexpr uint32_t kPermissionExport = 16;
constexpr uint32_t kPermissionAnnotate = 32;
constexpr int kDocTypeOfd = 2;
constexpr int kDocTypeOpg = 4;

// RibbonEnabled tests the markup commands as the range kHighlight to kStrikeout, so these four
// have to stay consecutive, and no other command may take an id between them.
enum Command {
    kTextSelect = 10103,
    kHighlight = 10509,
    kUnderline = 10510,
    kSquiggly = 10511,
    kStrikeout = 10512,
    kCopy = 11271,
    kSelectPage = 11272,
    kCancel = 11273,
    kMenuHighlight = 11276,
    kMenuUnderline = 11277,
    kMenuSquiggly = 11278,
    kMenuStrikeout = 11279,
};

// These are the tools' registered names, compared with case: "StrikeOut" is the tool, while its
// annotation subtype is spelled "Strikeout". MenuVisible and DropDocument both run over this
// table, so a further markup tool needs an entry here.
const char* const kMarkupToolNames[] = {"Highlight", "Underline", "Squiggly", "StrikeOut"};

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

IQD_PDF_Provider* PdfProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetPDFProvider() : nullptr;
}

// The tool a ribbon command chooses; empty for other ids.
QString RibbonTool(int id) {
    switch (id) {
    case kTextSelect: return kTextTool;
    case kHighlight: return QStringLiteral("Highlight");
    case kUnderline: return QStringLiteral("Underline");
    case kSquiggly: return QStringLiteral("Squiggly");
    case kStrikeout: return QStringLiteral("StrikeOut");
    default: return {};
    }
}

QString MenuMarkupTool(int id) {
    switch (id) {
    case kMenuHighlight: return QStringLiteral("Highlight");
    case kMenuUnderline: return QStringLiteral("Underline");
    case kMenuSquiggly: return QStringLiteral("Squiggly");
    case kMenuStrikeout: return QStringLiteral("StrikeOut");
    default: return {};
    }
}

// The document must not be null. The two providers each have a current tool of their own, so the
// document's kind decides which one is asked; without a provider the name is empty.
QString CurrentToolName(IQD_App* app, IQD_Base_Document* document) {
    if (document->IsOfdDocument()) {
        IQD_OFD_Provider* provider = OfdProvider(app);
        return provider ? provider->GetCurrentToolName() : QString();
    }
    IQD_PDF_Provider* provider = PdfProvider(app);
    return provider ? provider->GetCurrentToolName() : QString();
}

// Both the annotate and the edit right are needed, and annotation editing must not be blocked.
// Neither pointer is tested here, so callers check the document first.
bool MayMarkUp(IQD_App* app, IQD_Base_Document* document) {
    return document->GetDocType() == kDocTypeOfd && document->HasPermission(kPermissionAnnotate) &&
           document->HasPermission(kPermissionEdit) && !app->IsAnnotEditBlocked();
}

bool RibbonTrigger(IQD_App* app, int id) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    const QString tool = RibbonTool(id);
    if (!document || tool.isEmpty()) return true;
    // Only text selection exists in both providers, so it alone is sent by document kind; the
    // markup tools are registered with the OFD provider.
    if (id == kTextSelect && !document->IsOfdDocument()) {
        if (IQD_PDF_Provider* provider = PdfProvider(app)) provider->SetCurrentTool(tool);
    } else if (IQD_OFD_Provider* provider = OfdProvider(app)) {
        provider->SetCurrentTool(tool);
    }
    return true;
}

bool RibbonChecked(IQD_App* app, int id) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    const QString tool = RibbonTool(id);
    // The test for an empty name is needed because CurrentToolName is empty too when there is no
    // provider; an unknown id would otherwise show as checked.
    return document && !tool.isEmpty() && CurrentToolName(app, document) == tool;
}

bool RibbonEnabled(IQD_App* app, int id) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!document || document->GetDocType() == kDocTypeOpg) return false;
    // Decided before the type test below, so that text selection is also offered for PDF
    // documents.
    if (id == kTextSelect) return true;
    if (document->GetDocType() != kDocTypeOfd) return false;
    if (id >= kHighlight && id <= kStrikeout) return MayMarkUp(app, document);
    return true;
}

// Rectangles alone do not make a markup: merging them into lines can leave nothing. The menu's
// markup commands are therefore enabled only if at least one page yields a merged line, and the
// search stops at the first.
bool AnyMergedSelection(CQD_TS_ToolHandler* tool, IQD_Base_Document* document) {
    std::vector<XK::CFX_RectF> rects;
    for (IQD_PageView* view : tool->SelectedPageViews(document)) {
        rects.clear();
        view->GetTextSelectionRects(rects);
        if (!MergeSelectionRects(rects).empty()) return true;
    }
    return false;
}

bool MenuEnabled(IQD_App* app, int id) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!document || document->GetDocType() == kDocTypeOpg) return false;
    // Can be null when the provider is absent, hence the test of tool in the cases that use it.
    CQD_TS_ToolHandler* tool = TextToolFor(app, document);
    switch (id) {
    case kCopy:
        return document->HasPermission(kPermissionExport) && tool && tool->HasSelection();
    case kSelectPage:
        return true;
    case kCancel:
        return tool && tool->HasSelection();
    case kMenuHighlight:
    case kMenuUnderline:
    case kMenuSquiggly:
    case kMenuStrikeout:
        return MayMarkUp(app, document) && tool && AnyMergedSelection(tool, document);
    default:
        return false;
    }
}

// Commands that are not enabled are hidden rather than greyed, since visibility ends in
// MenuEnabled.
bool MenuVisible(IQD_App* app, int id) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!document) return false;
    if (document->IsOfdDocument()) {
        // A markup tool's own menu leaves the text commands out.
        const QString current = CurrentToolName(app, document);
        for (const char* name : kMarkupToolNames)
            if (current == QLatin1String(name)) return false;
    }
    return MenuEnabled(app, id);
}

bool MenuTrigger(IQD_App* app, int id) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!document) return false;
    CQD_TS_ToolHandler* tool = TextToolFor(app, document);
    if (tool) {
        switch (id) {
        case kCopy:
            // The menu item shows only with the export right; it is tested
            // again here, as the key does.
            if (document->HasPermission(kPermissionExport)) {
                const QString text = tool->CollectSelectedText();
                if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
            }
            break;
        case kSelectPage:
            tool->SelectAllOnPage();
            break;
        case kCancel:
            tool->ClearAllSelections();
            break;
        default:
            // An id without a markup tool gets an empty name, for which MarkupTool returns null,
            // so nothing happens.
            if (document->IsOfdDocument() && MayMarkUp(app, document)) {
                if (CQD_MarkupToolHandler* markup = MarkupTool(app, MenuMarkupTool(id))) {
                    // The selection was made with the "TextSel" tool and stands in that tool's
                    // lists, not in the markup tool's, so the page views are passed explicitly.
                    // They have to be collected before the selection is cleared, and the clearing
                    // goes through the tool that keeps the lists.
                    markup->MarkupSelection(tool->SelectedPageViews(document));
                    tool->ClearAllSelections();
                }
            }
            break;
        }
    }
    if (IQD_PageView* view = document->GetCurrentPageView())
        if (QWidget* display = view->GetDisplayView()) display->update();
    return true;
}

}  // namespace

// Returns the instance that belongs to the document's kind, as both providers register one under
// the same name. The cast gives null when no tool, or one of another class, is found.
CQD_TS_ToolHandler* TextToolFor(IQD_App* app, IQD_Base_Document* document) {
    if (!document) return nullptr;
    if (document->IsOfdDocument()) {
        IQD_OFD_Provider* provider = OfdProvider(app);
        return provider ? dynamic_cast<CQD_TS_ToolHandler*>(provider->GetToolHandler(kTextTool)) : nullptr;
    }
    IQD_PDF_Provider* provider = PdfProvider(app);
    return provider ? dynamic_cast<CQD_TS_ToolHandler*>(provider->GetToolHandler(kTextTool)) : nullptr;
}

// The cast also turns away tools that are not markup tools: asking for "TextSel" gives null.
CQD_MarkupToolHandler* MarkupTool(IQD_App* app, const QString& name) {
    IQD_OFD_Provider* provider = OfdProvider(app);
    return provider && !name.isEmpty() ? dynamic_cast<CQD_MarkupToolHandler*>(provider->GetToolHandler(name))
                                       : nullptr;
}

UiCommandSet TextSelectCommandSet() {
    UiCommandSet set;
    set.name = kModuleName;
    set.exec = RibbonTrigger;
    set.checked = RibbonChecked;
    set.enabled = RibbonEnabled;
    set.menuExec = MenuTrigger;
    set.menuEnabled = MenuEnabled;
    set.menuVisible = MenuVisible;
    return set;
}

CQD_TextAnnot_Instance::CQD_TextAnnot_Instance(IQD_App* app) : m_app(app) {
    if (IQD_OFD_Provider* provider = OfdProvider(app)) {
        IQD_AnnotHandlerMgr* annots = provider->GetAnnotModule();
        provider->RegisterToolHandler(new CQD_TS_ToolHandler(app));
        // Without an annotation module the tools are still registered; only the annotation
        // handlers are left out.
        if (annots) annots->RegisterHandler(new CQD_HighLightAnnotHandler(app));
        provider->RegisterToolHandler(new CQD_HighLightToolHandler(app));
        if (annots) annots->RegisterHandler(new CQD_UnderlineAnnotHandler(app));
        provider->RegisterToolHandler(new CQD_UnderLineToolHandler(app));
        if (annots) {
            annots->RegisterHandler(new CQD_SquigglyAnnotHandler(app));
            annots->RegisterHandler(new CQD_StrikeoutAnnotHandler(app));
        }
        provider->RegisterToolHandler(new CQD_SquigglyToolHandler(app));
        provider->RegisterToolHandler(new CQD_StrikeoutToolHandler(app));
        provider->RegisterDocEventHandler(this);
    }
    if (IQD_PDF_Provider* pdf = PdfProvider(app)) {
        // A second instance, so the OFD and the PDF tool each have their own gesture state and
        // lists.
        pdf->RegisterToolHandler(new CQD_TS_ToolHandler(app));
        pdf->RegisterDocEventHandler(this);
    }
    RegisterCommandSet(TextSelectCommandSet());
}

// The callbacks hold no pointer to this object; removing the set just ends the commands.
CQD_TextAnnot_Instance::~CQD_TextAnnot_Instance() { UnregisterCommandSet(kModuleName); }

QString CQD_TextAnnot_Instance::GetName() { return kModuleName; }

void CQD_TextAnnot_Instance::OnDocumentClosing(IQD_Base_Document* document) { DropDocument(document); }

void CQD_TextAnnot_Instance::OnDocumentClosed(IQD_Base_Document* document) { DropDocument(document); }

// Runs at closing and again at closed, which is harmless as removing twice changes nothing. Both
// providers' tools are told without asking the document for its kind, so the pointer is not used
// for a call here.
void CQD_TextAnnot_Instance::DropDocument(IQD_Base_Document* document) {
    if (!document) return;
    if (IQD_OFD_Provider* provider = OfdProvider(m_app)) {
        if (auto* tool = dynamic_cast<CQD_TS_ToolHandler*>(provider->GetToolHandler(kTextTool)))
            tool->RemoveDocument(document);
        // Each markup tool inherits its own lists from the selection tool, so clearing those of
        // "TextSel" does not cover them.
        for (const char* name : kMarkupToolNames)
            if (CQD_MarkupToolHandler* markup = MarkupTool(m_app, QString::fromLatin1(name))) markup->RemoveDocument(document);
    }
    if (IQD_PDF_Provider* pdf = PdfProvider(m_app))
        if (auto* tool = dynamic_cast<CQD_TS_ToolHandler*>(pdf->GetToolHandler(kTextTool))) tool->RemoveDocument(document);
}
