// The document's page-area scans.
#include "ofd/document/CDocument.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"

namespace XK {

bool CDocument::CanStartPageAreaScan() const {
    if (!m_parser) return false;
    // The scan reads the raw zip: in a protected package it would see the
    // enciphered pages as unreadable and report wrong sizes.
    if (CPackageArchive* archive = GetPackageArchive(); archive && archive->GetFilter())
        return false;
    return true;
}

namespace {

// Whether two streams hold the same package as far as a zip reader sees it
// first: the same size and the same last bytes (the end records and the
// end of the central directory).
bool SamePackage(IFileStream* a, IFileStream* b) {
    if (a == b) return true;
    const FileSize size = a->GetSize();
    if (size <= 0 || size != b->GetSize()) return false;
    const size_t tail = static_cast<size_t>(std::min<FileSize>(size, 4096));
    std::vector<char> first(tail), second(tail);
    return ReadExact(a, first.data(), size - static_cast<FileSize>(tail), tail) &&
           ReadExact(b, second.data(), size - static_cast<FileSize>(tail), tail) && first == second;
}

// The document's archive when stream holds the package it was read from:
// the scan then shares its zip index instead of reading one of its own.
CPackageArchive* ArchiveToShare(CPackageArchive* archive, IFileStream* stream) {
    IFileStream* source = archive ? archive->GetSourceStream() : nullptr;
    if (!source || !stream) return nullptr;
    return SamePackage(source, stream) ? archive : nullptr;
}

}  // namespace

bool CDocument::StartPageAreaScan(IFileStream* stream, std::unique_ptr<getPageAreadata> callback) {
    if (!stream || !callback || !CanStartPageAreaScan()) return false;
    CPackageArchive* share = ArchiveToShare(GetPackageArchive(), stream);
    return m_pageAreaScans.Start(stream, std::move(callback), m_readPages,
                                 m_pageArea, {}, share);
}

bool CDocument::StartPageAreaScanFromFile(const std::wstring& path,
                                          std::unique_ptr<getPageAreadata> callback) {
    if (path.empty() || !callback || !CanStartPageAreaScan()) return false;
    IFileStream* stream = OpenFileStream(path, kFileReadOnly);
    if (!stream) return false;
    CPackageArchive* share = ArchiveToShare(GetPackageArchive(), stream);
    return m_pageAreaScans.Start(stream, std::move(callback), m_readPages,
                                 m_pageArea, path, share);
}

}  // namespace XK
