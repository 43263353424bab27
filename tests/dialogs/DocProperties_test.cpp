// The rules of the document-properties page without widgets: usage and
// keyword texts, PDF dates, security lines, font format names and the
// initial view's load and write-back.
#include "dialogs/DocProperties.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ofd/document/CDocInfo.h"
#include "ofd/document/CVPreferences.h"
#include "ofd/pdfext/Font.h"

namespace {

// The lookup has to accept more than one spelling: "EBook" and "ebook" give the same text. An
// empty usage and one outside the list, such as "Comic", both fall back to the text of "Normal",
// so the page shows a usage for them too.
TEST(DocProperties, UsageTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"Normal", "普通文档"}, {"EBook", "电子书"},   {"ebook", "电子书"}, {"ENewsPaper", "电子报纸"},
        {"EMagzine", "电子期刊杂志"}, {"", "普通文档"}, {"Comic", "普通文档"}};
    for (const auto& [usage, text] : cases) EXPECT_EQ(DocUsageText(usage), QString(text)) << usage;
}

// Each case stores a list, checks its text, writes that text back unchanged and then, if the case
// has one, writes a typed text. The text does not determine the list: {a, "", b} shows as "a,b",
// which would split into two keywords. WriteKeywords therefore has to recognise unchanged text and
// return false before it splits anything, or merely viewing a document would lose the empty
// keyword.
TEST(DocProperties, KeywordsShowAndWriteBack) {
    struct Case {
        const char* name;
        std::vector<std::wstring> stored;
        const char* shown;
        const char* typed;  // null: nothing typed
        std::vector<std::wstring> written;
    };
    // Typed text is split at every ASCII comma and empty pieces are kept: "x,,y" gives three
    // keywords and "a," gives two. Text emptied by the user gives one empty keyword, not an empty
    // list.
    const Case cases[] = {
        {"empty middle keyword", {L"a", L"", L"b"}, "a,b", nullptr, {L"a", L"", L"b"}},
        {"empty last keyword", {L"a", L""}, "a,", nullptr, {L"a", L""}},
        {"two commas", {}, "", "x,,y", {L"x", L"", L"y"}},
        {"trailing comma", {L"a"}, "a", "a,", {L"a", L""}},
        {"full-width comma stays one", {}, "", "甲，乙", {L"甲，乙"}},
        {"emptied", {L"a"}, "a", "", {L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XK::CDocInfo info;
        // Index -1 appends, so the stored order is the order of the case.
        for (const std::wstring& keyword : c.stored) info.InsertKeyword(keyword, -1);
        EXPECT_EQ(KeywordsText(info), QString(c.shown));
        // What is shown, written back, changes nothing.
        EXPECT_FALSE(WriteKeywords(info, KeywordsText(info)));
        // This tests the pointer, not the length: the "emptied" case types "" and must still be
        // written.
        if (c.typed) {
            EXPECT_TRUE(WriteKeywords(info, QString(c.typed)));
        }
        std::vector<std::wstring> keywords;
        // Reading by index up to the count keeps empty keywords in the comparison, which the
        // joined text would hide.
        for (int i = 0; i < info.GetKeywordCount(); ++i) {
            std::wstring keyword;
            info.GetKeyword(i, keyword);
            keywords.push_back(keyword);
        }
        EXPECT_EQ(keywords, c.written);
    }
}

// The date needs 14 digits after a two-character prefix; anything shorter gives an empty text. The
// zone is dropped without converting the time, so "+08'00'", "Z" and no zone at all show the same
// 03:04:05.
TEST(DocProperties, PdfDates) {
    const std::pair<const char*, const char*> cases[] = {
        {"D:20240102030405+08'00'", "2024-01-02 03:04:05"},
        {"D:20240102030405Z", "2024-01-02 03:04:05"},
        {"D:20240102030405", "2024-01-02 03:04:05"},
        {"20240102030405", ""},  // no prefix: 12 characters follow
        {"D:2024", ""},
        {"", ""},
    };
    for (const auto& [raw, text] : cases) EXPECT_EQ(PdfDateText(QByteArray(raw)), QString(text)) << raw;
}

// The same bit can mean different lines in the two kinds. Bit 0x8 gives an OFD modify alone, but
// gives a PDF modify and sign; bit 0x20 gives a PDF both annotate and watermark.
TEST(DocProperties, SecurityLinesByKind) {
    struct Case {
        const char* name;
        // 2 is used for the OFD cases and 3 for the PDF ones.
        int kind;
        uint32_t bits;
        // With -1 the count does not restrict printing; with 0 the print line is off even when
        // every permission bit is set.
        int copies;
        SecurityLines want;
    };
    const Case cases[] = {
        {"OFD all", 2, 0xFFFF, -1, {true, true, true, true, true, true}},
        {"OFD print with no copies", 2, 0xFFFF, 0, {false, true, true, true, true, true}},
        {"OFD edit only", 2, 0x8, -1, {false, false, true, false, false, false}},
        {"PDF annotate without edit", 3, 0x4 | 0x20, -1, {true, false, false, true, true, false}},
        {"PDF edit without annotate", 3, 0x8 | 0x10, 0, {false, true, true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SecurityLinesOf asks for permissions through a callback, so the rules run here without a
        // document. A query that combines several bits is granted when all of them are set, and
        // 0xFFFF grants any query within the low 16 bits.
        const SecurityLines got =
            SecurityLinesOf(c.kind, [&](uint32_t bit) { return (c.bits & bit) == bit; }, c.copies);
        // Comparing field by field lets a failure name the line that differs.
        EXPECT_EQ(got.print, c.want.print);
        EXPECT_EQ(got.exportContent, c.want.exportContent);
        EXPECT_EQ(got.modify, c.want.modify);
        EXPECT_EQ(got.annotate, c.want.annotate);
        EXPECT_EQ(got.watermark, c.want.watermark);
        EXPECT_EQ(got.sign, c.want.sign);
    }
}

// A file that cannot be opened and an empty file both come back as an empty array, so callers need
// a single isEmpty() check.
QByteArray ReadWhole(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A one-glyph bitmap font in the BDF text form.
const char kBdfFont[] =
    "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n18\n24\n42\n42\n7E\n42\n42\n00\n"
    "ENDCHAR\nENDFONT\n";

// The format is taken from loaded font bytes, not from a file name. Three of the programs are read
// from system font paths, so the test depends on those fonts being installed; the BDF one is built
// in.
TEST(DocProperties, FontFormatNamesOfRealPrograms) {
    struct Case {
        const char* name;
        QByteArray program;
        const char* want;
    };
    // The array owns the bytes for the whole loop, so each program outlives the Font that is
    // loaded from it.
    const Case cases[] = {
        {"TrueType", ReadWhole("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), "TrueType"},
        {"CFF", ReadWhole("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"), "CFF"},
        {"Type 1", ReadWhole("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"), "Type 1"},
        {"BDF", QByteArray(kBdfFont), "BDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked before loading, so an absent file is reported as such and not as a font that
        // failed to load.
        ASSERT_FALSE(c.program.isEmpty()) << "the program is missing (scripts/setup installs it)";
        XK::Font font;
        ASSERT_TRUE(font.LoadEmbedded(reinterpret_cast<const uint8_t*>(c.program.data()),
                                      static_cast<size_t>(c.program.size())));
        EXPECT_EQ(FontFormatName(font.GetFontFormat()), QString(c.want));
    }
    // A font whose load failed must still answer GetFontFormat, with a code that maps to the
    // unknown text, as does the unlisted code 9.
    XK::Font broken;
    const char junk[] = "not a font at all";
    EXPECT_FALSE(broken.LoadEmbedded(reinterpret_cast<const uint8_t*>(junk), sizeof junk));
    EXPECT_EQ(FontFormatName(broken.GetFontFormat()), QString("未知"));
    EXPECT_EQ(FontFormatName(9), QString("未知"));
}

// Every code of the viewer preferences shows in the controls and, changed
// there, is stored; what the user leaves alone is stored as it was.
TEST(DocProperties, InitialViewRoundTripOverEveryCode) {
    // Panel index to stored page mode. From index 1 on the code is one higher than the index, so
    // the two must not be mixed up: index 1 stores 2 and index 6 stores 7. Full screen is a check
    // box of its own, not an entry here.
    const int navModes[] = {0, 2, 3, 4, 5, 6, 7};
    for (int nav = 0; nav < 7; ++nav) {
        for (bool full : {false, true}) {
            XK::CVPreferences stored;
            // One stored field holds either full screen or a panel, so full screen leaves no panel
            // to show and the index falls back to 0.
            stored.SetPageMode(full ? XK::kPageModeFullScreen : navModes[nav]);
            const InitialViewChoice shown = InitialViewOf(stored, true, 150.0);
            EXPECT_EQ(shown.fullScreen, full);
            EXPECT_EQ(shown.navIndex, full ? 0 : nav);
            // The second argument is what the controls showed and the third what they hold now.
            // Equal choices must return the first argument untouched.
            EXPECT_EQ(InitialViewToStore(stored, shown, shown), stored);
            // From another choice to this one.
            XK::CVPreferences other;
            other.SetPageMode(XK::kPageModeUseBookmarks);
            other.SetPageLayout(XK::kPageLayoutTwoPageR);
            InitialViewChoice before = InitialViewOf(other, true, 150.0);
            InitialViewChoice after = before;
            after.fullScreen = full;
            // For full screen the panel index stays as it was, so the check box alone has to
            // change the page mode.
            after.navIndex = full ? before.navIndex : nav;
            EXPECT_EQ(InitialViewToStore(other, before, after).GetPageMode(),
                      full ? XK::kPageModeFullScreen : navModes[nav]);
        }
    }
    // Layout codes equal their index. The change steps to the next one and wraps, so 5 becomes 0
    // and every code is also written once.
    for (int layout = 0; layout <= 5; ++layout) {
        XK::CVPreferences stored;
        stored.SetPageLayout(layout);
        const InitialViewChoice shown = InitialViewOf(stored, true, 100.0);
        EXPECT_EQ(shown.layoutIndex, layout);
        InitialViewChoice changed = shown;
        changed.layoutIndex = (layout + 1) % 6;
        EXPECT_EQ(InitialViewToStore(stored, shown, changed).GetPageLayout(), (layout + 1) % 6);
    }
    // The stored zoom is a factor and the control shows percent: 1.5 appears as 150. The stored
    // value wins over the 100 passed in for the view.
    for (int zoom = 0; zoom <= 3; ++zoom) {
        XK::CVPreferences stored;
        stored.SetZoomMode(zoom);
        stored.SetZoom(1.5f);
        const InitialViewChoice shown = InitialViewOf(stored, true, 100.0);
        EXPECT_EQ(shown.zoomIndex, zoom);
        EXPECT_DOUBLE_EQ(shown.zoomPercent, 150.0);
        EXPECT_EQ(InitialViewToStore(stored, shown, shown), stored);
    }
    // The title check box stands for TabDisplay: 1 shows as ticked, and clearing it stores 0.
    XK::CVPreferences flags;
    flags.SetHideToolbar(true);
    flags.SetHideWindowUI(true);
    flags.SetHideMenubar(true);
    flags.SetTabDisplay(1);
    InitialViewChoice shown = InitialViewOf(flags, true, 100.0);
    EXPECT_TRUE(shown.hideToolbar && shown.hideWindowUI && shown.docTitle);
    InitialViewChoice cleared = shown;
    cleared.hideToolbar = cleared.hideWindowUI = cleared.docTitle = false;
    const XK::CVPreferences written = InitialViewToStore(flags, shown, cleared);
    EXPECT_FALSE(written.GetHideToolbar() || written.GetHideWindowUI());
    EXPECT_EQ(written.GetTabDisplay(), 0);
    EXPECT_TRUE(written.GetHideMenubar());  // no control: kept
    // Unknown codes stay until their control changes.
    XK::CVPreferences odd;
    // Codes without an entry show a default, index 1 for the layout and 0 for the panel. Storing
    // goes by the difference between two choices, so 42 and 99 survive although the controls
    // cannot show them.
    odd.SetPageLayout(42);
    odd.SetPageMode(99);
    const InitialViewChoice oddShown = InitialViewOf(odd, true, 100.0);
    EXPECT_EQ(oddShown.layoutIndex, 1);
    EXPECT_EQ(oddShown.navIndex, 0);
    EXPECT_EQ(InitialViewToStore(odd, oddShown, oddShown), odd);
}

TEST(DocProperties, ZoomIsWrittenOnlyWhenTheUserChangesIt) {
    // Zoom 0 ("none") shows 100 while the view is at 150 %: nothing changes.
    XK::CVPreferences stored;
    const InitialViewChoice shown = InitialViewOf(stored, true, 150.0);
    EXPECT_DOUBLE_EQ(shown.zoomPercent, 100.0);
    // An exact comparison is right here, because the stored 0 must come through untouched; writing
    // the shown 100 back would give 1.0.
    EXPECT_EQ(InitialViewToStore(stored, shown, shown).GetZoom(), 0.0f);
    InitialViewChoice typed = shown;
    typed.zoomPercent = 200.0;
    EXPECT_FLOAT_EQ(InitialViewToStore(stored, shown, typed).GetZoom(), 2.0f);
    // Without preferences: the view's zoom, and no part made unless changed.
    const InitialViewChoice none = InitialViewOf(stored, false, 150.0);
    EXPECT_DOUBLE_EQ(none.zoomPercent, 150.0);
    EXPECT_EQ(none.layoutIndex, 1);
    EXPECT_EQ(InitialViewToStore(stored, none, none), stored);
    // A fit mode keeps the stored zoom.
    InitialViewChoice fit = shown;
    // The percent changes as well, from 100 to 300, to show that a fit mode suppresses the zoom
    // write even when the number differs.
    fit.zoomIndex = 2;
    fit.zoomPercent = 300.0;
    const XK::CVPreferences fitted = InitialViewToStore(stored, shown, fit);
    EXPECT_EQ(fitted.GetZoomMode(), 2);
    EXPECT_EQ(fitted.GetZoom(), 0.0f);
}

}  // namespace
