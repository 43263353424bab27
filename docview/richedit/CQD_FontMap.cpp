#include "docview/richedit/CQD_FontMap.h"

#include <map>

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QFontMetricsF>

#include "ofd/font/FontLookup.h"
#include "ofd/font/FontNames.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CFont.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontCatalog.h"

namespace {

// The Qt families of each face file registered so far, by file. A file is
// handed to QFontDatabase once per process.
std::map<std::string, QStringList>& RegisteredFiles() {
    static std::map<std::string, QStringList> files;
    return files;
}

QStringList RegisterFile(const std::string& file) {
    auto& files = RegisteredFiles();
    if (auto found = files.find(file); found != files.end()) return found->second;
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file));
    QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    files.emplace(file, families);
    return families;
}

// The Qt families of each font program registered from memory, by its
// digest.
std::map<QByteArray, QStringList>& RegisteredPrograms() {
    static std::map<QByteArray, QStringList> programs;
    return programs;
}

// The Qt family that draws the face a substitute record names: the
// record's family among the file's families when Qt lists it so, else a
// family of the file, else the record's family as Qt knows it.
QString QtFamilyOf(const XK::FontSubstitute& substitute) {
    const QString wanted = QString::fromStdString(substitute.family);
    QStringList families;
    if (!substitute.file.empty()) families = RegisterFile(substitute.file);
    for (const QString& family : families)
        if (family.compare(wanted, Qt::CaseInsensitive) == 0) return family;
    if (QFontDatabase::families().contains(wanted, Qt::CaseInsensitive)) return wanted;
    if (!families.isEmpty()) return families.front();
    return wanted;
}

// Whether an installed family answers the name through the alias rules
// (itself, a stand-in or a metric alias) rather than a general fallback.
bool NameResolves(const std::string& name) {
    if (!XK::ResolveInstalledFamily(name).empty()) return true;
    uint32_t style = 0;
    const std::string plain = XK::SplitFontStyle(name, style);
    return plain != name && !plain.empty() && !XK::ResolveInstalledFamily(plain).empty();
}

}  // namespace

CQD_FontMap::CQD_FontMap(CQD_SystemHandler* system) : m_system(system) {}

CQD_FontMap::~CQD_FontMap() = default;

QString CQD_FontMap::CompareForm(const QString& name) {
    QString form;
    form.reserve(name.size());
    for (const QChar c : name)
        if (!c.isSpace()) form.append(c);
    return form;
}

int CQD_FontMap::FindFontIndex(const QString& name) const {
    const QString wanted = CompareForm(name.isEmpty() ? QStringLiteral("Helvetica") : name);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (CompareForm(m_entries[i]->name) == wanted) return static_cast<int>(i);
    return -1;
}

const CQD_FontMapEntry* CQD_FontMap::FindFont(const QString& name) const { return GetEntry(FindFontIndex(name)); }

const CQD_FontMapEntry* CQD_FontMap::GetEntry(int index) const {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

void CQD_FontMap::SetCurrentIndex(int index) {
    if (index >= -1 && index < static_cast<int>(m_entries.size())) m_current = index;
}

const CQD_FontMapEntry* CQD_FontMap::AddFontByName(const QString& requested, int charset) {
    const QString name = requested.trimmed().isEmpty() ? QStringLiteral("Helvetica") : requested.trimmed();
    if (const CQD_FontMapEntry* found = FindFont(name)) return found;
    const std::string utf8 = name.toStdString();
    if (!NameResolves(utf8)) return nullptr;

    // The renderer's choice for a font resource of this name without a
    // program (what GetFontResourceId writes): the same call, the same face.
    XK::CFont resource;
    resource.SetFontName(XK::Utf8ToWide(utf8));
    resource.SetFamilyName(XK::Utf8ToWide(utf8));
    std::unique_ptr<XK::Font> font = XK::LoadResourceFont(&resource);
    const XK::FontSubstitute* substitute = font ? font->GetSubstitute() : nullptr;
    if (!substitute) return nullptr;

    auto entry = std::make_unique<CQD_FontMapEntry>();
    entry->name = name;
    entry->charset = charset;
    entry->faceFile = substitute->file;
    entry->faceIndex = substitute->faceIndex;
    const QString face = QtFamilyOf(*substitute);
    // The half-width face the renderer draws the characters below U+2E80
    // of such text with comes first; Qt falls through to the face for the
    // characters it lacks.
    const std::string latin = XK::GetLatinStandInFamily(&resource);
    if (!latin.empty()) {
        std::unique_ptr<XK::Font> latinFont = XK::LoadFamilyFont(latin, 0, 0);
        if (const XK::FontSubstitute* latinRecord = latinFont ? latinFont->GetSubstitute() : nullptr) {
            entry->latinFile = latinRecord->file;
            const QString latinFamily = QtFamilyOf(*latinRecord);
            if (!latinFamily.isEmpty() && latinFamily != face) entry->families.append(latinFamily);
        }
    }
    entry->families.append(face);
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

const CQD_FontMapEntry* CQD_FontMap::AddEmbeddedFont(const QString& requested, const QByteArray& program) {
    const QString name = requested.trimmed();
    if (name.isEmpty() || program.isEmpty()) return nullptr;
    if (const CQD_FontMapEntry* found = FindFont(name)) return found;
    const QByteArray digest = QCryptographicHash::hash(program, QCryptographicHash::Sha256);
    auto& programs = RegisteredPrograms();
    auto known = programs.find(digest);
    if (known == programs.end()) {
        const int id = QFontDatabase::addApplicationFontFromData(program);
        known = programs.emplace(digest, id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList()).first;
    }
    if (known->second.isEmpty()) return nullptr;
    auto entry = std::make_unique<CQD_FontMapEntry>();
    entry->name = name;
    entry->families = known->second;
    entry->embedded = true;
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

bool CQD_FontMap::HasGlyph(int index, char32_t codePoint) const {
    const CQD_FontMapEntry* entry = GetEntry(index);
    if (!entry) return false;
    auto found = m_faces.find(index);
    if (found == m_faces.end()) {
        // Each family's own face: a QFont's metrics would answer for the
        // fonts Qt merges in for characters the face lacks.
        std::vector<QRawFont> faces;
        for (const QString& family : entry->families) {
            QFont font(family);
            font.setStyleStrategy(QFont::NoFontMerging);
            font.setPixelSize(12);
            QRawFont raw = QRawFont::fromFont(font);
            if (raw.isValid()) faces.push_back(raw);
        }
        found = m_faces.emplace(index, std::move(faces)).first;
    }
    for (const QRawFont& face : found->second)
        if (face.supportsCharacter(static_cast<uint>(codePoint))) return true;
    return false;
}

QFont CQD_FontMap::MakeFont(int index, bool bold, bool italic, double pointSize) const {
    QFont font;
    if (const CQD_FontMapEntry* entry = GetEntry(index)) font.setFamilies(entry->families);
    font.setPointSizeF(pointSize > 0 ? pointSize : 1.0);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
