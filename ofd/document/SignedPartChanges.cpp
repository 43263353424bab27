/*
 * Compares, byte for byte, the parts that the document's signatures reference with the same parts
 * in a saved package. The saved stream is opened as a package and given the document's own filter,
 * then each reference is read from both sides. Differing or unreadable parts are gathered per
 * signature.
 */
#include "ofd/document/SignedPartChanges.h"

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

bool ReadAll(const CStreamRef& stream, std::string& out) { return stream && ReadWholeStream(stream.Get(), out); }

}  // namespace

std::vector<SignedPartChange> FindSignedPartChanges(CDocument* document, IFileStream* saved) {
    std::vector<SignedPartChange> out;
    CSigns* signs = document ? document->GetSignatures() : nullptr;
    if (!signs || signs->GetSignCount() == 0 || !saved) return out;
    // A package that does not read back keeps none of the parts.
    CPackageArchive written;
    // A failed open does not end the check: each named part is then reported as changed.
    const bool opened = written.Open(saved);
    // The saved parts of a protected package are read as the package reads
    // its own.
    if (CPackageArchive* own = document->GetPackageArchive(); opened && own) written.SetFilter(own->GetFilter());
    for (int i = 0; i < signs->GetSignCount(); ++i) {
        CSign* sign = signs->GetSign(i);
        if (!sign) continue;
        SignedPartChange change{sign, {}};
        const std::wstring folder = ParentPath(sign->GetResolvedFileLoc());
        for (int r = 0; r < sign->GetReferenceCount(); ++r) {
            CSignRef* ref = sign->GetReference(r);
            if (!ref || ref->GetFileRef().empty()) continue;
            // References resolve against the folder of the signature's own file, not the package
            // root.
            const std::wstring path = StripLeadingChar(JoinPackagePath(folder, ref->GetFileRef()), L'/');
            std::string now, after;
            const bool before = ReadAll(ref->OpenFile(), now);
            const bool kept = opened && ReadAll(CStreamRef::Adopt(written.OpenEntry(path)), after);
            // The two read results are tested besides the bytes, because a missing part and an
            // empty one both leave an empty string.
            if (!before || !kept || now != after) change.parts.push_back(path);
        }
        if (!change.parts.empty()) out.push_back(std::move(change));
    }
    return out;
}

}  // namespace XK
