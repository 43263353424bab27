/*
 * Talks to the seal provider libraries: lists their seals, loads a chosen one and fetches the
 * texts that go into a signature. SetProvider drops the old lists and reloads them through Init,
 * and SelectSeal loads a record on first use and makes it the current seal. Each request resolves
 * a function by name for m_provider and runs it through the CallOesOutput helpers, so a provider
 * has to be set first. LayoutPageSeal is the second part: it spreads one seal over the pages of a
 * document as clipped stamps.
 */
#include "seal/CSeal_Sign.h"

#include <QCoreApplication>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/TextHelpers.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/OesProvider.h"
#include "seal/SealPicture.h"

namespace {

const QString kSealLog = QStringLiteral("OFD_Seal");
const QString kGeneralLog = QStringLiteral("OFD_General");

QByteArray ToBytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The pointer is valid just as long as the array lives unchanged, so the array has to outlast the
// library call that reads it.
const unsigned char* Data(const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); }

}  // namespace

CSeal_Sign::CSeal_Sign(IQD_App* app, CQD_OESLibraryMgr* libraries) : m_app(app), m_libraries(libraries) {}

CSeal_Sign::~CSeal_Sign() = default;

void CSeal_Sign::SetProvider(const QString& name, const QString& userId) {
    // The same name again keeps the loaded records with their pictures, and userId is not looked
    // at. This is what makes repeated calls from the seal dialog cheap.
    if (name == m_provider) return;
    m_provider = name;
    m_userSealNames.clear();
    // The current seal keeps its record alive by its own reference.
    m_seals.clear();
    // The names are cleared together with the records because both are filled from the same list.
    // m_provider is already the new name at this point, and Init needs that to resolve the right
    // library.
    m_sealNames.clear();
    Init(userId);
}

int CSeal_Sign::Init(const QString& userId) {
    WriteLog(QStringLiteral("CSeal_Sign::Init UserId=") + userId, kSealLog);
    // Both lists are requested even if the first one fails, and the first failure is the one
    // returned. If the full list succeeds and the library has no user list, the result is
    // kOesFunctionMissing although the seals are loaded.
    int result = GetAllSealInfoList();
    if (!userId.isEmpty()) {
        const int user = GetUserSealInfoList(userId);
        if (result == kOesOk) result = user;
    }
    return result;
}

// Splits the bytes at zeros and line feeds and reads the pieces in pairs, first the id and then
// the name. Runs of separators count as one, so "1\0A\0\0" gives the single entry with id 1 and
// name A. For the same reason an id or a name must not be empty, as the pairs after it would
// shift.
std::vector<CSeal_Sign::ListEntry> CSeal_Sign::ParseSealList(const std::vector<uint8_t>& list) {
    std::vector<QByteArray> pieces;
    QByteArray piece;
    for (uint8_t byte : list) {
        if (byte == 0 || byte == '\n') {
            if (!piece.isEmpty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece.append(static_cast<char>(byte));
        }
    }
    // The last piece may come without a separator after it.
    if (!piece.isEmpty()) pieces.push_back(piece);
    std::vector<ListEntry> entries;
    // An id at the end without a name is dropped. The id stays as raw bytes because it goes back
    // to the library, while the name is decoded for display.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) entries.push_back({pieces[i], QString::fromUtf8(pieces[i + 1])});
    return entries;
}

int CSeal_Sign::GetAllSealInfoList() {
    WriteLog(QStringLiteral("CSeal_Sign::GetAllSealInfoList start"), kSealLog);
    auto list = m_libraries ? m_libraries->Resolve<OES_GetSealList_Fn>(m_provider, "OES_GetSealList") : nullptr;
    if (!list) return kOesFunctionMissing;
    WriteLog(QStringLiteral("CSeal_Base::GetAllSealInfoList -step1"), kSealLog);
    std::vector<uint8_t> bytes;
    OesCallStage stage = OesCallStage::kNone;
    const int result = CallOesOutput([list](unsigned char* b, int* l) { return list(b, l); }, bytes, &stage);
    // Only a failure of the first call is shown to the user. The library's own message comes
    // first, then a general one for a cancelled request; other codes without a message are just
    // logged.
    if (result != kOesOk && stage == OesCallStage::kFirst) {
        const QString text = m_libraries->GetErrorMessage(m_provider, result);
        WriteLog(QStringLiteral("CSeal_Base::GetAllSealInfoList GetSealList ret=%1").arg(result), kSealLog);
        QWidget* parent = m_app ? m_app->GetMainWindow() : nullptr;
        if (!text.isEmpty())
            ShowMessageBox(parent, text, kIconInformation);
        else if (result == kOesCancelled)
            ShowMessageBox(parent, QCoreApplication::translate("CSeal_Sign", "用户进行了取消或其它操作"),
                           kIconInformation);
        return result;
    }
    WriteLog(QStringLiteral("CSeal_Base::GetAllSealInfoList -step2"), kSealLog);
    // An empty list with a good result also ends here and returns kOesOk, so success does not mean
    // that there are seals.
    if (result != kOesOk || bytes.empty()) {
        WriteLog(QStringLiteral("GetSealList faild12 res=%1").arg(result), kSealLog);
        return result;
    }
    WriteLog(QStringLiteral("SealList Data:"), kSealLog);
    WriteLog(QStringLiteral("CSeal_Base::GetAllSealInfoList 1"), kSealLog);
    for (ListEntry& entry : ParseSealList(bytes)) {
        WriteLog(QStringLiteral("sealname=%1, sealid=%2").arg(entry.name, AnsiToQString(entry.id)), kSealLog);
        // The names keep the order of the library and may repeat, while m_seals holds one record
        // for a name. With the entries 1/A and 2/A the list shows A twice, and both rows lead to
        // the record with id 2.
        m_sealNames.push_back(entry.name);
        auto seal = std::make_shared<SealInfo>();
        // Just the id and the name are known at this stage. SelectSeal fetches the data and the
        // picture when the seal is first chosen.
        seal->sealId = entry.id;
        seal->name = entry.name;
        // A later entry of the same name replaces the earlier record.
        m_seals[entry.name] = std::move(seal);
    }
    WriteLog(QStringLiteral("CSeal_Base::GetAllSealInfoList end"), kSealLog);
    return kOesOk;
}

int CSeal_Sign::GetUserSealInfoList(const QString& userId) {
    WriteLog(QStringLiteral("CSeal_Base::GetUserSealInfoList start userid=%1").arg(userId), kSealLog);
    auto list =
        m_libraries ? m_libraries->Resolve<OES_GetUserSealList_Fn>(m_provider, "OES_GetUserSealList") : nullptr;
    if (!list) return kOesFunctionMissing;
    WriteLog(QStringLiteral("CSeal_Base::GetUserSealInfoList -step1"), kSealLog);
    const QByteArray id = QStringToAnsi(userId);
    std::vector<uint8_t> bytes;
    OesCallStage stage = OesCallStage::kNone;
    // The lambda reads id by reference, which works because id lives until the call returns. The
    // length passed is the number of bytes without a terminating zero.
    const int result = CallOesOutput(
        [&](unsigned char* b, int* l) { return list(Data(id), static_cast<int>(id.size()), b, l); }, bytes, &stage);
    // Unlike the full list, a failure here is logged without a message box, since the user list
    // just narrows the choice.
    if (result != kOesOk && stage == OesCallStage::kFirst) {
        WriteLog(QStringLiteral("CSeal_Base::GetUserSealInfoList first faild ret=%1").arg(result), kSealLog);
        return result;
    }
    WriteLog(QStringLiteral("CSeal_Base::GetUserSealInfoList -step2"), kSealLog);
    // A list that came back is used whatever the second result.
    if (bytes.empty()) {
        WriteLog(QStringLiteral("GetUserSealInfoList second faild res=%1").arg(result), kSealLog);
        return result;
    }
    WriteLog(QStringLiteral("SealList Data:"), kSealLog);
    WriteLogBytes(reinterpret_cast<const char*>(bytes.data()), bytes.size(), kGeneralLog);
    WriteLog(QStringLiteral("CSeal_Base::GetUserSealInfoList -step3"), kSealLog);
    // The names alone are kept. An id for one of them comes from the full list through
    // GetSealIdOf.
    for (ListEntry& entry : ParseSealList(bytes)) m_userSealNames.append(entry.name);
    WriteLog(QStringLiteral("CSeal_Base::GetUserSealInfoList end"), kSealLog);
    return kOesOk;
}

QString CSeal_Sign::GetSealName(int index) const {
    return index >= 0 && index < GetSealCount() ? m_sealNames[static_cast<size_t>(index)] : QString();
}

QByteArray CSeal_Sign::GetSealIdOf(const QString& name) const {
    const auto found = m_seals.find(name);
    return found == m_seals.end() ? QByteArray() : found->second->sealId;
}

// The names are added to what the caller's list already holds, so it should be empty to get this
// provider's names alone.
void CSeal_Sign::GetUserSealNames(QStringList& names) const { names.append(m_userSealNames); }

bool CSeal_Sign::SelectSeal(const QString& name) {
    const auto found = m_seals.find(name);
    // An unknown name leaves the current seal as it was, so the result tells whether the choice
    // changed anything.
    if (found == m_seals.end()) return false;
    SealInfo& seal = *found->second;
    // A picture marks a record as loaded. A seal whose load failed or gave no picture is therefore
    // fetched again at the next selection, and the fields are reset first so that nothing of the
    // earlier attempt remains.
    if (seal.imageInfo.pImage.isNull()) {
        seal.sealData.clear();
        seal.imageInfo.width = 0;
        seal.imageInfo.height = 0;
        LoadSealInfo(seal);
    }
    // The seal becomes current even if its load failed, so true means that the name was found and
    // not that there is data or a picture. The shared pointer keeps the record alive when
    // SetProvider clears m_seals.
    m_currentSeal = found->second;
    return true;
}

int CSeal_Sign::LoadSealInfo(SealInfo& seal) {
    WriteLog(QStringLiteral("CSeal_Sign::LoadSealInfo begin"), kSealLog);
    auto get = m_libraries ? m_libraries->Resolve<OES_GetSeal_Fn>(m_provider, "OES_GetSeal") : nullptr;
    if (!get) return kOesFunctionMissing;
    WriteLog(QStringLiteral("CSeal_Sign::LoadSealInfo OES_GetSeal_begin"), kSealLog);
    WriteLog(AnsiToQString(seal.sealId), kSealLog);
    const QByteArray id = seal.sealId;
    OesCallStage stage = OesCallStage::kNone;
    std::vector<uint8_t> data;
    const int result = CallOesOutput(
        [&](unsigned char* b, int* l) { return get(Data(id), static_cast<int>(id.size()), b, l); }, data, &stage);
    // The record is changed only after this check, so a failed call leaves the data and the
    // picture as the caller set them.
    if (result != kOesOk) {
        const char* text = stage == OesCallStage::kFirst ? "CSeal_Sign::LoadSealInfo OES_GetSeal first call faild :%1"
                                                         : "CSeal_Sign::LoadSealInfo OES_GetSeal second call faild :%1";
        WriteLog(QString::fromLatin1(text).arg(result), kSealLog);
        return result;
    }
    WriteLog(QStringLiteral("CSeal_Sign::LoadSealInfo OES_GetSeal_second"), kSealLog);
    // The bytes are moved into the record before the picture is built, so the next line has to
    // read them from there and not from data.
    seal.sealData = std::move(data);
    SealPictureResult picture = BuildSealPicture(seal.sealData);
    // Seal data without a usable picture still counts as loaded: the data stays, the size stays as
    // SelectSeal reset it, and the result is kOesOk.
    if (picture.found) {
        seal.imageInfo.width = picture.width;
        seal.imageInfo.height = picture.height;
        seal.imageInfo.pImage = std::move(picture.image);
    }
    WriteLog(QStringLiteral("CSeal_Sign::LoadSealInfo end"), kSealLog);
    return kOesOk;
}

// A missing function, a failed call and an empty text all give an empty array, so callers cannot
// tell them apart. The bytes are returned as the library wrote them, without decoding.
QByteArray CSeal_Sign::GetText(const char* function) {
    auto get = m_libraries ? m_libraries->Resolve<OES_GetText_Fn>(m_provider, function) : nullptr;
    if (!get) return {};
    std::vector<uint8_t> bytes;
    if (CallOesOutput([get](unsigned char* b, int* l) { return get(b, l); }, bytes) != kOesOk) return {};
    return ToBytes(bytes);
}

QByteArray CSeal_Sign::GetSignDateTime() { return GetText("OES_GetSignDateTime"); }
QByteArray CSeal_Sign::GetSignMethod() { return GetText("OES_GetSignMethod"); }
QByteArray CSeal_Sign::GetDigestMethod() { return GetText("OES_GetDigestMethod"); }

int CSeal_Sign::GetProviderInfo(XK::CSign* sign) {
    auto info =
        m_libraries ? m_libraries->Resolve<OES_GetProviderInfo_Fn>(m_provider, "OES_GetProviderInfo") : nullptr;
    if (!info) return kOesFunctionMissing;
    std::vector<std::vector<uint8_t>> texts;
    // The library fills four texts in one call, each with its own buffer and length. They are used
    // by position: 0 is the provider's name, 1 the company and 2 the version; the fourth is
    // fetched because the signature demands it, but it is not stored.
    const int result = CallOesOutputs(
        4, [info](unsigned char** b, int** l) { return info(b[0], l[0], b[1], l[1], b[2], l[2], b[3], l[3]); },
        texts);
    if (result != kOesOk) return result;
    // With a null sign the call still runs and its result is returned, which shows whether the
    // provider answers. On failure the earlier return leaves sign unchanged.
    if (sign) {
        sign->SetCompany(OesText(ToBytes(texts[1])).toStdWString());
        sign->SetProviderName(OesText(ToBytes(texts[0])).toStdWString());
        sign->SetVersion(OesText(ToBytes(texts[2])).toStdWString());
    }
    return kOesOk;
}

void CSeal_Sign::LayoutPageSeal(XK::CDocument* document, XK::CSign* sign, const SealInfo& seal) {
    // The groups of the last layout are dropped before the checks, so an early return does not
    // leave positions that belong to another document.
    ClearPageSealGroups();
    const int count = document ? document->GetPageCount() : 0;
    XK::CPage* first = count > 0 ? document->GetPage(0) : nullptr;
    // A seal without a size cannot be cut into slices, so a record whose load failed ends here
    // without stamps.
    if (!first || !sign || seal.imageInfo.width <= 0 || seal.imageInfo.height <= 0) return;
    XK::CFX_RectF box;
    first->GetVisibleBox(box);
    m_pageSealGroups = PageSealGroups(count);
    // The position of each group comes from the first page's visible box and rotation, together
    // with the seal's height. The stamps below use the box and rotation of their own page, so
    // pages of different sizes are handled one by one.
    PlacePageSealGroups(m_pageSealGroups, PageSealQuarterTurns(first->GetRotate()), box, seal.imageInfo.height);
    for (const PageSealGroup& group : m_pageSealGroups)
        AddPageSealStamps(document, sign, seal, group.position, group.pages);
}

void CSeal_Sign::AddPageSealStamps(XK::CDocument* document, XK::CSign* sign, const SealInfo& seal, float position,
                                   const std::vector<int>& pages) {
    if (!document || !sign) return;
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i) {
        XK::CPage* page = document->GetPage(pages[static_cast<size_t>(i)]);
        // A page that cannot be had is skipped, but i and count still refer to the whole group.
        // The other pages thus keep their own slices: if the second of four pages is missing, the
        // third still gets slice index 2 of 4.
        if (!page) continue;
        XK::CFX_RectF box;
        page->GetVisibleBox(box);
        const PageSealStampBox slice = PageSealStamp(PageSealQuarterTurns(page->GetRotate()), box, position, i, count,
                                                     seal.imageInfo.width, seal.imageInfo.height);
        XK::CStamp* stamp = sign->AddStampAnnot(page->GetID(), -1);
        if (!stamp) continue;
        // Boundary and clip come from the same slice and belong together: setting one without the
        // other would place or cut the picture wrongly.
        stamp->SetBoundary(slice.boundary);
        stamp->SetClip(slice.clip);
    }
}
