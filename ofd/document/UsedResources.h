// The used-resource walk: which fonts and which other resources the content
// of a document names, collected as two counted sets keyed by the ID text.
//
// The walk follows what draws: a text object gives its font, an image (or
// video) object its ResourceID, Substitution and ImageMask, a composite
// object its composite unit, whose content is walked in turn, together with
// the unit's Thumbnail and Substitution images; page blocks, clip areas
// (their path and text objects), pattern cells (of fill, stroke and border
// colours, with the pattern's Thumbnail) and the draw parameters that
// objects, layers and clip areas name (their colours, along Relative links)
// are walked too. Sound and Movie actions give their media, so that media
// used only by an action is not taken for unused. Fonts go to the font set,
// everything else to the other set.
//
// Composite units and draw parameters are looked up like content looks them
// up: in the page's own resources first (the page set with SetPage), then
// in the document's. A unit or draw parameter is walked once per walk, which
// also ends cycles (a unit whose content reaches the unit again). Content
// kept as XML (pattern cells, composite-unit contents) is read into
// temporary page blocks for the walk.
//
// The walk reads content on demand (it may parse pages and resource
// entries) but changes nothing. The resources and pages given are borrowed
// and must outlive the walk's calls. Used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace XK {

class CActions;
class CColor;
class CGraphicObject;
class CKeptElement;
class COutline;
class CPage;
class CResourceObject;
class CResources;

class UsedResources {
public:
    // documentResources: the document's resource list, searched after the
    // page's own; may be null (then only page resources are found).
    explicit UsedResources(CResources* documentResources);
    ~UsedResources();
    UsedResources(const UsedResources&) = delete;
    UsedResources& operator=(const UsedResources&) = delete;

    // The page whose own resources are searched first from now on; null for
    // none. Units and draw parameters of the previous page's resources may
    // be walked again for this one.
    void SetPage(CPage* page);

    // Walks one object (a layer, a page block or a graphic unit) at any
    // depth; null is ignored.
    void AddObject(const CGraphicObject* object);
    // Walks every layer of the page's content (read on demand) and the
    // page's own action list. The page becomes the current page.
    void AddPageContent(CPage& page);
    // The media of the Sound and Movie actions of the list; null is ignored.
    void AddActions(const CActions* actions);
    // The actions of an outline entry and of every entry below it.
    void AddOutline(const COutline* root);

    // Records one reference: a font by the Font text as written, or by ID;
    // any other resource by ID. Empty texts and ID 0 are ignored.
    void AddFontText(const std::string& idText);
    void AddFont(uint32_t id);
    void AddResource(uint32_t id);

    // How often the ID text was recorded in the set.
    int GetFontUseCount(const std::string& idText) const;
    int GetResourceUseCount(const std::string& idText) const;
    // Whether the set of the resource's kind (fonts for fonts, the other set
    // for every other type) holds its ID text or the decimal text of its
    // numeric ID.
    bool IsUsed(const CResourceObject& resource) const;

private:
    // The next object to walk, with temporary page blocks kept alive until
    // the pending list is empty.
    void Drain();
    void VisitObject(const CGraphicObject& object);
    void VisitColor(const CColor* color);
    void VisitDrawParam(uint32_t id);
    void VisitCompositeUnit(uint32_t id);
    // Reads kept XML (a pattern cell, a unit's content) into a temporary
    // page block and queues it.
    void QueueKeptContent(const CKeptElement* kept);
    // The resource of the type with the ID, page resources first; null
    // when none. firstVisit tells whether this walk meets it for the first
    // time.
    CResourceObject* FindResource(int type, uint32_t id, bool& firstVisit);

    struct TemporaryBlock;

    CResources* m_documentResources = nullptr;
    CPage* m_page = nullptr;
    std::unordered_map<std::string, int> m_fonts;
    std::unordered_map<std::string, int> m_others;
    // Units and draw parameters walked: of the document's resources for the
    // whole walk, of the page's own resources until the page changes.
    std::unordered_set<const CResourceObject*> m_visitedDocument;
    std::unordered_set<const CResourceObject*> m_visitedPage;
    std::vector<const CGraphicObject*> m_pending;
    std::vector<std::unique_ptr<TemporaryBlock>> m_temporary;
    bool m_draining = false;
};

// Appends the package paths of the files that the entries of the list name:
// font programs, media files and colour profiles (entries are parsed as
// needed). Null is ignored.
void ListResourceFilePaths(CResources* resources, std::vector<std::wstring>& paths);

}  // namespace XK
