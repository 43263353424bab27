// A layer ("Layer") of a page's content: its Type (body, foreground,
// background), the draw parameter its objects inherit and its objects in
// drawing order.
//
// The layer flags itself modified when an object is added or removed and
// whenever one of its objects (also inside its page blocks) reports a
// change; a content directory rewrites only the layer parts so flagged.
// Objects are held through shared pointers, as in CPageBlockObject, and
// have the layer's owner (the page, owner kind 2) and the layer as their
// layer.
//
// Owned by its content (CContent or CContentDir). Used on its document's
// thread, without locking.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/page/CGraphicObject.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

enum LayerType : int {
    kLayerBody = 0,
    kLayerForeground = 1,
    kLayerBackground = 2,
};

class CLayer : public CGraphicObject, public ILayerLink {
public:
    CLayer();
    ~CLayer() override;

    // A new empty layer without owner.
    static std::unique_ptr<CLayer> Create() { return std::make_unique<CLayer>(); }

    // "ofd:Layer" (the name argument is not used): ID when not 0 (a fresh ID
    // under an ID map), Type when present ("Body" for any value but 1 and
    // 2), DrawParam when present and not 0 (mapped under an ID map), then
    // the objects.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Layers are read only through ParseNode: null, false, "" as the
    // serial-object defaults.
    XmlNodePtr CreateNode(const std::string& name) override;
    bool ReadNode(XmlNodePtr node) override;
    std::string ToXmlString(const std::string& name) override;
    bool FromXmlString(const std::string& text) override;
    // ID, Type ("Foreground" 1, "Background" 2, any other text 0),
    // DrawParam, and the object children as a page block reads them. True
    // at once while parsed; false for a null node.
    bool ParseNode(XmlNodePtr node) override;

    int GetType() const { return m_type; }
    // Stores the type and marks Type present; notifies only a change.
    void SetType(int type);
    uint32_t GetDrawParam() const { return m_drawParam; }
    // Stores the ID and marks DrawParam present; notifies only a change.
    void SetDrawParam(uint32_t id);

    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    // Borrowed; null out of range.
    CGraphicObject* GetObject(int index) const;
    // Empty out of range.
    std::shared_ptr<CGraphicObject> GetObjectShared(int index) const;
    // A new object of the kind (0 text, 1 path, 2 image, 3 composite, 4
    // page block) with a fresh ID of the layer's document, inserted before
    // index (appended for a negative index or one not below the count); the
    // layer is flagged and its owner notified. The ID is taken before the
    // kind is checked, so kinds 5, 6 and unknown kinds spend one and give
    // null; null also when no ID can be had.
    CGraphicObject* AddObject(int objectKind, int index);
    // A new object of the kind that reads the element, inserted before index
    // as AddObject does: the element's ID is kept (an undo puts back the
    // object it took away), and one without an ID gets a fresh ID of the
    // layer's document. Null, nothing changed, when the element does not
    // read as that kind or no ID can be had.
    CGraphicObject* AddObjectFromElement(int objectKind, XmlNodePtr element, int index);
    // Releases the object at index; false out of range.
    bool RemoveObject(int index);

    // Set by additions, removals and the change notices of the objects.
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }

    // ILayerLink.
    uint32_t GetDrawParamID() const override { return m_drawParam; }
    void SetLayerModified(bool flag) override { m_modified = flag; }

    // The highest ID of the layer and of its objects at any depth.
    uint32_t FindMaxUsedID() const;

private:
    int m_type = kLayerBody;
    uint32_t m_drawParam = 0;
    std::vector<std::shared_ptr<CGraphicObject>> m_objects;
    bool m_modified = false;
};

}  // namespace XK
