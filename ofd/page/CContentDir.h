// The content of a page kept in a directory of layer parts: the page
// part's "ContentDir" element names a folder beside the page part, and every
// part "layer_<n>.xml" in it (matched without regard to case) holds one
// "Layer". The layers come in the order of the package's entries, not by
// their numbers.
//
// On save a layer that was loaded and not changed keeps its stored part
// (copied or kept by the save context's rules); a changed or new one is
// written anew to the same path.
//
// The directory owns its layers; the page is borrowed and is the owner
// (kind 2) of every layer. Used on its document's thread, without locking.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CSerialFile.h"

namespace XK {

class CLayer;
class CPage;

class CContentDir : public CSerialFile {
public:
    CContentDir();
    ~CContentDir() override;
    CContentDir(const CContentDir&) = delete;
    CContentDir& operator=(const CContentDir&) = delete;

    // A new empty directory without name; the page sets itself.
    static std::unique_ptr<CContentDir> Create() { return std::make_unique<CContentDir>(); }

    void SetPage(CPage* page) { m_page = page; }
    CPage* GetPage() const { return m_page; }

    // Reads the layer parts under the page's folder joined with name, each
    // entry once. False for an empty name and when the page's document is
    // not open; a part that is missing, no XML or not a "Layer" is skipped.
    bool Load(const std::wstring& name);
    bool IsLoaded() const { return m_loaded; }

    // The directory name; an empty one becomes (and stays) "ContentDir".
    const std::wstring& GetDirectoryName();

    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    // Borrowed; null out of range.
    CLayer* GetLayer(int index) const;
    // The layer part's file name ("layer_<n>.xml" as found); empty out of
    // range.
    std::wstring GetFileName(int index) const;
    // A new body layer with a fresh ID, stored as the first free
    // "layer_<n>.xml" of the directory, appended; the page is marked
    // modified. Null when no ID can be had.
    CLayer* AddLayer();

    // Writes changed layers as parts of their own and keeps or copies the
    // unchanged ones. True.
    bool WritePart(CSaveContext* context) override;

    // The package path of layer i's part; empty out of range or without
    // page.
    std::wstring GetLayerPath(int index);

    uint32_t FindMaxUsedID() const;

private:
    // The package path of a file of the directory; needs the page.
    std::wstring PathOf(const std::wstring& fileName);

    CPage* m_page = nullptr;
    std::wstring m_name;
    std::vector<std::unique_ptr<CLayer>> m_layers;
    std::vector<std::wstring> m_fileNames;
    bool m_loaded = false;
};

}  // namespace XK
