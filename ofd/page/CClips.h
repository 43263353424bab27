// The "Clips" child of a graphic unit: where the unit may be drawn. A clip
// list (CClips) holds clips (CClip); a clip holds areas (CClipArea); each
// area is drawn by a path object and/or a text object, under the area's own
// CTM and draw parameter. The objects of an area take the clip list's owner,
// have the area as their clip area (so their effective line style and
// colours fall back to the area's DrawParam) and no layer.
//
// The three classes live together because none is used without the others.
// Ownership: the graphic unit owns its list, a list its clips, a clip its
// areas, an area its path and text; the back pointers are borrowed. Every
// structural change (InsertClip, RemoveClip, InsertArea, NewPath, NewText)
// notifies the list's owner; SetTransFlag does not. Used on the document's
// thread, without locking.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

class CClip;
class CClips;
class CPathObject;
class CTextObject;

class CClipArea : public CSerialObject, public IDrawParamHolder {
public:
    CClipArea();
    ~CClipArea() override;
    CClipArea(const CClipArea&) = delete;
    CClipArea& operator=(const CClipArea&) = delete;

    // A new area with the defaults: no DrawParam, identity CTM, no drawing.
    static std::unique_ptr<CClipArea> Create();

    // The element "ofd:Area" (the name argument is not used): DrawParam when
    // not 0 (mapped through the context's ID map when it has one, and left
    // out when the map gives no usable ID), CTM when not the identity, then
    // "ofd:Path" and "ofd:Text" of the area's objects.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // DrawParam (an ID; anything that is no positive ID gives 0), CTM (six
    // numbers, missing ones 0) and the first "Path" and first "Text"
    // children. Unknown content is ignored. False only for a null node.
    bool ParseNode(XmlNodePtr node);

    uint32_t GetDrawParam() const { return m_drawParam; }
    uint32_t GetDrawParamID() const override { return m_drawParam; }
    OfdMatrix GetCTM() const { return m_ctm; }
    // Borrowed; null when the area has none.
    CPathObject* GetPath() const { return m_path.get(); }
    CTextObject* GetText() const { return m_text.get(); }
    CClip* GetClip() const { return m_clip; }

    // A new object owned by the area, or null when the area has one already
    // (which stays). Notifies the clip list's owner.
    CPathObject* NewPath();
    CTextObject* NewText();

private:
    friend class CClip;

    CClips* GetClipList() const;
    // The owner and kind the area's objects take: the clip list's.
    void* GetContentOwner() const;
    int GetContentOwnerKind() const;

    CClip* m_clip = nullptr;
    uint32_t m_drawParam = 0;
    std::unique_ptr<CPathObject> m_path;
    std::unique_ptr<CTextObject> m_text;
    OfdMatrix m_ctm{1, 0, 0, 1, 0, 0};
};

class CClip : public CSerialObject {
public:
    CClip();
    ~CClip() override;
    CClip(const CClip&) = delete;
    CClip& operator=(const CClip&) = delete;

    // The element "ofd:Clip" with its areas.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Every "Area" child, in order; other children are ignored. False only
    // for a null node.
    bool ParseNode(XmlNodePtr node);

    int GetAreaCount() const { return static_cast<int>(m_areas.size()); }
    // Borrowed; null out of range.
    CClipArea* GetArea(int index) const;
    // A new area before position index (appended for a negative index or
    // one not below the count); notifies the list's owner.
    CClipArea* InsertArea(int index);

    CClips* GetClipList() const { return m_clips; }

private:
    friend class CClips;

    CClips* m_clips = nullptr;
    std::vector<std::unique_ptr<CClipArea>> m_areas;
};

class CClips : public CSerialObject {
public:
    CClips();
    ~CClips() override;
    CClips(const CClips&) = delete;
    CClips& operator=(const CClips&) = delete;

    // A new empty list: TransFlag true, no owner.
    static std::unique_ptr<CClips> Create();

    // The element "ofd:Clips": TransFlag="false" when the flag is false
    // (true is never written), then the clips in order.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // TransFlag becomes false only for the exact text "false"; every "Clip"
    // child is read and appended (exact local name, so "clip" is ignored).
    // Set the owner first: the areas' objects take it while they are read.
    // False only for a null node.
    bool ParseNode(XmlNodePtr node);

    // Stores both (the owner kinds of OwnerNotice.h); sends nothing and does
    // not reach objects read or made before.
    void SetOwner(void* owner, int ownerKind) {
        m_owner = owner;
        m_ownerKind = ownerKind;
    }
    void* GetOwner() const { return m_owner; }
    int GetOwnerKind() const { return m_ownerKind; }

    int GetClipCount() const { return static_cast<int>(m_clips.size()); }
    // Borrowed; null out of range.
    CClip* GetClip(int index) const;
    bool GetTransFlag() const { return m_transFlag; }
    // Stores the flag; no notice.
    void SetTransFlag(bool flag) { m_transFlag = flag; }

    // A new empty clip before position index (appended for a negative index
    // or one above the count); notifies the owner.
    CClip* InsertClip(int index);
    // Deletes the clip at index; false when there is none.
    bool RemoveClip(int index);

    // The owner's notice (NotifyOwnerModified); nothing without owner.
    void NotifyModified(bool flag);

private:
    void* m_owner = nullptr;
    int m_ownerKind = 0;
    std::vector<std::unique_ptr<CClip>> m_clips;
    bool m_transFlag = true;
};

}  // namespace XK
