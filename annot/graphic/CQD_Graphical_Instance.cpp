/*
 * Maps ribbon command numbers to tools of the OFD provider, and passes document and page events to
 * the soft pen or the eraser while that tool is current. The constructor files the tools, the
 * event object and the command set; from then on the command callbacks work from the application
 * pointer alone and look up the provider on each call. Commands found in kToolCommands need no
 * code of their own, while the Line, Eraser, polygon and soft-pen commands have their own cases in
 * GraphicOnCommand.
 */
#include "annot/graphic/CQD_Graphical_Instance.h"

#include <QColor>

#include "annot/AnnotDefaults.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/graphic/CQD_EraserToolHandler.h"
#include "annot/graphic/CQD_PolygonToolHandler.h"
#include "annot/graphic/CQD_SoftPen_AnnotHandler.h"
#include "annot/graphic/CQD_SoftPen_ToolHandler.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/proofread/CQD_ProofRead_Instance.h"
#include "app/IQD_App.h"
#include "app/helpers/ColorHelpers.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"

namespace {

const QString kModuleName = QStringLiteral("OFD_Graphic");

struct ToolCommand {
    int id;
    const char* tool;
};

// The commands that make a tool current, and whose checked state is that
// tool being current.
constexpr ToolCommand kToolCommands[] = {
    {10501, "Line"},    {10502, "Arrow"},    {10503, "Rectangle"}, {10504, "Ellipse"},
    {10505, "Pencil"},  {10506, "Eraser"},   {10535, "Polygon"},   {10536, "PolyLine"},
    {10537, "Cloudy"},  {10543, "Distance"}, {10544, "Perimeter"}, {10545, "Area"},
};

// Gives null for a number outside the table, such as 10542, so a caller that may hold such a
// number tests the result before making a string of it.
const char* ToolOf(int id) {
    for (const ToolCommand& c : kToolCommands)
        if (c.id == id) return c.tool;
    return nullptr;
}

// The result is null without a provider, without a handler under that name, or when the handler is
// of another class; the callers test it.
CQD_SoftPen_ToolHandler* SoftPen(IQD_OFD_Provider* provider) {
    return provider ? dynamic_cast<CQD_SoftPen_ToolHandler*>(provider->GetToolHandler(QStringLiteral("SoftPen")))
                    : nullptr;
}

// The zoom is tested before the tool is switched, so a refusal leaves the current tool as it was.
// A zoom of exactly 4.0 is still accepted.
bool SetSoftPenSize(IQD_App* app, IQD_OFD_Provider* provider, int size) {
    IQD_Base_Document* document = app->GetActiveDocument();
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    if (!view) return false;
    if (view->GetZoom() > 4.0f) {
        ShowAnnotMessage(app, QObject::tr("请在 400% 缩放率以下使用软笔工具"));
        return false;
    }
    provider->SetCurrentTool(QStringLiteral("SoftPen"));
    CQD_SoftPen_ToolHandler* pen = SoftPen(provider);
    if (!pen) return false;
    pen->SetPenSize(size);
    return true;
}

// False means that no colour was chosen, be it a cancelled choice, a missing annotation module or
// an unset chooser. Choosing the colour already in use gives true but neither switches the tool
// nor writes the default.
bool ChooseSoftPenColor(IQD_App* app, IQD_OFD_Provider* provider) {
    AnnotToolStyle style;
    LoadAnnotToolStyle(app, QStringLiteral("SoftPen"), style);
    const QColor initial = ColorFromBgr(static_cast<uint32_t>(style.LineColor));
    CQD_BA_Instance* annots = FindAnnotModule(app);
    const QColor chosen = annots && annots->Seams().chooseColor ? annots->Seams().chooseColor(initial, nullptr)
                                                                : QColor();
    if (!chosen.isValid()) return false;
    if (chosen.rgb() != initial.rgb()) {
        provider->SetCurrentTool(QStringLiteral("SoftPen"));
        CQD_SoftPen_ToolHandler* pen = SoftPen(provider);
        // The pending drawing is committed before the new colour is stored and reloaded, so the
        // change starts with what is drawn afterwards.
        if (pen) pen->CommitStroke();
        WriteAnnotDefault(app->GetRegistryManager(), QStringLiteral("SoftPen"), QStringLiteral("LineColor"),
                          static_cast<int>(BgrOf(chosen)));
        if (pen) pen->ReloadPenStyle();
    }
    return true;
}

UiCommandSet GraphicCommandSet() {
    UiCommandSet set;
    set.name = kModuleName;
    set.exec = GraphicOnCommand;
    set.checked = GraphicIsCommandChecked;
    set.enabled = GraphicIsCommandEnabled;
    return set;
}

}  // namespace

bool GraphicOnCommand(IQD_App* app, int id) {
    if (!app || !app->GetActiveDocument() || !app->GetInstance(kModuleName)) return false;
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    if (!provider) return false;
    // The switch takes the commands that need extra steps; the others reach the table lookup below
    // it. For example, 10503 matches no case and makes "Rectangle" current, while an unknown
    // number ends in false.
    switch (id) {
        case 10501:
            if (!provider->GetToolHandler(QStringLiteral("Line"))) return false;
            provider->SetCurrentTool(QStringLiteral("Line"));
            return true;
        case 10506:
            if (IQD_OFD_Document* document = ActiveOfdDocument(app)) document->ClearAnnotSelection();
            provider->SetCurrentTool(QStringLiteral("Eraser"));
            return true;
        case 10535:
        case 10536: {
            provider->SetCurrentTool(QLatin1String(ToolOf(id)));
            // The handler is read after the switch of tools, since it is the new one that takes
            // the flag. The flag is set both ways: 10535 clears what an earlier 10536 has set.
            if (auto* polygon = dynamic_cast<CQD_PolygonToolHandler*>(provider->GetCurrentToolHandler()))
                polygon->SetPolyLine(id == 10536);
            return true;
        }
        case 10539: return SetSoftPenSize(app, provider, 2);
        case 10540: return SetSoftPenSize(app, provider, 1);
        case 10541: return SetSoftPenSize(app, provider, 0);
        case 10542: return ChooseSoftPenColor(app, provider);
        default: break;
    }
    if (const char* tool = ToolOf(id)) {
        provider->SetCurrentTool(QLatin1String(tool));
        return true;
    }
    return false;
}

bool GraphicIsCommandChecked(IQD_App* app, int id) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    if (!provider || !app->GetActiveDocument()) return false;
    const QString current = provider->GetCurrentToolName();
    if (id >= 10539 && id <= 10541) {
        auto* pen = dynamic_cast<CQD_SoftPen_ToolHandler*>(provider->GetCurrentToolHandler());
        // The sizes run against the command numbers, as in GraphicOnCommand: 10541 - 10539 = 2,
        // and 10541 itself stands for size 0. A change to one mapping needs the same change in the
        // other.
        return current == QLatin1String("SoftPen") && pen && pen->GetPenSize() == 10541 - id;
    }
    // The colour command 10542 is not in the table, so it is never shown as checked.
    const char* tool = ToolOf(id);
    return tool && current == QLatin1String(tool);
}

bool GraphicIsCommandEnabled(IQD_App* app, int id) { return ProofReadIsCommandEnabled(app, id); }

// Does nothing unless the soft pen is the current tool, so the document events can call it without
// testing first.
void CQD_Graphic_DocEventHandler::CommitSoftPen() {
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    if (auto* pen = dynamic_cast<CQD_SoftPen_ToolHandler*>(tool); pen && tool->GetName() == QLatin1String("SoftPen"))
        pen->CommitStroke();
}

void CQD_Graphic_DocEventHandler::OnPageVisibilityChanged(int pageIndex, XK::CRipContext* context) {
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    if (auto* eraser = dynamic_cast<CQD_EraserToolHandler*>(tool); eraser && tool->GetName() == QLatin1String("Eraser"))
        eraser->DrawErasedPage(pageIndex, context);
}

CQD_Graphical_Instance::CQD_Graphical_Instance(IQD_App* app)
    : m_app(app), m_events(std::make_unique<CQD_Graphic_DocEventHandler>(app)) {
    if (IQD_OFD_Provider* provider = OfdProviderOf(app)) {
        provider->RegisterToolHandler(new CQD_EraserToolHandler(app));
        provider->RegisterToolHandler(new CQD_SoftPen_ToolHandler(app));
        if (IQD_AnnotHandlerMgr* annots = provider->GetAnnotModule())
            annots->RegisterHandler(new CQD_SoftPen_AnnotHandler(app));
        provider->RegisterDocEventHandler(m_events.get());
    }
    // The command set is registered even when no provider was found; GraphicOnCommand looks for
    // the provider itself and answers false without one.
    RegisterCommandSet(GraphicCommandSet());
}

CQD_Graphical_Instance::~CQD_Graphical_Instance() { UnregisterCommandSet(kModuleName); }
