#include "ofd/document/CAttachment.h"

#include <charconv>
#include <string>

#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

const wchar_t kExternalUsage[] = L"external";

template <typename T>
bool Assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

std::wstring U32Text(uint32_t value) {
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::wstring(buffer, end);
}

void SetIfNotEmpty(XmlNodePtr element, const char* name, const std::wstring& value) {
    if (!value.empty()) XmlSetAttribute(element, name, value);
}

}  // namespace

std::unique_ptr<CAttachment> CAttachment::Create() { return std::make_unique<CAttachment>(); }

void CAttachment::ReportChange() {
    if (m_owner) m_owner->ReportChange();
}

// Each setter reports only a real change, and only for an owned attachment.
void CAttachment::SetName(const std::wstring& name) {
    if (Assign(m_name, name)) ReportChange();
}
void CAttachment::SetFormat(const std::wstring& format) {
    if (Assign(m_format, format)) ReportChange();
}
void CAttachment::SetCreationDate(const std::wstring& text) {
    if (Assign(m_creationDate, text)) ReportChange();
}
void CAttachment::SetModDate(const std::wstring& text) {
    if (Assign(m_modDate, text)) ReportChange();
}
void CAttachment::SetSize(float size) {
    if (Assign(m_size, size)) ReportChange();
}
void CAttachment::SetVisible(bool visible) {
    if (Assign(m_visible, visible)) ReportChange();
}
void CAttachment::SetUsage(const std::wstring& usage) {
    if (Assign(m_usage, usage)) ReportChange();
}

std::wstring CAttachment::GetFilePath() const {
    return m_owner ? m_owner->ResolveFileLoc(m_fileLoc) : std::wstring();
}

std::wstring CAttachment::NewFileName(const std::wstring& base, const std::wstring& extension) {
    std::shared_ptr<CDocument> document =
        m_owner ? GetDocumentRegistry()->FindShared(m_owner->GetDocumentKey()) : nullptr;
    if (!document) return NewGuidStringW() + L"." + extension;
    const std::wstring folder = m_owner->GetFolder();
    // The plain name is reserved like the numbered ones, so that two
    // attachments named alike before a save get files of their own.
    const std::wstring plain = base + L"." + extension;
    if (document->ReservePartName(JoinPackagePath(folder, plain))) return plain;
    return document->NewUniquePartName(folder, base, extension);
}

bool CAttachment::SetFileData(IFileStream* stream, const std::wstring& name,
                              const std::wstring& extension) {
    if (!stream) return false;
    CStreamRef data = CStreamRef::Adopt(stream);
    // New data for a file that has a name (one read from the package, say)
    // replaces it under that name.
    if (m_fileLoc.empty())
        m_fileLoc = NewFileName(name.empty() ? L"Attach" : name, extension.empty() ? L"dat" : extension);
    if (m_owner) m_owner->AddFileStream(m_fileLoc, data);
    m_dataState |= kDataNew;
    m_fileState |= kFileAdded;
    ReportChange();
    return true;
}

CStreamRef CAttachment::OpenFileStreamShared() {
    if (!m_owner) return {};
    CStreamRef stream;
    if (m_fileState & kFileAdded) stream = m_owner->OpenFile(m_fileLoc, 1);
    if (!stream && (m_fileState & kFileInPackage)) stream = m_owner->OpenFile(m_fileLoc, 0);
    return stream;
}

IFileStream* CAttachment::OpenFileStream() {
    // The added parts or the archive's cache keep their own reference.
    return OpenFileStreamShared().Get();
}

bool CAttachment::CopyFrom(CAttachment* source) {
    if (!source) return true;
    m_name = source->m_name;
    m_format = source->m_format;
    m_creationDate = source->m_creationDate;
    m_modDate = source->m_modDate;
    m_size = source->m_size;
    m_visible = source->m_visible;
    m_usage = source->m_usage;
    if (m_usage == kExternalUsage) {
        m_fileLoc = source->m_fileLoc;
        return true;
    }
    if (!m_owner) return true;
    CStreamRef from = source->OpenFileStreamShared();
    if (!from) return true;
    const FileSize size = from->GetSize();
    if (size <= 0) return true;

    std::wstring extension;
    const std::ptrdiff_t at = FindExtensionStart(source->m_fileLoc);
    if (at >= 0) extension = source->m_fileLoc.substr(static_cast<size_t>(at));
    if (extension.empty() || extension.find(L'/') != std::wstring::npos) extension = L"dat";
    m_fileLoc = NewFileName(L"Attach", extension);

    CStreamRef copy;
    if (size <= kCopyInMemoryLimit) {
        // A copy of its own, so that it outlives the source document.
        std::string bytes;
        if (ReadWholeStream(from.Get(), bytes)) copy = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    } else {
        // Large files are shared rather than held twice in memory; the
        // entry stream holds the source's archive open after it closes.
        copy = from;
    }
    if (!copy) return true;
    m_owner->AddFileStream(m_fileLoc, copy);
    m_dataState |= kDataNew;
    m_fileState |= kFileAdded;
    return true;
}

bool CAttachment::ParseNode(XmlNodePtr element) {
    if (!element) return false;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "ID") {
            m_id = ParseU32Text(value);
        } else if (name == "Name") {
            m_name = value;
        } else if (name == "Format") {
            m_format = value;
        } else if (name == "CreationDate") {
            m_creationDate = value;
        } else if (name == "ModDate") {
            m_modDate = value;
        } else if (name == "Size") {
            m_size = WStringToFloat(value);
        } else if (name == "Visible") {
            m_visible = value == L"true";
        } else if (name == "Usage") {
            m_usage = value;
        }
    }
    if (XmlNodePtr fileLoc = XmlFindFirstChild(element, "FileLoc")) {
        m_fileLoc = XmlGetText(fileLoc);
        if (!m_fileLoc.empty()) m_fileState |= kFileInPackage;
    }
    return true;
}

XmlNodePtr CAttachment::WriteNode(CSaveContext* context, const std::string& name) {
    (void)name;
    const int stage = context ? context->GetStage() : 1;
    XmlNodePtr element = nullptr;
    if (stage != 3) {
        element = XmlNewPrefixedElement(kOfdPrefix, "Attachment");
        if (!element) return nullptr;
        if (context && context->HasIDMap()) context->MapAttachmentID(m_id);
        XmlSetAttribute(element, "ID", U32Text(m_id));
        XmlSetAttribute(element, "Name", m_name);
        SetIfNotEmpty(element, "Format", m_format);
        SetIfNotEmpty(element, "CreationDate", m_creationDate);
        SetIfNotEmpty(element, "ModDate", m_modDate);
        XmlSetAttributeFloat(element, "Size", m_size);
        XmlSetAttribute(element, "Visible", m_visible ? L"true" : L"false");
        SetIfNotEmpty(element, "Usage", m_usage);
        XmlNodePtr fileLoc = XmlNewPrefixedElement(kOfdPrefix, "FileLoc");
        if (fileLoc) {
            XmlSetText(fileLoc, m_fileLoc);
            if (!XmlAppendChild(element, fileLoc)) XmlFreeNode(fileLoc);
        }
        if (stage == 2) return element;
    }
    if (!context || !m_owner) return element;

    const std::wstring path = GetFilePath();
    if (path.empty()) return element;
    bool written = false;
    if (m_dataState & kDataNew) {
        CStreamRef data = m_owner->OpenFile(m_fileLoc, 1);
        if (data) {
            WriteFlags flags;
            flags.writeEntry = true;
            flags.reference = true;
            flags.encrypt = context->IsEncrypting();
            context->WritePartShared(data, path, flags);
            written = true;
        }
    }
    // An unchanged file of the package is copied or kept by the context's
    // rules (a file that was never in the package has nothing to carry).
    if (!written && (m_fileState & kFileInPackage))
        WriteUnchangedPart(context, m_owner->GetDocumentKey(), path);
    return element;
}

}  // namespace XK
