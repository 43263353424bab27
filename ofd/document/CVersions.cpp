/*
 * Turns the "Versions" element of a DocBody into CVersion objects and, at save, back into an
 * element. Read fills either the version list or the kept copy m_unread, and WriteNode then emits
 * whichever of the two it finds. The save stage decides whether a call yields the element, the
 * version files or both.
 */
#include "ofd/document/CVersions.h"

#include <charconv>
#include <utility>

#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"

namespace XK {

CVersions::~CVersions() {
    if (m_unread) XmlFreeNode(m_unread);
}

bool CVersions::Read(XmlNodePtr docBody) {
    if (!docBody) return false;
    XmlNodePtr list = XmlFindFirstChild(docBody, "Versions");
    if (!list) return false;
    if (XmlFindFirstChild(list, "VersionsDir")) {
        // The split form is not read; the element goes back as it came.
        m_unread = XmlCopyNode(list);
        return true;
    }
    XmlGetAttribute(list, "Current", m_currentText);
    int count = 0;
    for (XmlNodePtr element : XmlChildElements(list, "Version")) {
        ++count;
        auto version = std::make_unique<CVersion>(this);
        if (!version->ReadVersion(element)) continue;
        // Counts entries that were read, from a floor of 0: indexes 1, 4 and 2 give 4.
        if (version->GetIndex() > m_highestIndex) m_highestIndex = version->GetIndex();
        m_versions.push_back(std::move(version));
    }
    // A list none of whose entries could be read would be dropped by a
    // rewrite; it is kept as read instead.
    if (m_versions.empty() && count > 0) m_unread = XmlCopyNode(list);
    return true;
}

CVersion* CVersions::GetVersion(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_versions[static_cast<size_t>(index)].get();
}

CVersion* CVersions::FindCurrent(int& index) const {
    for (size_t i = 0; i < m_versions.size(); ++i) {
        const CVersion& version = *m_versions[i];
        bool match = false;
        // The comparison is by text: ID 3 prints as "3", so a Current of "03" matches nothing, and
        // IsCurrent is not consulted as a fallback.
        if (!m_currentText.empty()) {
            char buffer[16];
            auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, version.GetID());
            (void)error;
            match = m_currentText == std::wstring(buffer, end);
        } else {
            match = version.IsCurrent();
        }
        if (match) {
            index = static_cast<int>(i);
            return m_versions[i].get();
        }
    }
    index = -1;
    return nullptr;
}

XmlNodePtr CVersions::WriteNode(CSaveContext* context, const std::string&) {
    // Without a context the element is still built, as at stage 1, but no version file can be
    // written.
    const int stage = context ? context->GetStage() : 1;
    XmlNodePtr element = nullptr;
    if (stage != 3) {
        if (m_unread) {
            element = XmlCopyNode(m_unread);
        } else if (!m_versions.empty()) {
            element = XmlNewPrefixedElement(kOfdPrefix, "Versions");
            for (const auto& version : m_versions) {
                XmlNodePtr entry = version->BuildEntry();
                if (entry && element && !XmlAppendChild(element, entry)) XmlFreeNode(entry);
            }
        }
    }
    // Stage 3 gets here with a null element and still writes the files.
    if (stage != 2 && context)
        for (const auto& version : m_versions) version->WritePart(context);
    return element;
}

}  // namespace XK
