#include "app/CQD_FontMgr.h"

#include <QString>

#include "ofd/pdfext/CInstalledFontList.h"

CQD_FontMgr::CQD_FontMgr() = default;
CQD_FontMgr::~CQD_FontMgr() = default;

void CQD_FontMgr::EnsureLoaded() {
    if (m_list) return;
    m_list = XK::CInstalledFontList::Get();
    if (m_list) m_list->GetFonts(m_fonts);
}

QStringList CQD_FontMgr::GetFontNames() {
    EnsureLoaded();
    QStringList names;
    names.reserve(static_cast<qsizetype>(m_fonts.size()));
    for (const XK::InstalledFontRecord* record : m_fonts) names.append(QString::fromStdString(record->name));
    return names;
}

const XK::InstalledFontRecord* CQD_FontMgr::FindRecord(const QString& name) {
    EnsureLoaded();
    if (name.isEmpty()) return nullptr;
    for (const XK::InstalledFontRecord* record : m_fonts)
        if (QString::fromStdString(record->name).compare(name, Qt::CaseInsensitive) == 0) return record;
    return nullptr;
}

uint32_t CQD_FontMgr::GetCoverageBits(const QString& name) {
    const XK::InstalledFontRecord* record = FindRecord(name);
    return record ? record->coverageBits : 0;
}

std::unique_ptr<XK::Font> CQD_FontMgr::LoadFont(const QString& name) {
    const XK::InstalledFontRecord* record = FindRecord(name);
    return record ? m_list->LoadInstalledFont(record) : nullptr;
}
