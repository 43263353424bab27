// The fonts of the in-place rich-text editors: OFD font names ("宋体",
// "楷体", "Times New Roman") turned into the faces the page renderer draws
// for them, through the same installed-font choice and Chinese stand-ins
// (ofd/font, ofd/pdfext/FontAliases.h). Each face file is registered once
// per process with QFontDatabase::addApplicationFont, so that Qt lays out
// and draws with the very face the page shows; a name whose stand-in group
// has a half-width Latin face draws the characters below U+2E80 with that
// face first (as the renderer does).
//
// Entries are kept for the map's life; their addresses stay valid. Names
// are compared with their blanks removed. GUI thread only (Qt's font
// database); the font lookups below it lock themselves.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QRawFont>
#include <QString>
#include <QStringList>

class CQD_SystemHandler;

struct CQD_FontMapEntry {
    // The OFD name as first added ("宋体"); what the editor writes back.
    QString name;
    // The Qt families to draw with, in order (the Latin stand-in first when
    // there is one, then the face); never empty for an entry of the map.
    QStringList families;
    // The face the renderer chose for the name (UTF-8 path and face index
    // in the file) and the Latin stand-in's file, empty when none.
    std::string faceFile;
    int faceIndex = 0;
    std::string latinFile;
    // The Windows charset asked for when the entry was added.
    int charset = 0;
    // Drawn with a font program of the document (AddEmbeddedFont).
    bool embedded = false;
};

class CQD_FontMap {
public:
    explicit CQD_FontMap(CQD_SystemHandler* system);
    ~CQD_FontMap();
    CQD_FontMap(const CQD_FontMap&) = delete;
    CQD_FontMap& operator=(const CQD_FontMap&) = delete;

    CQD_SystemHandler* GetSystemHandler() const { return m_system; }

    // The entry of the name, added when missing (an empty name stands for
    // "Helvetica"); null when no face at all can be had for it.
    const CQD_FontMapEntry* AddFontByName(const QString& name, int charset = 0);
    // An entry drawn with a document's own font program under its OFD
    // name, registered with QFontDatabase from the bytes (once per
    // program); an entry of that name already in the map is returned as
    // it is. Null when Qt cannot load the program.
    const CQD_FontMapEntry* AddEmbeddedFont(const QString& name, const QByteArray& program);
    // The index of the entry whose name matches (blanks ignored), or -1.
    int FindFontIndex(const QString& name) const;
    const CQD_FontMapEntry* FindFont(const QString& name) const;
    // Null out of range.
    const CQD_FontMapEntry* GetEntry(int index) const;
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

    // The entry new text takes; -1 when none is set.
    int GetCurrentIndex() const { return m_current; }
    void SetCurrentIndex(int index);

    // Whether one of the entry's own faces has a glyph for the code point
    // (the faces Qt would fall back on do not count: the page draws with
    // the entry's faces only).
    bool HasGlyph(int index, char32_t codePoint) const;
    // A font of the entry's families with the style at a point size (the
    // caller converts from its device); a default font out of range.
    QFont MakeFont(int index, bool bold, bool italic, double pointSize) const;

    // The name with every blank removed: the form names are compared in.
    static QString CompareForm(const QString& name);

private:
    CQD_SystemHandler* m_system;
    std::vector<std::unique_ptr<CQD_FontMapEntry>> m_entries;
    int m_current = -1;
    // Each entry's faces, one per family, made on the first HasGlyph.
    mutable std::map<int, std::vector<QRawFont>> m_faces;
};
