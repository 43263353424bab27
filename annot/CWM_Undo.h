// The undo item of a watermark annotation deleted (kind 1, as the handler
// manager deletes one) or added (kind 0). Watermarks have no annotation
// object or handler, so the item works on the bare model annotation and its page
// view: it keeps the annotation's ID, type, page index and XML text taken
// when it is made, re-creates the annotation from the text (a new object,
// to which the undo service then re-points every item of the document that
// named the old ID, this one included) and deletes it through the page
// view, which updates the annotation list.
//
// The item acts on the document it was made for. The undo service owns it.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/IUndoDataItem.h"

class IQD_App;
class IQD_Base_Document;
class IQD_OFD_PageView;

namespace XK {
class CAnnot;
}

class CWM_Undo final : public IUndoDataItem {
public:
    // document null: the active document.
    CWM_Undo(IQD_App* app, XK::CAnnot* annot, int pageIndex, int kind, IQD_Base_Document* document = nullptr);

    int GetType() override { return 2; }
    bool IsGroup() override { return false; }
    void Undo() override;
    void Redo() override;
    void RemapAnnot(uint32_t oldId, XK::CSerialObject* newObject) override;

    XK::CAnnot* GetAnnot() const { return m_annot; }
    uint32_t GetAnnotID() const { return m_id; }

private:
    void Recreate();
    void Remove();
    void AfterRun();
    IQD_OFD_PageView* PageView();

    IQD_App* m_app;
    int m_kind;
    std::wstring m_subtype;
    XK::CAnnot* m_annot;
    uint32_t m_id = 0;
    std::string m_xml;
    int m_pageIndex;
    int m_type = 0;
    IQD_Base_Document* m_document;
};
