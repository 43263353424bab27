/*
 * Builds the proof-reading tools and mark handlers from one static table, hands them to the OFD
 * provider and its annotation handler manager, and publishes a command set whose callbacks are
 * free functions keyed by command id. A press goes from the id through kCommands to a tool name,
 * which the provider resolves to a tool and makes current; the checked and enabled states start
 * from the same lookup. The names in kCommands must therefore equal the ones the tools report.
 * Tools must be registered before a command can find them, and the constructor does that before it
 * registers the set.
 */
#include "annot/proofread/CQD_ProofRead_Instance.h"

#include "annot/graphic/GraphicRoutines.h"
#include "annot/proofread/CQD_ChangeFontMark.h"
#include "annot/proofread/CQD_DeleteNoteMarks.h"
#include "annot/proofread/CQD_ExchangeAnnotHandler.h"
#include "annot/proofread/CQD_ExchangeToolHandler.h"
#include "annot/proofread/CQD_MoveSpaceMarks.h"
#include "annot/proofread/CQD_ReplaceInsertMarks.h"
#include "annot/proofread/CQD_TransferMark.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "app/IQD_App.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"

namespace {

const QString kModuleName = QStringLiteral("OFD_ProofRead");

using ToolMaker = IQD_ToolHandler* (*)(IQD_App*);
using HandlerMaker = IQD_AnnotHandler* (*)(IQD_App*);

// Gives a constructor the shape of a plain function, so that a table row can hold it. It returns
// Base* rather than T* because function pointers with different return types do not convert to
// each other.
template <typename T, typename Base>
Base* Make(IQD_App* app) {
    return new T(app);
}

// The space and move tools and handlers serve two directions each, told by
// the tool name.
IQD_ToolHandler* IncreaseSpaceTool(IQD_App* app) {
    return new CQD_SpaceToolHandler(app, QStringLiteral("ProofRead_IncreaseSpace"));
}
IQD_AnnotHandler* IncreaseSpaceHandler(IQD_App* app) {
    return new CQD_SpaceAnnotHandler(app, QStringLiteral("ProofRead_IncreaseSpace"));
}
IQD_ToolHandler* ReduceSpaceTool(IQD_App* app) {
    return new CQD_SpaceToolHandler(app, QStringLiteral("ProofRead_ReduceSpace"));
}
IQD_AnnotHandler* ReduceSpaceHandler(IQD_App* app) {
    return new CQD_SpaceAnnotHandler(app, QStringLiteral("ProofRead_ReduceSpace"));
}
IQD_ToolHandler* MoveForwordTool(IQD_App* app) {
    return new CQD_MoveToolHandler(app, QStringLiteral("ProofRead_MoveForword"));
}
IQD_AnnotHandler* MoveForwordHandler(IQD_App* app) {
    return new CQD_MoveAnnotHandler(app, QStringLiteral("ProofRead_MoveForword"));
}
IQD_ToolHandler* MoveBackTool(IQD_App* app) {
    return new CQD_MoveToolHandler(app, QStringLiteral("ProofRead_MoveBack"));
}
IQD_AnnotHandler* MoveBackHandler(IQD_App* app) {
    return new CQD_MoveAnnotHandler(app, QStringLiteral("ProofRead_MoveBack"));
}
// The transfer tool has two handlers, one for each name, so its row in kTools fills both maker
// slots.
IQD_AnnotHandler* TransferFromHandler(IQD_App* app) {
    return new CQD_TransferAnnotHandler(app, QStringLiteral("TransferFrom"));
}
IQD_AnnotHandler* TransferToHandler(IQD_App* app) {
    return new CQD_TransferAnnotHandler(app, QStringLiteral("TransferTo"));
}

// The transfer tool's waiting ends when its document is deactivated.
class TransferDocEvents : public IQD_OFD_DocEventHandler {
public:
    explicit TransferDocEvents(IQD_App* app) : m_app(app) {}
    // The tool is looked up by name on each call instead of being kept as a pointer. A missing
    // provider, a missing tool or a tool of another class ends in a null cast and nothing happens.
    void OnDocumentDeactivated(IQD_Base_Document* document) override {
        IQD_OFD_Provider* provider = OfdProviderOf(m_app);
        IQD_ToolHandler* tool = provider ? provider->GetToolHandler(QStringLiteral("ProofRead_Transfer")) : nullptr;
        if (auto* transfer = dynamic_cast<CQD_TransferToolHandler*>(tool)) transfer->ForgetWaitingIn(document);
    }

private:
    IQD_App* m_app;
};

// The proof-reading tools and the handlers of their marks, in the order
// they are made and filed.
struct ToolRow {
    const char* tool;
    ToolMaker makeTool;
    // A row with one handler leaves the second slot null, and the constructor skips null slots. A
    // tool with a third handler would need a larger array.
    HandlerMaker makeHandlers[2];
};

const ToolRow kTools[] = {
    {"ProofRead_Note",
     &Make<CQD_NoteToolHandler, IQD_ToolHandler>,
     {&Make<CQD_NoteAnnotHandler, IQD_AnnotHandler>, nullptr}},
    {"ProofRead_Delete",
     &Make<CQD_DeleteToolHandler, IQD_ToolHandler>,
     {&Make<CQD_DeleteAnnotHandler, IQD_AnnotHandler>, nullptr}},
    {"ProofRead_Insert",
     &Make<CQD_InsertToolHandler, IQD_ToolHandler>,
     {&Make<CQD_InsertAnnotHandler, IQD_AnnotHandler>, nullptr}},
    {"ProofRead_Replace",
     &Make<CQD_ReplaceToolHandler, IQD_ToolHandler>,
     {&Make<CQD_ReplaceAnnotHandler, IQD_AnnotHandler>, nullptr}},
    {"ProofRead_IncreaseSpace", &IncreaseSpaceTool, {&IncreaseSpaceHandler, nullptr}},
    {"ProofRead_ReduceSpace", &ReduceSpaceTool, {&ReduceSpaceHandler, nullptr}},
    {"ProofRead_MoveForword", &MoveForwordTool, {&MoveForwordHandler, nullptr}},
    {"ProofRead_MoveBack", &MoveBackTool, {&MoveBackHandler, nullptr}},
    {"ProofRead_Transfer", &Make<CQD_TransferToolHandler, IQD_ToolHandler>, {&TransferFromHandler, &TransferToHandler}},
    {"ProofRead_ChangeFont",
     &Make<CQD_ChangeFontToolHandler, IQD_ToolHandler>,
     {&Make<CQD_ChangeFontAnnotHandler, IQD_AnnotHandler>, nullptr}},
    {"ProofRead_NearExchange",
     &Make<CQD_NearExchangeToolHandler, IQD_ToolHandler>,
     {&Make<CQD_NearExchangeAnnotHandler, IQD_AnnotHandler>, nullptr}},
    {"ProofRead_FarExchange",
     &Make<CQD_FarExchangeToolHandler, IQD_ToolHandler>,
     {&Make<CQD_FarExchangeAnnotHandler, IQD_AnnotHandler>, nullptr}},
};

struct Command {
    int id;
    const char* tool;
};

constexpr Command kCommands[] = {
    {10523, "ProofRead_Delete"},        {10524, "ProofRead_Insert"},     {10525, "ProofRead_Replace"},
    {10526, "ProofRead_Transfer"},      {10527, "ProofRead_IncreaseSpace"}, {10528, "ProofRead_ReduceSpace"},
    {10529, "ProofRead_MoveForword"},   {10530, "ProofRead_MoveBack"},   {10531, "ProofRead_Note"},
    {10532, "ProofRead_NearExchange"},  {10533, "ProofRead_FarExchange"}, {10534, "ProofRead_ChangeFont"},
};

// A command whose tool is not filed shows disabled: its press would do
// nothing.
bool ProofReadItemEnabled(IQD_App* app, int id) {
    // Narrower than ProofReadIsCommandEnabled, which ignores the id: here the id must be in the
    // table and its tool registered before the document's permissions are asked.
    const char* name = ProofReadToolOf(id);
    // An unknown id leaves the provider null, so the one test below covers both cases and never
    // looks up a null name.
    IQD_OFD_Provider* provider = name ? OfdProviderOf(app) : nullptr;
    return provider && provider->GetToolHandler(QLatin1String(name)) && ProofReadIsCommandEnabled(app, id);
}

UiCommandSet ProofReadCommandSet() {
    UiCommandSet set;
    // The same name is the key with which the destructor withdraws the set, so both use the
    // constant.
    set.name = kModuleName;
    set.exec = ProofReadOnCommand;
    set.checked = ProofReadIsCommandChecked;
    set.enabled = ProofReadItemEnabled;
    return set;
}

}  // namespace

// A linear search through the table: 10526 gives "ProofRead_Transfer", while 10535 matches no row
// and gives null. The result points to a string literal, so it stays valid and must not be freed.
const char* ProofReadToolOf(int id) {
    for (const Command& c : kCommands)
        if (c.id == id) return c.tool;
    return nullptr;
}

bool ProofReadOnCommand(IQD_App* app, int id) {
    const char* name = ProofReadToolOf(id);
    // Asks for an active document of whatever kind; the permissions are the enabled callback's
    // concern and are not tested here.
    if (!app || !app->GetActiveDocument() || !name) return false;
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    IQD_ToolHandler* tool = provider ? provider->GetToolHandler(QLatin1String(name)) : nullptr;
    if (!tool) return false;
    provider->SetCurrentTool(tool->GetName());
    return true;
}

bool ProofReadIsCommandChecked(IQD_App* app, int id) {
    const char* name = ProofReadToolOf(id);
    IQD_OFD_Provider* provider = name ? OfdProviderOf(app) : nullptr;
    // An id outside the table has left the provider null, so it counts as unchecked.
    return provider && provider->GetCurrentToolName() == QLatin1String(name);
}

bool ProofReadIsCommandEnabled(IQD_App* app, int /*id*/) {
    IQD_OFD_Document* document = ActiveOfdDocument(app);
    return document && document->HasPermission(kPermissionAnnot) && document->HasPermission(kPermissionEdit);
}

CQD_ProofRead_Instance::CQD_ProofRead_Instance(IQD_App* app)
    : m_app(app), m_events(std::make_unique<TransferDocEvents>(app)) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    IQD_AnnotHandlerMgr* annots = provider ? provider->GetAnnotModule() : nullptr;
    for (const ToolRow& row : kTools) {
        // Without a provider no tool or handler is made, since nothing would own it. The command
        // set is registered all the same, and its items show disabled for as long as no provider
        // is found.
        if (!provider || !row.makeTool) continue;
        provider->RegisterToolHandler(row.makeTool(app));
        // The maker allocates, so it is called only when there is a manager to take the handler
        // over; a tool is still registered when the manager is missing.
        for (HandlerMaker make : row.makeHandlers)
            if (make && annots) annots->RegisterHandler(make(app));
    }
    if (provider) provider->RegisterDocEventHandler(m_events.get());
    RegisterCommandSet(ProofReadCommandSet());
}

CQD_ProofRead_Instance::~CQD_ProofRead_Instance() { UnregisterCommandSet(kModuleName); }
