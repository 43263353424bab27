// One action of an action list (CActions): what happens when its holder is
// used. The base keeps the trigger event and the optional region; the five
// kinds add their own fields:
//   Goto (1)   a destination and/or a bookmark name
//   URI (2)    a URI and its Base, passed on as written
//   GotoA (3)  an attachment ID and whether to open it in a new window
//   Sound (4)  a multimedia resource, volume 0..100, repeat, synchronous
//   Movie (5)  a multimedia resource and an operator (play, stop, pause,
//              resume)
//
// URI, Base and the bookmark name are untrusted document input: the model
// stores and writes them unchanged and never opens them; callers check them
// before any use.
//
// Setters store the value in any case and report a change to the list's
// owner only when it differs. Reading reports nothing. An action belongs to
// its list, which deletes it. Used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/document/CDest.h"
#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CActionRegion;
class CActions;
class CSaveContext;

enum ActionType : int {
    kActionGoto = 1,
    kActionURI = 2,
    kActionGotoA = 3,
    kActionSound = 4,
    kActionMovie = 5,
};

enum ActionEvent : int {
    kEventNone = 0,
    kEventDO = 1,     // "DO": the document is opened
    kEventPO = 2,     // "PO": the page is opened
    kEventClick = 3,  // "CLICK"
};

enum MovieOperator : int {
    kMoviePlay = 0,
    kMovieStop = 1,
    kMoviePause = 2,
    kMovieResume = 3,
};

class CAction : public CSerialObject {
public:
    ~CAction() override;
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;

    // A new action of the type (1..5) with the owner; null for another type.
    static std::unique_ptr<CAction> Create(int type, CActions* owner);

    // "ofd:Action": Event, the region, then the kind's element. The name is
    // not used.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Reads an "Action" element over the action: Event, Region, then the
    // kind's child. False for a null element or one without the kind's
    // child. Reports nothing.
    bool ParseNode(XmlNodePtr element);

    int GetType() const { return m_type; }
    int GetEvent() const { return m_event; }
    void SetEvent(int event);
    // Borrowed; null when the action has no region.
    CActionRegion* GetRegion() const { return m_region.get(); }
    CActions* GetOwner() const { return m_owner; }

protected:
    CAction(int type, CActions* owner);

    // The owner's change notice.
    void ReportChange();
    template <typename T>
    void Store(T& field, const T& value) {
        if (!(field == value)) ReportChange();
        field = value;
    }

    // The kind's element name ("Goto", "URI", ...).
    virtual const char* KindName() const = 0;
    // Reads the kind's element (never null).
    virtual void ParseKind(XmlNodePtr element) = 0;
    // The kind's element; null to leave the action out.
    virtual XmlNodePtr WriteKind(CSaveContext* context) const = 0;

private:
    CActions* m_owner;
    int m_type;
    int m_event = kEventNone;
    std::unique_ptr<CActionRegion> m_region;
};

class CActionGoto : public CAction {
public:
    explicit CActionGoto(CActions* owner = nullptr) : CAction(kActionGoto, owner) {}

    // The record inside the action; a change made through it reports nothing.
    CDest* GetDest() { return &m_dest; }
    const CDest* GetDest() const { return &m_dest; }
    // Copies the record; a change when it is not Equals to the held one.
    void SetDest(const CDest& dest);
    const std::wstring& GetBookmarkName() const { return m_bookmark; }
    void SetBookmarkName(const std::wstring& name) { Store(m_bookmark, name); }

protected:
    const char* KindName() const override { return "Goto"; }
    void ParseKind(XmlNodePtr element) override;
    XmlNodePtr WriteKind(CSaveContext* context) const override;

private:
    CDest m_dest;
    std::wstring m_bookmark;
};

class CActionURI : public CAction {
public:
    explicit CActionURI(CActions* owner = nullptr) : CAction(kActionURI, owner) {}

    const std::wstring& GetURI() const { return m_uri; }
    void SetURI(const std::wstring& uri) { Store(m_uri, uri); }
    // Read and written back only.
    const std::wstring& GetBase() const { return m_base; }

protected:
    const char* KindName() const override { return "URI"; }
    void ParseKind(XmlNodePtr element) override;
    XmlNodePtr WriteKind(CSaveContext* context) const override;

private:
    std::wstring m_uri;
    std::wstring m_base;
};

class CActionGotoA : public CAction {
public:
    explicit CActionGotoA(CActions* owner = nullptr) : CAction(kActionGotoA, owner) {}

    // The ID of an attachment of the document.
    uint32_t GetAttachID() const { return m_attachId; }
    void SetAttachID(uint32_t id) { Store(m_attachId, id); }
    bool IsNewWindow() const { return m_newWindow; }
    void SetNewWindow(bool value) { Store(m_newWindow, value); }

protected:
    const char* KindName() const override { return "GotoA"; }
    void ParseKind(XmlNodePtr element) override;
    XmlNodePtr WriteKind(CSaveContext* context) const override;

private:
    uint32_t m_attachId = 0;
    bool m_newWindow = false;
};

class CActionSound : public CAction {
public:
    explicit CActionSound(CActions* owner = nullptr) : CAction(kActionSound, owner) {}

    // The ID of a multimedia resource.
    uint32_t GetResourceID() const { return m_resourceId; }
    void SetResourceID(uint32_t id) { Store(m_resourceId, id); }
    // 0..100; 100 when read out of range.
    int GetVolume() const { return m_volume; }
    void SetVolume(int volume) { Store(m_volume, volume); }
    bool IsRepeat() const { return m_repeat; }
    void SetRepeat(bool value) { Store(m_repeat, value); }
    bool IsSynchronous() const { return m_synchronous; }
    void SetSynchronous(bool value) { Store(m_synchronous, value); }

protected:
    const char* KindName() const override { return "Sound"; }
    void ParseKind(XmlNodePtr element) override;
    XmlNodePtr WriteKind(CSaveContext* context) const override;

private:
    uint32_t m_resourceId = 0;
    int m_volume = 100;
    bool m_repeat = false;
    bool m_synchronous = false;
};

class CActionMovie : public CAction {
public:
    explicit CActionMovie(CActions* owner = nullptr) : CAction(kActionMovie, owner) {}

    uint32_t GetResourceID() const { return m_resourceId; }
    void SetResourceID(uint32_t id) { Store(m_resourceId, id); }
    // MovieOperator.
    int GetOperator() const { return m_operator; }
    void SetOperator(int value) { Store(m_operator, value); }

protected:
    const char* KindName() const override { return "Movie"; }
    void ParseKind(XmlNodePtr element) override;
    XmlNodePtr WriteKind(CSaveContext* context) const override;

private:
    uint32_t m_resourceId = 0;
    int m_operator = kMoviePlay;
};

}  // namespace XK
