// One bookmark: a named destination of the document, listed in the
// bookmark panel and named by go-to actions. Written as "Bookmark" with its
// Name (always) and a "Dest" child when it has a destination.
//
// While the bookmark is in a list (CBookmarks) its changes are reported to
// the list; a bookmark without a list reports nothing. Owned by the caller
// until a list takes it. Used on the document's thread.
#pragma once

#include <memory>
#include <string>

#include "ofd/document/CDest.h"
#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CBookmarks;
class CSaveContext;

class CBookmark : public CSerialObject {
public:
    CBookmark();
    ~CBookmark() override;
    CBookmark(const CBookmark&) = delete;
    CBookmark& operator=(const CBookmark&) = delete;

    // A new bookmark: no list, empty Name, no destination.
    static std::unique_ptr<CBookmark> Create() { return std::make_unique<CBookmark>(); }

    CBookmarks* GetOwner() const { return m_owner; }
    void SetOwner(CBookmarks* owner) { m_owner = owner; }

    const std::wstring& GetName() const { return m_name; }
    // A change when the name differs.
    void SetName(const std::wstring& name);
    // The record inside the bookmark; a change made through it reports
    // nothing.
    CDest* GetDest() { return &m_dest; }
    const CDest* GetDest() const { return &m_dest; }
    // A change, and a copy, when the record is not Equals to the held one.
    void SetDest(const CDest& dest);

    // "ofd:Bookmark": Name, and "ofd:Dest" unless the type is none. PageIDs
    // are written as stored, whatever the context. The name is not used.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Replaces name and destination from the element as an edit (reported
    // when they differ). The element's own name is not checked. False for a
    // null element.
    bool ReadNode(XmlNodePtr element) override;
    // Reads name and destination over the bookmark without any report.
    // False for a null element.
    bool ParseNode(XmlNodePtr element);

private:
    void ReportChange();

    CBookmarks* m_owner = nullptr;
    std::wstring m_name;
    CDest m_dest;
};

}  // namespace XK
