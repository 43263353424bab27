// Which parts that signatures cover a save would change: the parts each
// Reference of the document's signatures names, read as the document holds
// them now, against the same parts of the package as the save would write
// it (a whole package in a stream, as SavePackageToMemory writes it). A part
// that either side lacks counts as changed. Read only; the thread that uses
// the document.
#pragma once

#include <string>
#include <vector>

namespace XK {

class CDocument;
class CSign;
class IFileStream;

struct SignedPartChange {
    CSign* sign = nullptr;
    // Package paths (without a leading '/'), in the order of the References.
    std::vector<std::wstring> parts;
};

// One entry per signature with at least one changed part, in the order of
// the document's list; empty without signatures, or when saved is null.
std::vector<SignedPartChange> FindSignedPartChanges(CDocument* document, IFileStream* saved);

}  // namespace XK
