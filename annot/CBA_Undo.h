// The undo item of every change of an OFD annotation: created (kind 0),
// deleted (1), geometry or style changed (2), text changed (3), content
// added to a drawing (4). It keeps the model annotation's record (ID, page
// index, type, subtype) and its XML text, never the annotation object:
// kinds 0 and 1 the whole annotation taken at construction, kinds 2 to 4 a
// before and an after text. A deleted annotation is made again from its text
// with its former ID at the end of its page's list, and the undo service
// then points every item of the document at the new record (RemapAnnot).
//
// An item acts on the document it was made for, whichever is active when it
// runs. After every restore of kinds 2 to 4 the annotation object reloads
// its working geometry. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/IUndoDataItem.h"

class IQD_Annot;
class IQD_App;
class IQD_Base_Document;
class IQD_OFD_PageView;
class IQD_OFD_Document;

namespace XK {
class CAnnot;
class CSerialObject;
}

// The annotation's element as text (its ID included); empty for null.
std::string AnnotXml(XK::CAnnot* annot);
// An undo record's re-point: when oldId is the record's id and newObject an
// annotation, the record takes it, its Subtype and its ID.
void FollowRecreatedAnnot(uint32_t oldId, XK::CSerialObject* newObject, XK::CAnnot*& annot, std::wstring& subtype,
                          uint32_t& id);

class CBA_Undo final : public IUndoDataItem {
public:
    enum Kind { kCreated = 0, kDeleted = 1, kChanged = 2, kTextChanged = 3, kContentAdded = 4 };

    // The annotation object's record, its XML taken now.
    CBA_Undo(IQD_App* app, IQD_Annot* annot, int kind);
    // A bare record of page pageIndex of document (the active document when
    // null).
    CBA_Undo(IQD_App* app, XK::CAnnot* annot, int pageIndex, int kind, IQD_Base_Document* document = nullptr);
    // A change, with the texts before and after it.
    CBA_Undo(IQD_App* app, IQD_Annot* annot, std::string before, std::string after, int kind);

    int GetType() override { return 2; }
    bool IsGroup() override { return false; }
    void Undo() override;
    void Redo() override;
    void RemapAnnot(uint32_t oldId, XK::CSerialObject* newObject) override;

    int GetKind() const { return m_kind; }
    XK::CAnnot* GetAnnot() const { return m_annot; }
    uint32_t GetAnnotID() const { return m_id; }
    IQD_Base_Document* GetDocument() const { return m_document; }

private:
    void Recreate();
    void Remove();
    void Restore(const std::string& text);
    void AfterRun();
    IQD_OFD_PageView* PageView();
    IQD_OFD_Document* Document();

    IQD_App* m_app;
    IQD_Base_Document* m_document = nullptr;
    int m_kind;
    std::wstring m_subtype;
    XK::CAnnot* m_annot = nullptr;
    uint32_t m_id = 0;
    std::string m_xml;
    int m_pageIndex = -1;
    int m_type = 0;
    std::string m_before;
    std::string m_after;
};
