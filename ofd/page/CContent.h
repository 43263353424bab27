// The inline content of a page: the "Content" element of the page part,
// an ordered list of layers. Layers are drawn in list order within their
// Type (the renderer groups them by Type).
//
// The content owns its layers; the page is borrowed and is the owner (kind
// 2) of every layer and object. Used on its document's thread, without
// locking.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CLayer;
class CPage;

class CContent : public CSerialObject {
public:
    CContent();
    ~CContent() override;
    CContent(const CContent&) = delete;
    CContent& operator=(const CContent&) = delete;

    // A new empty content; the page sets itself with SetPage.
    static std::unique_ptr<CContent> Create() { return std::make_unique<CContent>(); }

    void SetPage(CPage* page) { m_page = page; }
    CPage* GetPage() const { return m_page; }

    // "ofd:Content" with every layer (the name argument is not used).
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Content is read only through ParseNode: null, false, "" as the
    // serial-object defaults.
    XmlNodePtr CreateNode(const std::string& name) override;
    bool ReadNode(XmlNodePtr node) override;
    std::string ToXmlString(const std::string& name) override;
    bool FromXmlString(const std::string& text) override;
    // Appends a layer for every "Layer" child that reads (owner the page);
    // other children are ignored. False only for a null node.
    bool ParseNode(XmlNodePtr node);

    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    // Borrowed; null out of range.
    CLayer* GetLayer(int index) const;
    // A new body layer with a fresh ID of the page's document, inserted
    // before index (appended for a negative index or one not below the
    // count); the page is marked modified. Null when no ID can be had.
    CLayer* AddLayer(int index);

    // The highest ID of every layer and object.
    uint32_t FindMaxUsedID() const;

private:
    CPage* m_page = nullptr;
    std::vector<std::unique_ptr<CLayer>> m_layers;
};

}  // namespace XK
