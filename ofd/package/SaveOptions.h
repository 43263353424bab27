// The options of a package save, handed to a creator's Start. The caller
// makes them with their defaults and owns them; the creator keeps a copy.
#pragma once

#include <cstdint>
#include <set>

namespace XK {

class CEncrypter;

struct SaveOptions {
    // Document indices to save; empty saves every document. Only the read
    // creator applies it.
    std::set<uint32_t> selection;
    // Not owned. Only the package's own default encrypter is accepted here
    // (switched to decrypt mode it removes the protection); null keeps the
    // package's present state. Only the read creator applies it.
    CEncrypter* encrypter = nullptr;

    // Adds the document to the selection.
    void SelectDocument(uint32_t index) { selection.insert(index); }
    // True for every index while the selection is empty.
    bool IsSelected(uint32_t index) const {
        return selection.empty() || selection.count(index) != 0;
    }
};

}  // namespace XK
