// The font embedding of a save: makes the installed fonts that a
// document's text uses part of the document.
//
// A font resource without a font file names a font installed on this
// machine; elsewhere the text may look different or not show at all. The
// pass finds every text object of the document's pages, of the template
// pages they use, of their annotation appearances, clips, pattern cells and
// composite units; loads the font of each (as the renderer does, through
// the document's font cache); subsets the installed program to the glyphs
// the text needs (IXK_EmbedFontEx.h), one subset per PostScript name shared
// by every resource of that name; stores the subset as the resource's font
// file; and points the text at the subset's glyph numbers through
// CGTransform glyph lists.
//
// It works in two passes. The first only collects: per PostScript name the
// glyph of each character in the font's character map, and the characters
// themselves, touching no text. The second writes each subset, stores it
// and only then rewrites the text of the resources that received a file:
// every TextCode gets one CGTransform covering all its characters
// (CodeCount = its code points) in place of those it had. Glyph indices of
// CGTransforms on a font without program name glyphs of the producer's
// font, which nothing draws (the installed font draws the characters, one
// per glyph slot); a font used with a CGTransform of more or fewer glyphs
// than characters is not embedded, as no CGTransform of the subset would
// place its characters alike. Once a character of a text object has no
// glyph, no later TextCode of that object gets a new CGTransform (the
// subset's character map still draws it). The characters that a half-width
// Latin face draws in place of the font (GetLatinStandInFamily) count as
// having no glyph, so the saved text still draws them from that face. A
// subset that cannot be made or stored leaves its fonts and their text as
// they were.
//
// A font drawn with a synthetic bold or italic (the installed face lacks
// the style the resource asks for) is not embedded: an embedded program is
// drawn as it is, so the saved copy would lose the style.
//
// The embedding mode is the document's: 2 embeds nothing (Run answers
// false), 1 only the font resources whose numeric ID was marked
// (CDocument::MarkFontForEmbedding), any other value every font resource
// without a font file. Fonts that have a font file are never touched; a
// FontFile naming a file the package lacks counts as none and keeps its
// name for the subset.
//
// Pattern cells and composite-unit contents are kept as XML by their
// owners: the pass reads their objects, and writes back only the objects
// whose text it rewrote, leaving the rest of the element as it was.
//
// Made, run once and destroyed on the thread that saves the document, which
// must not change while it runs. Font loading takes the document's font
// lock (FontLookup.h); the pass takes no other lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace XK {

class CCompositeObject;
class CColor;
class CCompositeUnit;
class CDocument;
class CFont;
class CGraphicObject;
class CGraphicUnit;
class CImageObject;
class CKeptElement;
class CLayer;
class CPage;
class CPageBlockObject;
class CPathObject;
class CPattern;
class CResourceObject;
class CTextObject;
class Font;
class IXK_EmbedFontEx;
class ILayerLink;

class CDocFontEmbedder {
public:
    // Receives one line of text per font that cannot be embedded.
    using MessageCallback = std::function<void(const std::string&)>;
    // Makes the subset builder of a loaded font; null when none can be made.
    using BuilderFactory = std::function<std::unique_ptr<IXK_EmbedFontEx>(const Font&)>;

    // Takes the document's current embedding mode; no callback, builders
    // from CreateEmbedFontExFromFont.
    explicit CDocFontEmbedder(CDocument* document);
    ~CDocFontEmbedder();
    CDocFontEmbedder(const CDocFontEmbedder&) = delete;
    CDocFontEmbedder& operator=(const CDocFontEmbedder&) = delete;

    void SetMessageCallback(MessageCallback callback) { m_message = std::move(callback); }
    // Another way to make builders (tests, converters with builders of
    // their own); an empty function restores the default.
    void SetBuilderFactory(BuilderFactory factory) { m_factory = std::move(factory); }

    // False for a null document and in mode 2 (nothing changed); true
    // otherwise, also when some fonts could not be embedded.
    bool Run();

private:
    struct Group;
    struct Record;
    struct TextJob;
    struct KeptChild;
    struct KeptContent;

    // ---- first pass: collection; each returns false for a null argument --
    bool CollectPage(CPage* page);
    bool CollectLayer(CPage* page, CLayer* layer);
    bool CollectObject(CPage* page, CGraphicObject* object);
    bool CollectBlock(CPage* page, CPageBlockObject* block);
    bool CollectText(CPage* page, CTextObject* text);
    bool CollectClips(CPage* page, CGraphicUnit* object);
    bool CollectDrawParam(CPage* page, uint32_t id);
    bool CollectColor(CPage* page, CColor* color);
    bool CollectPathColors(CPage* page, CPathObject* path);
    bool CollectImageBorder(CPage* page, CImageObject* image);
    bool CollectCompositeUnit(CPage* page, CCompositeObject* composite);
    // The objects of a kept element (pattern cell or unit content), read
    // into objects of their own and walked; the target is written back when
    // their text changes.
    bool CollectKept(CPage* page, CKeptElement* element, void* owner, int ownerKind, ILayerLink* layer,
                     CPattern* pattern, CCompositeUnit* unit);
    // True when the ID was visited before; records it otherwise.
    bool MarkVisited(uint32_t id);
    // The record of a font resource, made on first use; null when the
    // resource is embedded already or not selected by the mode.
    Record* GetEmbedFont(CPage* page, CFont* resource, const std::string& key);

    // ---- resources -----------------------------------------------------------
    CResourceObject* FindResource(CPage* page, uint32_t id) const;
    CResourceObject* FindResource(CPage* page, const std::string& idText) const;

    // ---- second pass ------------------------------------------------------------
    void WriteSubsets();
    void StoreFiles();
    void RewriteText(const TextJob& job);
    void WriteBackKept(KeptContent& kept);
    void Message(const std::string& text) const;

    CDocument* m_document;
    int m_mode;
    MessageCallback m_message;
    BuilderFactory m_factory;
    std::set<uint32_t> m_visited;
    std::map<std::string, Group*> m_groupsByName;
    std::vector<std::unique_ptr<Group>> m_groups;  // first-use order
    std::map<const CFont*, Record*> m_recordsByFont;
    std::vector<std::unique_ptr<Record>> m_records;  // first-use order
    std::vector<std::unique_ptr<TextJob>> m_jobs;
    std::set<const CTextObject*> m_textsSeen;
    std::vector<std::unique_ptr<KeptContent>> m_kept;  // outer before inner
    std::set<const CKeptElement*> m_keptSeen;
    std::vector<KeptChild*> m_keptPath;  // kept objects around the walk
};

}  // namespace XK
