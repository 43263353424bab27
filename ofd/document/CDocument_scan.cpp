// The document's page-area scans.
#include "ofd/document/CDocument.h"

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

bool CDocument::StartPageAreaScan(IFileStream* stream, std::unique_ptr<getPageAreadata> callback) {
    if (!stream || !callback || !CanStartPageAreaScan()) return false;
    return m_pageAreaScans.Start(stream, std::move(callback), m_readPages,
                                 m_pageArea);
}

bool CDocument::StartPageAreaScanFromFile(const std::wstring& path,
                                          std::unique_ptr<getPageAreadata> callback) {
    if (path.empty() || !callback || !CanStartPageAreaScan()) return false;
    IFileStream* stream = OpenFileStream(path, kFileReadOnly);
    if (!stream) return false;
    return m_pageAreaScans.Start(stream, std::move(callback), m_readPages,
                                 m_pageArea, path);
}

}  // namespace XK
