/*
 * Ties a multimedia resource to its media file, which may be stored in the package or added since.
 * Two sets of bits steer this: m_stateBits tells OpenMediaFileStream where to look, and
 * m_writeBits tells FilePass whether the file is to be written. The calls that set or copy file
 * data update the name, the stream and the bits together. Paths and streams go through the owning
 * resource, so without an owner there is no file access.
 */
#include "ofd/page/CMultimedia.h"

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CResource.h"
#include "ofd/page/ResourceFiles_p.h"

namespace XK {

void CMultimedia::Reset() {
    m_type.clear();
    m_format.clear();
    m_mediaFile.clear();
    m_writeBits = 0;
    m_stateBits = 0;
}

bool CMultimedia::ParseNode(XmlNodePtr element) {
    if (!IsOwnElement(element)) return false;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "ID")
            ReadID(value);
        else if (name == "Type")
            m_type = value;
        else if (name == "Format")
            m_format = value;
    }
    // An element without a usable ID fails, but the type and format read so far stay set.
    if (m_id == 0) return false;
    if (XmlNodePtr file = XmlFindFirstChild(element, "MediaFile")) {
        m_mediaFile = XmlGetText(file);
        // Set from the text alone; whether the part exists shows only when the stream is opened.
        if (!m_mediaFile.empty()) m_stateBits |= kFileInPackage;
    }
    return true;
}

void CMultimedia::AfterRead() {
    // Undoes the package bit that ParseNode set and asks for the file to be written, so
    // OpenMediaFileStream no longer looks in the package on the strength of that parse.
    m_stateBits &= ~kFileInPackage;
    m_writeBits |= kMediaFileWriteBit;
}

XmlNodePtr CMultimedia::WriteNode(CSaveContext* context, const std::string&) {
    // Without a context the call acts as stage 1, which runs the file pass and also builds the
    // element. Stage 2 builds the element only. Stage 3 runs the file pass only, so its null
    // result is no failure.
    const int stage = context ? context->GetStage() : 1;
    if (stage != 2) FilePass(context);
    if (stage == 3) return nullptr;
    XmlNodePtr element = NewElementWithID(context, 0);
    if (!element) return nullptr;
    if (!m_type.empty()) XmlSetAttribute(element, "Type", m_type);
    if (!m_format.empty()) XmlSetAttribute(element, "Format", m_format);
    if (!m_mediaFile.empty()) {
        XmlNodePtr file = XmlNewPrefixedElement(kOfdPrefix, "MediaFile");
        XmlSetText(file, m_mediaFile);
        if (!XmlAppendChild(element, file)) XmlFreeNode(file);
    }
    return element;
}

void CMultimedia::FilePass(CSaveContext* context) const {
    resource_files::FilePass(context, GetOwner(), m_mediaFile, (m_writeBits & kMediaFileWriteBit) != 0);
}

void CMultimedia::SetMediaType(const std::wstring& type) {
    if (type == m_type) return;
    m_type = type;
    NotifyModified(true);
}

void CMultimedia::SetFormat(const std::wstring& format) {
    if (format == m_format) return;
    m_format = format;
    NotifyModified(true);
}

std::wstring CMultimedia::GetMediaFileName() const {
    // Either separator counts, whichever comes last: "Res\a.png" gives "a.png", and a name without
    // one is returned whole.
    const size_t slash = m_mediaFile.find_last_of(L"/\\");
    return slash == std::wstring::npos ? m_mediaFile : m_mediaFile.substr(slash + 1);
}

std::wstring CMultimedia::GetMediaFilePath() const {
    if (m_mediaFile.empty() || !GetOwner()) return {};
    return GetOwner()->ResolveFilePath(m_mediaFile);
}

std::wstring CMultimedia::GetMediaFileDir() const {
    // Without a file: the folder its files would go to.
    if (m_mediaFile.empty() && GetOwner()) return resource_files::FolderOf(GetOwner()->ResolveFilePath(L"_"));
    return resource_files::FolderOf(GetMediaFilePath());
}

CStreamRef CMultimedia::OpenMediaFileStream() const {
    CResource* owner = GetOwner();
    if (!owner || m_mediaFile.empty()) return {};
    CStreamRef stream;
    // Added data goes first, so a replaced file is read in its new form. The package is tried only
    // when that gives no stream and the package bit is set.
    if (m_stateBits & kFileInAdded) stream = owner->OpenFileStream(m_mediaFile, true);
    if (!stream && (m_stateBits & kFileInPackage)) stream = owner->OpenFileStream(m_mediaFile, false);
    return stream;
}

CStreamRef CMultimedia::GetMediaFileStream() const {
    return resource_files::ReadIntoMemory(OpenMediaFileStream());
}

void CMultimedia::ForgetBitmap() const {
    // The registry finds bitmaps by document key and ID, and neither changes with the file. The
    // entry has to go, or the old picture would still be found.
    if (GetOwner()) GetDocumentRegistry()->RemoveBitmap(GetOwner()->GetDocumentKey(), m_id);
}

bool CMultimedia::SetMediaFileData(const CStreamRef& stream, const std::wstring& base,
                                   const std::wstring& extension) {
    if (!stream || !GetOwner()) return false;
    // An existing name is kept and the new data goes in under it. The name must be settled before
    // AddFileStream, which files the stream by it.
    if (m_mediaFile.empty()) m_mediaFile = GetOwner()->NewFileName(base, extension);
    ForgetBitmap();
    GetOwner()->AddFileStream(m_mediaFile, stream);
    NotifyModified(true);
    m_writeBits |= kMediaFileWriteBit;
    m_stateBits |= kFileInAdded;
    return true;
}

bool CMultimedia::CopyMediaFileFrom(CMultimedia* source, bool markOldDeleted) {
    if (!source || source == this || !GetOwner() || !source->GetOwner()) return false;
    // No data is copied here: both resources end up naming one file, which is why they must belong
    // to the same document.
    CDocument* document = resource_files::OwnerDocument(*this);
    if (!document || document != resource_files::OwnerDocument(*source)) return false;
    if (source->m_mediaFile.empty()) return false;

    // Taken before m_mediaFile changes, since the path is derived from it.
    const std::wstring oldPath = GetMediaFilePath();
    if (GetMediaFileDir() == source->GetMediaFileDir()) {
        m_mediaFile = source->m_mediaFile;
    } else {
        std::wstring path = source->GetMediaFilePath();
        // A relative name would resolve against this resource's own folder, so a file elsewhere is
        // named by its path from the root: "Doc_0/Res/a.png" becomes "/Doc_0/Res/a.png".
        if (path.empty() || (path[0] != L'/' && path[0] != L'\\')) path.insert(path.begin(), L'/');
        m_mediaFile = path;
    }
    if (markOldDeleted && !oldPath.empty())
        GetDocumentRegistry()->MarkPartDeleted(GetOwner()->GetDocumentKey(), oldPath);
    NotifyModified(true);
    ForgetBitmap();
    m_writeBits &= ~kMediaFileWriteBit;
    m_stateBits |= kFileInAdded;
    // When the source has its file in the package only, this bit lets OpenMediaFileStream fall
    // back to the package.
    if ((source->m_stateBits & kFileInPackage) && !(source->m_stateBits & kFileInAdded))
        m_stateBits |= kFileInPackage;
    return true;
}

bool CMultimedia::RemoveMediaFile() {
    if (!resource_files::OwnerDocument(*this) || m_mediaFile.empty()) return false;
    ForgetBitmap();
    GetDocumentRegistry()->MarkPartDeleted(GetOwner()->GetDocumentKey(), GetMediaFilePath());
    NotifyModified(true);
    m_stateBits |= kFileInAdded;
    return true;
}

bool CMultimedia::CopyFrom(CMultimedia* source) {
    if (!source) return false;
    m_type = source->m_type;
    m_format = source->m_format;
    // Without an owner there is nowhere to put the file; type and format are copied and that
    // counts as success.
    if (!GetOwner()) return true;
    CStreamRef stream = source->OpenMediaFileStream();
    if (!stream || stream->GetSize() <= 0) return true;
    const std::wstring extension =
        resource_files::ExtensionOf(source->m_mediaFile, ToLowerW(source->m_format));
    m_mediaFile = GetOwner()->NewFileName(L"image", extension);
    // A file above the limit stays a stream instead of being held in memory; one exactly at the
    // limit is still read in.
    CStreamRef data = static_cast<uint64_t>(stream->GetSize()) > resource_files::kLargeFileLimit
                          ? stream
                          : resource_files::ReadIntoMemory(stream);
    if (!data) return true;
    GetOwner()->AddFileStream(m_mediaFile, data);
    m_writeBits |= kMediaFileWriteBit;
    m_stateBits |= kFileInAdded;
    return true;
}

}  // namespace XK
