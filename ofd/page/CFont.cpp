/*
 * Keeps a font resource's names, style and charset, and ties it to its program file. Two bit sets
 * steer the file: m_stateBits says where the program can be read and whether it is removed,
 * m_writeBits whether the save takes it from the added parts. Storing, sharing or removing a
 * program changes these bits and the registry's deletion marks together, reports the change and
 * then drops the loaded font. At a save, WriteNode runs the file pass and writes the element,
 * depending on the stage.
 */
#include "ofd/page/CFont.h"

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/font/FontLookup.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CResource.h"
#include "ofd/page/ResourceFiles_p.h"

namespace XK {

namespace {

// Charset codes 1..8 as written.
const wchar_t* const kCharsetNames[] = {L"prc",     L"big5",  L"shift-jis", L"wansung",
                                        L"johab",   L"thai",  L"arabic",    L"symbol"};

// Gives the code of a charset word, or 0 for an unknown one, for which WriteNode writes no
// attribute. GB13000 shares code 1 with prc and is therefore written back as prc. The code is the
// table index plus one: "thai" is at index 5 and gives 6.
int CharsetOf(const std::wstring& text) {
    if (text == L"GB13000") return 1;
    for (int i = 0; i < 8; ++i)
        if (text == kCharsetNames[i]) return i + 1;
    return 0;
}

// Pairs a style attribute with its bit. Parsing and writing both walk the table of these, so a
// style added there is read and written alike.
struct StyleName {
    const char* name;
    uint32_t bit;
};
// In the order they are written.
constexpr StyleName kStyles[] = {
    {"Bold", kFontBold}, {"Serif", kFontSerif}, {"Italic", kFontItalic}, {"FixedWidth", kFontFixedWidth}};

}  // namespace

void CFont::Reset() {
    m_fontName.clear();
    m_familyName.clear();
    m_style = 0;
    m_charset = 0;
    m_fontFile.clear();
    m_writeBits = 0;
    m_stateBits = 0;
}

bool CFont::ParseNode(XmlNodePtr element) {
    if (!IsOwnElement(element)) return false;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "ID") {
            ReadID(value);
            // Only a plain run of digits is a numeric font ID; the text stays.
            if (!IsAllDigits(value)) m_id = 0;
        } else if (name == "FontName") {
            m_fontName = value;
        } else if (name == "FamilyName") {
            m_familyName = value;
        } else if (name == "Charset") {
            m_charset = CharsetOf(value);
        } else {
            for (const StyleName& style : kStyles) {
                if (name != style.name) continue;
                // Only the exact text "true" sets the bit; anything else, "1" and "True" included,
                // clears it.
                if (value == L"true")
                    m_style |= style.bit;
                else
                    m_style &= ~style.bit;
            }
        }
    }
    // A font nobody can refer to is refused. ID="F1" passes: its number is 0, but its text is
    // kept.
    if (m_id == 0 && m_idText.empty()) return false;
    if (XmlNodePtr file = XmlFindFirstChild(element, "FontFile")) {
        m_fontFile = XmlGetText(file);
        // The bit rests on the name alone; the file itself is not looked up here.
        if (!m_fontFile.empty()) m_stateBits |= kFileInPackage;
    }
    return true;
}

// Trades the package bit for the write bit, so the file pass then takes the program from the added
// parts. A font without FontFile has no such bit and stays as it is.
void CFont::AfterRead() {
    if (m_stateBits & kFileInPackage) {
        m_stateBits &= ~kFileInPackage;
        m_writeBits |= kFontFileWriteBit;
    }
}

XmlNodePtr CFont::WriteNode(CSaveContext* context, const std::string&) {
    // Without a context the stage counts as 1, which does both the file pass and the element.
    // Stage 2 writes only the element, stage 3 handles only the file.
    const int stage = context ? context->GetStage() : 1;
    if (stage != 2) FilePass(context);
    if (stage == 3) return nullptr;
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Font");
    if (!element) return nullptr;
    const uint32_t id = MapReference(context, 0, m_id);
    // A font with a textual ID has no number to map, so its text is written unchanged.
    if (id == 0 && !m_idText.empty())
        XmlSetAttributeA(element, "ID", m_idText);
    else
        XmlSetAttribute(element, "ID", std::to_wstring(id));
    if (!m_fontName.empty()) XmlSetAttribute(element, "FontName", m_fontName);
    if (!m_familyName.empty()) XmlSetAttribute(element, "FamilyName", m_familyName);
    for (const StyleName& style : kStyles)
        if (m_style & style.bit) XmlSetAttribute(element, style.name, L"true");
    // The range check guards the table index, as SetCharset accepts any number.
    if (m_charset >= 1 && m_charset <= 8)
        XmlSetAttribute(element, "Charset", kCharsetNames[m_charset - 1]);
    // A removed file still has its name in m_fontFile, so the state bit has to keep it out of the
    // element.
    if (!m_fontFile.empty() && !(m_stateBits & kFileRemoved)) {
        XmlNodePtr file = XmlNewPrefixedElement(kOfdPrefix, "FontFile");
        XmlSetText(file, m_fontFile);
        if (!XmlAppendChild(element, file)) XmlFreeNode(file);
    }
    return element;
}

void CFont::FilePass(CSaveContext* context) const {
    // A removed font must not hand its file to the save again.
    if (m_stateBits & kFileRemoved) return;
    resource_files::FilePass(context, GetOwner(), m_fontFile, (m_writeBits & kFontFileWriteBit) != 0);
}

// ---- setters -------------------------------------------------------------------

void CFont::SetFontName(const std::wstring& name) {
    if (name == m_fontName) return;
    m_fontName = name;
    NotifyModified(true);
}

void CFont::SetFamilyName(const std::wstring& name) {
    if (name == m_familyName) return;
    m_familyName = name;
    NotifyModified(true);
}

void CFont::AddStyle(uint32_t bits) {
    const bool wasSet = (m_style & bits) != 0;
    m_style |= bits;
    if (!wasSet && bits != 0) NotifyModified(true);
}

void CFont::SetCharset(int code) {
    if (code == m_charset) return;
    m_charset = code;
    NotifyModified(true);
}

// ---- the font program ------------------------------------------------------------

std::wstring CFont::GetFontFilePath() const {
    if (m_fontFile.empty() || !GetOwner()) return {};
    return GetOwner()->ResolveFilePath(m_fontFile);
}

// The name "_" is only there to be resolved and cut off again by FolderOf. Without an owner the
// path, and so the input of FolderOf, is empty.
std::wstring CFont::GetFontFileDir() const {
    // A font without file has the folder its files would go to.
    if (m_fontFile.empty() && GetOwner()) return resource_files::FolderOf(GetOwner()->ResolveFilePath(L"_"));
    return resource_files::FolderOf(GetFontFilePath());
}

CStreamRef CFont::OpenFontFileStream() const {
    CResource* owner = GetOwner();
    if (!owner || m_fontFile.empty()) return {};
    CStreamRef stream;
    if (m_stateBits & kFileInAdded) stream = owner->OpenFileStream(m_fontFile, true);
    // The package is asked only when the added parts gave no stream. This keeps a removed package
    // file readable: RemoveFontFile leaves kFileInPackage set beside the bits it adds.
    if (!stream && (m_stateBits & kFileInPackage)) stream = owner->OpenFileStream(m_fontFile, false);
    return stream;
}

CStreamRef CFont::GetFontFileStream() const {
    return resource_files::ReadIntoMemory(OpenFontFileStream());
}

// Needs an owner and a name in m_fontFile; both callers see to that before the call.
bool CFont::StoreFontData(const CStreamRef& stream) {
    CResource* owner = GetOwner();
    owner->AddFileStream(m_fontFile, stream);
    NotifyModified(true);
    m_writeBits |= kFontFileWriteBit;
    const bool wasRemoved = (m_stateBits & kFileRemoved) != 0;
    m_stateBits |= kFileInAdded;
    if (wasRemoved) {
        m_stateBits &= ~kFileRemoved;
        // RemoveFontFile marks a part as deleted only when it is in the package, so only then is
        // there a mark to take back. Left in place, it would have the save delete the file just
        // given new data.
        if (m_stateBits & kFileInPackage)
            GetDocumentRegistry()->UnmarkPartDeleted(owner->GetDocumentKey(),
                                                     owner->ResolveFilePath(m_fontFile));
    }
    ForgetLoadedFont();
    return true;
}

// The loaded font is found by document key and ID text. Callers come here last, once the new file
// state is set, so that a lookup cannot load the former program again.
void CFont::ForgetLoadedFont() const { ForgetDocumentFont(GetDocumentKey(), GetIDText()); }

bool CFont::SetFontFileData(const CStreamRef& stream, bool newName) {
    if (!stream || !GetOwner()) return false;
    // With m_id 12 the base name handed to NewFileName is "Font12".
    if (m_fontFile.empty() || newName)
        m_fontFile = GetOwner()->NewFileName(L"Font" + std::to_wstring(m_id), L"ttf");
    return StoreFontData(stream);
}

bool CFont::SetFontFileStream(const CStreamRef& stream, const std::wstring& name) {
    if (!stream || !GetOwner()) return false;
    if (m_fontFile.empty())
        m_fontFile = name.empty() ? GetOwner()->NewFileName(L"Font" + std::to_wstring(m_id), L"ttf")
                                  : name;
    return StoreFontData(stream);
}

// Shares the source's file by naming it; no data is copied. Both fonts must belong to the same
// document, as a package path means nothing in another one.
bool CFont::CopyFontFileFrom(CFont* source, bool markOldDeleted) {
    if (!source || source == this || !GetOwner() || !source->GetOwner()) return false;
    CDocument* document = resource_files::OwnerDocument(*this);
    if (!document || document != resource_files::OwnerDocument(*source)) return false;
    if (source->m_fontFile.empty()) return false;

    // Taken before m_fontFile changes, since afterwards the path would already be that of the
    // source's file.
    const std::wstring oldPath = GetFontFilePath();
    // A plain file name resolves alike only from the same folder. Otherwise the full path is used,
    // with a leading slash put in front when it has none: "Doc_0/Res/a.ttf" becomes
    // "/Doc_0/Res/a.ttf".
    if (GetFontFileDir() == source->GetFontFileDir()) {
        m_fontFile = source->m_fontFile;
    } else {
        std::wstring path = source->GetFontFilePath();
        if (path.empty() || (path[0] != L'/' && path[0] != L'\\')) path.insert(path.begin(), L'/');
        m_fontFile = path;
    }
    const std::string& key = GetOwner()->GetDocumentKey();
    if (markOldDeleted && !oldPath.empty()) GetDocumentRegistry()->MarkPartDeleted(key, oldPath);
    NotifyModified(true);
    m_stateBits |= kFileInAdded;
    if (m_stateBits & kFileRemoved) {
        GetDocumentRegistry()->UnmarkPartDeleted(key, GetFontFilePath());
        m_stateBits &= ~kFileRemoved;
    }
    // The shared file is written, copied or kept by the source's pass.
    m_writeBits &= ~kFontFileWriteBit;
    // The package copy counts for this font only when the source has no added data that may be
    // newer. A source with state 0x1 adds 0x1 to the 0x2 set above; a source with 0x3 adds
    // nothing.
    if ((source->m_stateBits & kFileInPackage) && !(source->m_stateBits & kFileInAdded))
        m_stateBits |= kFileInPackage;
    ForgetLoadedFont();
    return true;
}

// m_fontFile keeps its name, because the program can still be read until the save and storing new
// data without a new name uses it again.
bool CFont::RemoveFontFile() {
    if (!resource_files::OwnerDocument(*this) || m_fontFile.empty()) return false;
    if (m_stateBits & kFileInPackage)
        GetDocumentRegistry()->MarkPartDeleted(GetOwner()->GetDocumentKey(), GetFontFilePath());
    NotifyModified(true);
    m_stateBits |= kFileInAdded | kFileRemoved;
    ForgetLoadedFont();
    return true;
}

bool CFont::CopyFrom(CFont* source) {
    if (!source) return false;
    m_fontName = source->m_fontName;
    m_familyName = source->m_familyName;
    m_style = source->m_style;
    m_charset = source->m_charset;
    // Without an owner there is nowhere to put a file, so copying the names, style and charset is
    // already success. A source without a program, or with an empty one, ends the same way below.
    if (!GetOwner()) return true;
    CStreamRef stream = source->OpenFontFileStream();
    if (!stream || stream->GetSize() <= 0) return true;
    // The source's file name belongs to its own document, so a new one is made here and only the
    // extension is kept, or ttf as the fallback.
    m_fontFile = GetOwner()->NewFileName(L"Font", resource_files::ExtensionOf(source->m_fontFile, L"ttf"));
    // Up to the limit the data is read into memory; a larger stream is passed on as it is, to
    // avoid holding the whole program in memory.
    CStreamRef data = static_cast<uint64_t>(stream->GetSize()) > resource_files::kLargeFileLimit
                          ? stream
                          : resource_files::ReadIntoMemory(stream);
    if (!data) return true;
    GetOwner()->AddFileStream(m_fontFile, data);
    m_stateBits |= kFileInAdded;
    m_stateBits &= ~kFileRemoved;
    m_writeBits |= kFontFileWriteBit;
    return true;
}

}  // namespace XK
