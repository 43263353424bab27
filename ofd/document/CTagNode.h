// A node of a custom-tag tree: an element of a tag file with its prefix,
// local name and attributes, the page objects it refers to (ObjectRef: page
// ID and object ID) and its data texts (ObjectData).
//
// Nodes of a tree read from a tag file keep their source element until they
// are first used and load themselves then; the root group node holds the
// parsed tag file. A node is owned by its parent group, the root by its tag
// set (CCTag). One tree must not be used from two threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/CSerialObject.h"

namespace XK {

class CCTag;
class CTagGroupNode;

class CTagNode : public CSerialObject {
public:
    enum Kind : int { kGroup = 1, kSingle = 2 };

    ~CTagNode() override = default;
    CTagNode(const CTagNode&) = delete;
    CTagNode& operator=(const CTagNode&) = delete;

    int GetKind() const { return m_kind; }
    // Every accessor below loads the node first.
    std::wstring GetName();
    std::wstring GetPrefix();
    // Nothing for an empty name; a different prefix or name marks the tag
    // set changed.
    void SetName(const std::wstring& prefix, const std::wstring& name);
    // False (value emptied) when the attribute is absent.
    bool GetAttribute(const std::wstring& name, std::wstring& value);
    // Adds or replaces an attribute; marks the tag set changed when the
    // value differs. False for an empty name.
    bool SetAttribute(const std::wstring& name, const std::wstring& value);
    CTagGroupNode* GetParent();
    // The parent without loading.
    CTagGroupNode* GetOwner() const { return m_parent; }
    CCTag* GetTag() const { return m_tag; }

    // Object references and data texts.
    int GetObjectRefCount();
    int GetObjectDataCount();
    // False when index is not below the count.
    bool GetObjectRef(int index, uint32_t& pageId, uint32_t& objectId);
    // Leaves text unchanged when index is not below the count.
    void GetObjectData(int index, std::wstring& text);

    // The element (the name argument is ignored): prefix:name, for the root
    // its namespace declarations, the attributes, "ofd:ObjectRef" and
    // "ofd:ObjectData" children, then a group's child nodes.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // WriteNode in a fresh context.
    XmlNodePtr CreateNode(const std::string& name) override;
    // Replaces the whole content (and a group's subtree) from the element,
    // read at once, and marks the tag set changed; false for null.
    bool ReadNode(XmlNodePtr node) override;
    std::string ToXmlString(const std::string& name) override;
    // Parses the text and reads its root element; false for empty or bad
    // text.
    bool FromXmlString(const std::string& text) override;
    // Reads the node from its source element once; true when loaded, false
    // without a source element.
    virtual bool Load();
    bool IsLoaded() const { return m_loaded; }

    // For the loader: the node's element in the parsed tag file.
    void SetSource(XmlNodePtr element, bool onDemand);
    // A node made in memory: no source, nothing to load.
    void SetMadeInMemory() {
        m_source = nullptr;
        m_loaded = true;
    }
    // Prefix and name without marking anything (the loader's naming).
    void InitName(const std::string& prefix, const std::string& name);

protected:
    CTagNode(int kind, CTagGroupNode* parent, CCTag* tag);
    void EnsureLoaded() {
        if (!m_loaded) Load();
    }
    void MarkChanged();
    // Clears what ReadNode replaces; groups also drop their children.
    virtual void ClearContent();
    // Appends the group's children to the element; nothing for a single
    // node.
    virtual void WriteChildren(CSaveContext* context, XmlNodePtr element, bool& usesOfd);
    // Reads a non-reference child element while loading; single nodes
    // ignore them.
    virtual void LoadChild(XmlNodePtr child);
    // Loads this node and every node below it (before a source goes away).
    virtual void LoadDeep();
    // The element without the root's declarations; usesOfd is set when an
    // "ofd:" name was written.
    XmlNodePtr BuildElement(CSaveContext* context, bool& usesOfd);
    // The root of the tree (this node for the root).
    CTagGroupNode* FindRoot();

    int m_kind;
    CTagGroupNode* m_parent;
    CCTag* m_tag;
    XmlNodePtr m_source = nullptr;
    std::string m_prefix;
    std::string m_name;
    // Attribute names (UTF-8) with values, unique, in document order.
    std::vector<std::pair<std::string, std::wstring>> m_attributes;
    std::vector<std::pair<uint32_t, uint32_t>> m_objectRefs;
    std::vector<std::wstring> m_objectData;
    bool m_loaded = false;
    bool m_onDemand = false;

    friend class CTagSingleNode;
    friend class CTagGroupNode;
};

}  // namespace XK
