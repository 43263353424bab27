/*
 * Carries out the application's commands and answers whether each is enabled, checked or visible,
 * through free functions that AppCommandSet bundles into one command set. AppOnCommand sorts an id
 * in turn into page background, installed runner, main frame and active child frame. The runner
 * map links SetCommandRunner, which fills it, with execution and visibility; the page background
 * is kept in the registry instead, where the checked state reads it back. The undo set forwards to
 * a module that it looks up anew for each call.
 */
#include "app/ui/AppCommands.h"

#include <algorithm>
#include <map>

#include <QVariant>

#include "app/CQD_UndoRedo_Instance.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_RegistryManager.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"

namespace {

// Passed with every registry read and write below; ColorMode reads back what SetPageBackground
// stored only while both use the same value.
const QString kPreferences = QStringLiteral("prefersetting");

// The map is built on the first call, so a runner can be installed even from another source file's
// static initialisation, whatever order that runs in.
std::map<int, std::function<void(IQD_App*)>>& Runners() {
    static std::map<int, std::function<void(IQD_App*)>> runners;
    return runners;
}

// The commands that only a runner carries out.
bool NeedsRunner(int id) {
    // These ids stay hidden until a runner is installed, see AppIsCommandVisible. An id added here
    // also stops reaching the frame commands, because AppOnCommand tests this list before its own
    // switch.
    switch (id) {
    case kCmdPrint:
    case kCmdSettings:
    case kCmdTraceSource:
    case kCmdTraceSourceParser:
    case kCmdBackgroundCustom:
    case kCmdCommandLine:
    case kCmdAbout:
    case kCmdBlankDocument:
        return true;
    default:
        return false;
    }
}

// Returns false when no runner is installed, which tells the caller that the command was not
// handled. The copy keeps the callable alive if the running code calls SetCommandRunner for its
// own id and so overwrites or erases the map entry.
bool RunRunner(IQD_App* app, int id) {
    const auto it = Runners().find(id);
    if (it == Runners().end() || !it->second) return false;
    const std::function<void(IQD_App*)> runner = it->second;  // it may replace itself
    runner(app);
    return true;
}

// Gives null when the application, its main frame or an active child frame is missing, so callers
// need just one test.
IQD_ChildFrame* ActiveFrame(IQD_App* app) {
    IQD_MainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetActiveChildFrame() : nullptr;
}

// The tests rely on the ids being contiguous: 10602 to 10607, 10611 to 10614 and 10621 to 10626. A
// new id placed inside one of these ranges becomes a view command without further change.
bool IsViewCommand(int id) {
    return id == kCmdHand || (id >= kCmdZoomIn && id <= kCmdFitHeight) || (id >= kCmdFirstPage && id <= kCmdLastPage) ||
           (id >= kCmdLayoutFirst && id <= kCmdLayoutLast) || id == kCmdRotateClockwise ||
           id == kCmdRotateCounterClockwise;
}

// The zoom mode each fit command sets (and is checked by), with its factor.
struct ZoomCommand {
    // RunFrameCommand finds the entry by id and sets the mode; AppIsCommandChecked compares the
    // same mode with the frame's.
    int id, mode;
    // Takes no part in the checked state, which compares the mode alone.
    float factor;
};
// The modes do not follow the order of the ids, hence a table: 10604 sets mode 4 with factor 1.0,
// while 10606 sets mode 2 with factor 0.
constexpr ZoomCommand kZoomCommands[] = {
    {kCmdActualSize, 4, 1.0f}, {kCmdFitPage, 5, 0.0f}, {kCmdFitWidth, 2, 0.0f}, {kCmdFitHeight, 1, 0.0f}};

// The layout mode of each layout command, 10621 to 10626.
constexpr int kLayoutModes[] = {0, 2, 1, 3, 4, 5};

// Two pages side by side: the layouts 1, 3, 4 and 5.
bool IsTwoPageLayout(int layout) { return layout == 1 || layout == 3 || layout == 4 || layout == 5; }

// Falls back to 0, the day background, when there is no registry or no stored value.
int ColorMode(IQD_App* app) {
    IQD_RegistryManager* registry = app ? app->GetRegistryManager() : nullptr;
    return registry ? registry->Value(QStringLiteral("ColorMode"), 0, kPreferences).toInt() : 0;
}

// Page indexes count from 0. With 10 pages in a two-page layout, "next" from index 8 gives 10,
// which is clamped to 9; "previous" from index 1 gives -1, which becomes 0.
void GoToPage(IQD_ChildFrame* frame, int id) {
    const int count = frame->GetPageCount();
    // An empty document must leave here: std::clamp needs an upper bound that is not below the
    // lower one, and count - 1 would be -1.
    if (count <= 0) return;
    const int step = IsTwoPageLayout(frame->GetLayoutMode()) ? 2 : 1;
    const int current = frame->GetCurrentPageIndex();
    int target = 0;
    switch (id) {
    case kCmdFirstPage: target = 0; break;
    case kCmdPrevPage: target = current - step; break;
    case kCmdNextPage: target = current + step; break;
    // Stands for kCmdLastPage, since the caller passes only ids from 10611 to 10614.
    default: target = count - 1; break;
    }
    frame->GoToDestination(std::clamp(target, 0, count - 1));
}

// Handles what acts on the active child frame. False means that there is no frame or that the id
// is not one of these commands; true means that the command was taken, not that it succeeded.
bool RunFrameCommand(IQD_App* app, int id) {
    IQD_ChildFrame* frame = ActiveFrame(app);
    if (!frame) return false;
    switch (id) {
    case kCmdHand: frame->SetCurrentTool(QStringLiteral("Hand")); return true;
    case kCmdCoverup: frame->SetCurrentTool(QStringLiteral("Coverup")); return true;
    case kCmdZoomIn: frame->ZoomStep(true); return true;
    case kCmdZoomOut: frame->ZoomStep(false); return true;
    case kCmdRotateClockwise: frame->Rotate(true); return true;
    case kCmdRotateCounterClockwise: frame->Rotate(false); return true;
    case kCmdSave: {
        IQD_Base_Document* document = frame->GetDocument();
        if (!document) return false;
        // Saving can give the document another path, so the old one is kept for comparison and the
        // shown name is refreshed only when the save succeeded and the path changed.
        const QString before = document->GetFilePath();
        QString chosenPath;
        if (document->Save(chosenPath) && document->GetFilePath() != before)
            if (IQD_MainFrame* main = app->GetMainFrame()) main->ShowDocumentName(frame);
        return true;
    }
    default: break;
    }
    for (const ZoomCommand& zoom : kZoomCommands) {
        if (zoom.id != id) continue;
        frame->SetZoom(zoom.mode, zoom.factor);
        return true;
    }
    if (id >= kCmdFirstPage && id <= kCmdLastPage) {
        GoToPage(frame, id);
        return true;
    }
    if (id >= kCmdLayoutFirst && id <= kCmdLayoutLast) {
        // The ids are consecutive, so the offset is the table index: 10623 gives index 2, which is
        // layout mode 1.
        frame->SetLayoutMode(kLayoutModes[id - kCmdLayoutFirst]);
        return true;
    }
    return false;
}

// Null when the instance is not found or is of another type; the undo set then reports its
// commands as disabled and not handled.
CQD_UndoRedo_Instance* UndoModule(IQD_App* app) {
    return app ? dynamic_cast<CQD_UndoRedo_Instance*>(app->FindInstance(QStringLiteral("OFD_UndoRedo"))) : nullptr;
}

}  // namespace

// An empty function erases the entry rather than storing it, which makes the command invisible
// again. A second runner for the same id replaces the first.
void SetCommandRunner(int id, std::function<void(IQD_App*)> runner) {
    if (runner)
        Runners()[id] = std::move(runner);
    else
        Runners().erase(id);
}

bool AppOnCommand(IQD_App* app, int id) {
    // Tested first because the whole background range belongs together. The custom entry reports
    // its runner's result; the other three count as handled even when the mode is already the
    // chosen one.
    if (id >= kCmdBackgroundDay && id <= kCmdBackgroundCustom) {
        if (id == kCmdBackgroundCustom) return RunRunner(app, id);
        SetPageBackground(app, id);
        return true;
    }
    if (NeedsRunner(id)) return RunRunner(app, id);
    IQD_MainFrame* mainFrame = app ? app->GetMainFrame() : nullptr;
    switch (id) {
    case kCmdOpen:
        if (!mainFrame) return false;
        mainFrame->OpenDocumentWithDialog();
        return true;
    case kCmdSaveAs:
        if (!mainFrame) return false;
        mainFrame->SaveDocumentAs(QString());
        return true;
    default:
        return RunFrameCommand(app, id);
    }
}

bool AppIsCommandEnabled(IQD_App* app, int id) {
    switch (id) {
    // Answered before the frame is looked up, so these stay enabled with no document window open.
    case 10002: case 10007: case 10009: case 10112: case 10701: case 10702: case 10703: case 10704: case 11370:
        return true;
    case kCmdTraceSource: case kCmdTraceSourceParser:
        return false;
    default:
        break;
    }
    IQD_ChildFrame* frame = ActiveFrame(app);
    if (!frame) return false;
    const int kind = frame->GetDocType();
    if (id == kCmdSaveAs || id == kCmdPrint) return kind == 2 || kind == 3;
    if (id == kCmdSave) {
        IQD_Base_Document* document = frame->GetDocument();
        // An untitled document can be saved even when unmodified.
        return kind == 2 && document && (document->IsModified() || document->IsUntitled());
    }
    if (id == kCmdCoverup) return kind == 2;
    if (id >= kCmdBackgroundDay && id <= kCmdBackgroundCustom) return true;
    if (!IsViewCommand(id)) return false;
    if (!frame->SupportsViewCommands()) return false;
    // A two-page layout advances by two, so the frame itself is asked whether the end is reached.
    // In the other layouts both commands stay enabled and GoToPage clamps the target.
    if ((id == kCmdNextPage || id == kCmdLastPage) && IsTwoPageLayout(frame->GetLayoutMode()) && frame->IsAtLastPage())
        return false;
    return true;
}

bool AppIsCommandChecked(IQD_App* app, int id) {
    // Needs no document window, unlike the states below. Id 10232, for example, is checked when
    // the stored mode is 1.
    if (id >= kCmdBackgroundDay && id <= kCmdBackgroundCustom) return ColorMode(app) == id - kCmdBackgroundDay;
    IQD_ChildFrame* frame = ActiveFrame(app);
    if (!frame) return false;
    if (id == kCmdHand) return frame->GetCurrentToolName() == QLatin1String("Hand");
    if (id == kCmdCoverup) return frame->GetCurrentToolName() == QLatin1String("Coverup");
    for (const ZoomCommand& zoom : kZoomCommands)
        if (zoom.id == id) return frame->GetZoomMode() == zoom.mode;
    if (id >= kCmdLayoutFirst && id <= kCmdLayoutLast) return frame->GetLayoutMode() == kLayoutModes[id - kCmdLayoutFirst];
    return false;
}

bool AppIsCommandVisible(IQD_App*, int id) {
    if (!NeedsRunner(id)) return true;
    const auto it = Runners().find(id);
    return it != Runners().end() && it->second;
}

// The mode is the offset from the day command: 10233 gives mode 2, whose colours are background
// 0xCCEDC7 and text 0x000000. Nothing is written or redrawn when that mode is already stored.
void SetPageBackground(IQD_App* app, int id) {
    if (id == kCmdBackgroundCustom) {
        RunRunner(app, id);
        return;
    }
    // Also keeps the mode within 0 to 2, the valid indexes of kColors below.
    if (id < kCmdBackgroundDay || id > kCmdBackgroundEyeCare || !app) return;
    IQD_RegistryManager* registry = app->GetRegistryManager();
    const int mode = id - kCmdBackgroundDay;
    if (!registry || ColorMode(app) == mode) return;
    registry->SetValue(QStringLiteral("ColorMode"), mode, kPreferences);
    if (IQD_MainFrame* mainFrame = app->GetMainFrame()) {
        for (int i = 0; i < mainFrame->GetChildFrameCount(); ++i) {
            IQD_ChildFrame* frame = mainFrame->GetChildFrame(i);
            if (frame && frame->GetDocType() == 2) frame->RefreshView();
        }
    }
    struct Colors {
        unsigned background, text;
    };
    constexpr Colors kColors[] = {{0xFFFFFFu, 0x000000u}, {0x000000u, 0xFFFFFFu}, {0xCCEDC7u, 0x000000u}};
    // 1 for the day mode only; the night and eye-care modes store 0.
    registry->SetValue(QStringLiteral("bUseAppColor"), mode == 0 ? 1 : 0, kPreferences);
    registry->SetValue(QStringLiteral("PageBgColor"), kColors[mode].background, kPreferences);
    registry->SetValue(QStringLiteral("TextColor"), kColors[mode].text, kPreferences);
    registry->SetValue(QStringLiteral("bOnlyForWB"), 1, kPreferences);
    IQD_Base_Document* document = app->GetActiveDocument();
    if (document && document->GetDocType() == 2) document->UpdateView(true);
}

UiCommandSet AppCommandSet() {
    UiCommandSet set;
    set.name = QLatin1String(kAppInstanceName);
    set.exec = AppOnCommand;
    set.enabled = AppIsCommandEnabled;
    set.checked = AppIsCommandChecked;
    set.visible = AppIsCommandVisible;
    return set;
}

// Holds no module pointer: each call looks the module up, so the set can be registered before the
// module exists.
UiCommandSet UndoRedoCommandSet() {
    UiCommandSet set;
    set.name = QStringLiteral("OFD_UndoRedo");
    // The undo module's own command functions, over its service.
    set.exec = [](IQD_App* app, int id) {
        CQD_UndoRedo_Instance* module = UndoModule(app);
        return module && module->ExecuteCommand(id);
    };
    set.enabled = [](IQD_App* app, int id) {
        CQD_UndoRedo_Instance* module = UndoModule(app);
        return module && module->IsCommandEnabled(id);
    };
    set.checked = UiCommandSet::Always(false);
    return set;
}

void RegisterShellCommandSets() {
    RegisterCommandSet(AppCommandSet());
    RegisterCommandSet(UndoRedoCommandSet());
}
