// The page-object module "OFD_PageObjectOperate": it registers the tools
// "PageObjects" and "AddTextObject" with the OFD provider (both also as
// listeners of the ribbon's font controls, for their in-place edits), installs its handler
// manager (with the text, path and image handlers) as the provider's
// page-object module and its document-event handler, and registers its
// command set: the ribbon's "选择对象" (11241), "添加文字" (11242), "添加图片"
// (11243, the tool "AddImageObject"), "添加内容" (11244, the tool
// "AddContent") and object
// filter (11245: 11246 all, 11247 text, 11248 images, 11249 paths), and the
// context menu "PageObjectOperate" (11211 delete, 11212 copy text,
// 11221-11224 align left, right, top, bottom; 11213 extract and 11226
// replace the picture of one selected image) and the "Default" menu's
// "粘贴(&P)" (11215) and "属性(&I)" (11214, the property dialog). It installs
// the paste service and the property manager with the application.
// The provider owns the tools;
// the module owns the manager and the event handler and uninstalls the
// manager when it goes; its undo listener reloads the pages an undo or redo
// step of its items changed once the step has run. GUI thread only.
#pragma once

#include <memory>

#include "app/IQD_Instance.h"
#include "pageobj/PageObjectUiSeams.h"

class CQD_PageObjectHandlerMgr;
class CQD_PageObjectOperate;
class CQD_PageObjectPropertyMgr;
class CQD_PageObjectToolHandler;
class CQD_POO_DocEventHandler;
class IQD_App;
class IUndoListener;

inline constexpr int kCommandPageObjectDelete = 11211;
inline constexpr int kCommandPageObjectCopyText = 11212;
inline constexpr int kCommandPageObjectExtractImage = 11213;
inline constexpr int kCommandPageObjectProperties = 11214;
inline constexpr int kCommandPageObjectPaste = 11215;
inline constexpr int kCommandPageObjectAlignLeft = 11221;
inline constexpr int kCommandPageObjectAlignRight = 11222;
inline constexpr int kCommandPageObjectAlignTop = 11223;
inline constexpr int kCommandPageObjectAlignBottom = 11224;
inline constexpr int kCommandPageObjectEditImage = 11225;
inline constexpr int kCommandPageObjectReplaceImage = 11226;
inline constexpr int kCommandPageObjectTool = 11241;
inline constexpr int kCommandAddTextObject = 11242;
inline constexpr int kCommandAddImageObject = 11243;
inline constexpr int kCommandAddContent = 11244;
inline constexpr int kCommandPageObjectFilter = 11245;
inline constexpr int kCommandPageObjectFilterAll = 11246;
inline constexpr int kCommandPageObjectFilterText = 11247;
inline constexpr int kCommandPageObjectFilterImages = 11248;
inline constexpr int kCommandPageObjectFilterPaths = 11249;

class CQD_POO_Instance final : public IQD_Instance {
public:
    explicit CQD_POO_Instance(IQD_App* app);
    ~CQD_POO_Instance() override;
    CQD_POO_Instance(const CQD_POO_Instance&) = delete;
    CQD_POO_Instance& operator=(const CQD_POO_Instance&) = delete;

    QString GetName() override;

    CQD_PageObjectHandlerMgr* GetHandlerMgr() const { return m_handlers.get(); }
    CQD_PageObjectPropertyMgr* GetPropertyMgr() const { return m_properties.get(); }
    // The tool as the provider files it; null when the provider has none.
    CQD_PageObjectToolHandler* GetPageObjectTool() const;
    // The edits the module's tools hold are written into their documents
    // (the tools' CommitEdit, the add-text tool's first when it exists).
    void CommitPendingEdits();

    bool ExecuteCommand(int id);
    bool IsCommandEnabled(int id);
    bool IsCommandChecked(int id);

    // What the module and its tools ask the user through; tests replace it.
    PageObjectUiSeams& Seams() { return m_seams; }

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_PageObjectHandlerMgr> m_handlers;
    std::unique_ptr<CQD_POO_DocEventHandler> m_events;
    // The paste service and the property dialog's manager, installed with
    // the application.
    std::unique_ptr<CQD_PageObjectOperate> m_paste;
    std::unique_ptr<CQD_PageObjectPropertyMgr> m_properties;
    // Reloads the pages an undo or redo step changed, once the step has run.
    std::unique_ptr<IUndoListener> m_undoListener;
    PageObjectUiSeams m_seams;
};

// The module registered in the application, or null.
CQD_POO_Instance* FindPageObjectModule(IQD_App* app);
