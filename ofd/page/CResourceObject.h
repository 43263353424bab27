// One entry of a resource part: a colour space, draw parameter, font,
// multimedia object or composite graphic unit, named by page content through
// its ID.
//
// Entries read from a part keep their element there (in the part's parsed
// document) and parse it on first use (EnsureLoaded); entries made in memory
// start at their defaults. A change is reported to the resource part that
// holds the entry, which marks itself for regeneration and passes the
// notice on to its page or document.
//
// IDs are unsigned 32-bit numbers read from the text without rounding; the
// ID text is kept exactly as read (it is the key of the resource maps), so a
// font may carry a non-numeric ID such as "F1".
//
// Entries are owned through shared pointers by their part; raw pointers
// handed out stay valid while the entry is in its list. Used on the
// document's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CResource;
class CSaveContext;

// Resource type codes.
enum ResourceType : int {
    kResourceNone = 0,
    kResourceColorSpace = 1,
    kResourceDrawParam = 2,
    kResourceFont = 3,
    kResourceMultimedia = 4,
    kResourceCompositeUnit = 5,
};

class CResourceObject : public CSerialObject {
public:
    ~CResourceObject() override = default;
    CResourceObject(const CResourceObject&) = delete;
    CResourceObject& operator=(const CResourceObject&) = delete;

    // A new entry of the type at its defaults; empty for a code outside 1..5.
    static std::shared_ptr<CResourceObject> Create(int type);
    // "ColorSpace" ... "CompositeGraphicUnit" and their group elements
    // "ColorSpaces" ... "CompositeGraphicUnits"; null for another code.
    static const char* ElementNameOf(int type);
    static const char* GroupNameOf(int type);
    // The type whose element has this exact local name; 0 when none.
    static int TypeOfElement(const std::string& localName);

    // The element "ofd:<own name>" (the name argument is not used). Stage 3
    // of the context writes no element (null) and stage 2 no package file;
    // under an ID map the IDs are written renumbered.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override = 0;
    // Element with the class's exact name: the entry is reset, the change
    // reported, then ParseNode runs. False (nothing changed) for another name.
    bool ReadNode(XmlNodePtr element) override;
    // The same from XML text; the result is ParseNode's.
    bool FromXmlString(const std::string& text) override;
    // Reads the element over the current values; false for a null element,
    // another name, or what the class rejects (a missing ID).
    virtual bool ParseNode(XmlNodePtr element);
    // Parses the kept element once; true when parsed. An entry made in
    // memory has none: false, nothing changed.
    virtual bool EnsureLoaded();

    int GetType() const { return m_type; }
    uint32_t GetID() const { return m_id; }
    std::string GetIDText() const { return m_idText; }
    // Sets the numeric ID and its decimal text (new entries).
    void SetID(uint32_t id);
    bool IsLoaded() const { return m_loaded; }
    bool IsReadFromPart() const { return m_readFromPart; }

    CResource* GetOwner() const { return m_owner; }
    void SetOwner(CResource* owner) { m_owner = owner; }
    // The key of the owner's document; empty without owner.
    std::string GetDocumentKey() const;

    bool OwnsFile() const { return m_ownsFile; }
    bool IsFileShareChecked() const { return m_shareChecked; }
    void SetFileShareState(bool checked, bool owns) {
        m_shareChecked = checked;
        m_ownsFile = owns;
    }

    // Reports a change to the owner part (nothing without one).
    void NotifyModified(bool value);

    // Copies source into this entry through its XML as written under the
    // context (so an ID map renumbers every reference inside it). False when
    // the source writes nothing.
    bool CopyFromByXml(CSaveContext* context, CResourceObject* source);

    // Marks the entry as read by a resource part: ID, ID text, kept element
    // (in the part's document), owner; unparsed.
    void InitFromPart(CResource* owner, uint32_t id, const std::string& idText, XmlNodePtr element);

protected:
    explicit CResourceObject(int type) : m_type(type) {}

    // Every member of the class back to its initial value; nothing reported.
    virtual void Reset() = 0;
    // After ReadNode and FromXmlString have parsed (file-state changes).
    virtual void AfterRead() {}
    // ReadNode's answer for a parse result.
    virtual bool ReadNodeResult(bool parsed) const { return parsed; }

    // "ID": the integer part of a positive number, exact; 0 otherwise. The
    // text is kept as written.
    void ReadID(const std::wstring& value);
    void ClearID() {
        m_id = 0;
        m_idText.clear();
    }
    // The element "ofd:<own name>" with its "ID" written, renumbered through
    // the mapping of the context (kind 0 resources, 1 draw parameters, 2
    // composite units) when the context carries an ID map.
    XmlNodePtr NewElementWithID(CSaveContext* context, int mapKind) const;
    // The mapped form of an ID reference of kind 0; the ID itself without a
    // map, for 0 and when the map fails.
    static uint32_t MapReference(CSaveContext* context, int mapKind, uint32_t id);
    // A check shared by the readers: element not null and of the own name.
    bool IsOwnElement(XmlNodePtr element) const;

    uint32_t m_id = 0;
    std::string m_idText;

private:
    // The reset shared by ReadNode and FromXmlString.
    void ResetForRead();

    CResource* m_owner = nullptr;
    XmlNodePtr m_keptElement = nullptr;
    int m_type;
    // Set once the kept element is read (EnsureLoaded, under its lock).
    std::atomic<bool> m_loaded{false};
    bool m_readFromPart = false;
    bool m_shareChecked = false;
    bool m_ownsFile = false;
};

}  // namespace XK
