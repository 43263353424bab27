/*
 * Exercises two serialisable settings elements, print and edit permissions and viewer preferences,
 * by turning objects into XML text and XML text into objects. Writing tests set fields, serialise
 * through Compact and compare whole strings, so element order and omitted defaults are pinned down
 * too. Reading tests wrap hand-written children in a root that declares the ofd namespace and pass
 * it through ParseElement. A last test repeats the writing under a decimal-comma locale, where the
 * bytes must not change.
 */
#include "ofd/document/CPermissions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "ofd/document/CVPreferences.h"
#include "ofd/package/XmlLayer.h"
#include "support/Locale.h"

namespace XK {
namespace {

// The element's text as the serialiser gives it, without layout blanks.
std::string Compact(CSerialObject& object) {
    std::string text = object.ToXmlString({});
    std::string out;
    // Blanks are dropped just after a newline, so the blank before an attribute survives. For
    // example "<a>", a newline and "  <b x/>" give "<a><b x/>".
    bool lineStart = false;
    for (char c : text) {
        if (c == '\n') {
            lineStart = true;
            continue;
        }
        if (lineStart && c == ' ') continue;
        lineStart = false;
        out.push_back(c);
    }
    return out;
}

// T needs a default constructor and a ParseNode taking the root element. GoogleTest's ASSERT
// macros need a void function, so a failed parse is recorded with EXPECT and the value is still
// returned to the caller.
template <class T>
T ParseElement(const std::string& xml) {
    T value;
    XmlDocumentPtr document(XmlParseMemory(xml.data(), xml.size()));
    EXPECT_TRUE(document);
    EXPECT_TRUE(value.ParseNode(XmlGetRootElement(document.get())));
    return value;
}

// The leading blank is part of the text, because it is pasted directly after an element name, both
// in the two builders below and in the round-trip test.
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

std::string PermissionsXml(const std::string& children) {
    return std::string("<ofd:Permissions") + kNs + ">" + children + "</ofd:Permissions>";
}

std::string PreferencesXml(const std::string& children) {
    return std::string("<ofd:VPreferences") + kNs + ">" + children + "</ofd:VPreferences>";
}

// ---- permissions -----------------------------------------------------------------

TEST(CPermissions, DefaultsWriteEmptyElementAndReadBackAllAllowed) {
    CPermissions defaults;
    EXPECT_EQ(Compact(defaults), "<ofd:Permissions/>");

    CPermissions read = ParseElement<CPermissions>(PermissionsXml(""));
    EXPECT_TRUE(read.GetEdit() && read.GetAnnot() && read.GetExport() && read.GetSignature() &&
                read.GetWatermark() && read.GetPrintScreen() && read.GetPrintable());
    // -1 stands for no copy limit; 0 is a real limit and is written out, as the print cases show.
    EXPECT_EQ(read.GetCopies(), -1);
    EXPECT_TRUE(read == defaults);
}

TEST(CPermissions, ReadingTexts) {
    struct Case {
        const char* children;
        bool edit;
        bool printable;
        int copies;
    };
    // Edit ignores case, so "TRUE" allows, while "yes" or an empty element denies; a missing Edit
    // leaves the default of allowed. For Copies a negative number falls back to -1, "7x" gives its
    // leading 7, and "abc" gives 0 rather than the unlimited -1.
    const Case kCases[] = {
        {"<ofd:Edit>TRUE</ofd:Edit>", true, true, -1},
        {"<ofd:Edit>yes</ofd:Edit>", false, true, -1},
        {"<ofd:Edit/>", false, true, -1},
        // Printable is case-sensitive, and missing means not printable.
        {"<ofd:Print Printable=\"TRUE\"/>", true, false, -1},
        {"<ofd:Print/>", true, false, -1},
        {"<ofd:Print Printable=\"true\" Copies=\"-5\"/>", true, true, -1},
        {"<ofd:Print Printable=\"true\" Copies=\"7x\"/>", true, true, 7},
        {"<ofd:Print Printable=\"true\" Copies=\"abc\"/>", true, true, 0},
        {"<ofd:Unknown>false</ofd:Unknown>", true, true, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.children);
        CPermissions read = ParseElement<CPermissions>(PermissionsXml(c.children));
        EXPECT_EQ(read.GetEdit(), c.edit);
        EXPECT_EQ(read.GetPrintable(), c.printable);
        EXPECT_EQ(read.GetCopies(), c.copies);
    }
}

TEST(CPermissions, PrintElementAndRoundTrip) {
    struct Case {
        bool printable;
        int copies;
        const char* want;
    };
    // Print is left out when both values are at their defaults. Otherwise Printable is written
    // even when it is true, as with 3 copies, because a Print element without it reads back as not
    // printable. Copies appears unless it is -1.
    const Case kCases[] = {
        {true, -1, "<ofd:Permissions/>"},
        {false, -1, "<ofd:Permissions><ofd:Print Printable=\"false\"/></ofd:Permissions>"},
        {true, 3, "<ofd:Permissions><ofd:Print Printable=\"true\" Copies=\"3\"/></ofd:Permissions>"},
        {false, 0,
         "<ofd:Permissions><ofd:Print Printable=\"false\" Copies=\"0\"/></ofd:Permissions>"},
        // No copy allowed is a limit, not the absence of one.
        {true, 0, "<ofd:Permissions><ofd:Print Printable=\"true\" Copies=\"0\"/></ofd:Permissions>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.want);
        CPermissions permissions;
        permissions.SetPrintable(c.printable);
        permissions.SetCopies(c.copies);
        const std::string written = Compact(permissions);
        EXPECT_EQ(written, c.want);

        // The written text uses the ofd prefix without declaring it, so the declaration is
        // inserted before parsing. The position is right after the 16 characters of
        // "<ofd:Permissions", which fits both the "/>" and the ">" form of the root.
        std::string withNs = written;
        withNs.insert(std::string("<ofd:Permissions").size(), kNs);
        CPermissions read = ParseElement<CPermissions>(withNs);
        EXPECT_EQ(read.GetPrintable(), c.printable);
        EXPECT_EQ(read.GetCopies(), c.copies);
    }
}

TEST(CPermissions, FlagsAndPeriodWrittenOnlyWhenNotDefault) {
    CPermissions permissions;
    permissions.SetAnnot(false);
    permissions.SetPrintScreen(false);
    permissions.SetEndDate(L"2030-01-01");
    // The start date was never set, so ValidPeriod carries EndDate alone.
    EXPECT_EQ(Compact(permissions),
              "<ofd:Permissions><ofd:Annot>false</ofd:Annot>"
              "<ofd:PrintScreen>false</ofd:PrintScreen>"
              "<ofd:ValidPeriod EndDate=\"2030-01-01\"/></ofd:Permissions>");
    CPermissions read = ParseElement<CPermissions>(PermissionsXml(
        "<ofd:Annot>false</ofd:Annot><ofd:PrintScreen>false</ofd:PrintScreen>"
        "<ofd:ValidPeriod EndDate=\"2030-01-01\"/>"));
    EXPECT_TRUE(read == permissions);
    EXPECT_TRUE(read.GetStartDate().empty());
}

TEST(CPermissions, EqualityIgnoresElementNameOnly) {
    CPermissions a;
    CPermissions b;
    b.SetElementName("Other");
    EXPECT_TRUE(a == b);
    // b now differs from a in a compared field as well as in its name, which makes it a useful
    // source for the copy below.
    b.SetStartDate(L"2024");
    EXPECT_FALSE(a == b);
    CPermissions copy(b);
    // Checked separately because equality ignores the name, so a copy that lost it would still
    // compare equal.
    EXPECT_EQ(copy.GetElementName(), "Other");
    EXPECT_TRUE(copy == b);
}

// ---- viewer preferences ------------------------------------------------------------

TEST(CVPreferences, DefaultsWriteEmptyElement) {
    CVPreferences defaults;
    EXPECT_EQ(Compact(defaults), "<ofd:VPreferences/>");
}

TEST(CVPreferences, WritingCodesAndZoom) {
    struct Case {
        int pageMode;
        int pageLayout;
        float zoom;
        const char* want;
    };
    // Page mode 0 and layout 1 are the defaults and write nothing, and neither does an unknown
    // code such as 99. Zoom is written when positive, so 0 and -1.5 disappear, and 2.0 becomes "2"
    // without a fraction. Mode 6 must give exactly the spelling shown.
    const Case kCases[] = {
        {6, 1, 0,
         "<ofd:VPreferences><ofd:PageMode>UseAttatchs</ofd:PageMode></ofd:VPreferences>"},
        {0, 0, 0,
         "<ofd:VPreferences><ofd:PageLayout>OnePage</ofd:PageLayout></ofd:VPreferences>"},
        {99, 99, 1.25f, "<ofd:VPreferences><ofd:Zoom>1.25</ofd:Zoom></ofd:VPreferences>"},
        {0, 1, 2.0f, "<ofd:VPreferences><ofd:Zoom>2</ofd:Zoom></ofd:VPreferences>"},
        {0, 1, -1.5f, "<ofd:VPreferences/>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.want);
        CVPreferences preferences;
        preferences.SetPageMode(c.pageMode);
        preferences.SetPageLayout(c.pageLayout);
        preferences.SetZoom(c.zoom);
        EXPECT_EQ(Compact(preferences), c.want);
    }
}

TEST(CVPreferences, WritingOrderOfAllChildren) {
    CVPreferences preferences;
    preferences.SetPageMode(kPageModeUseBookmarks);
    preferences.SetPageLayout(kPageLayoutTwoColumnR);
    preferences.SetTabDisplay(1);
    preferences.SetHideToolbar(true);
    preferences.SetHideWindowUI(true);
    preferences.SetZoomMode(kZoomModeFitRect);
    preferences.SetZoom(0.5f);
    // HideMenubar was not touched and is missing here, so false flags are omitted. ZoomMode and
    // Zoom can stand side by side; neither suppresses the other.
    EXPECT_EQ(Compact(preferences),
              "<ofd:VPreferences><ofd:PageMode>UseBookmarks</ofd:PageMode>"
              "<ofd:PageLayout>TwoColumnR</ofd:PageLayout><ofd:TabDisplay>DocTitle</ofd:TabDisplay>"
              "<ofd:HideToolbar>true</ofd:HideToolbar><ofd:HideWindowUI>true</ofd:HideWindowUI>"
              "<ofd:ZoomMode>FitRect</ofd:ZoomMode><ofd:Zoom>0.5</ofd:Zoom></ofd:VPreferences>");
}

TEST(CVPreferences, ReadingTexts) {
    struct Case {
        const char* children;
        int pageMode;
        int pageLayout;
        int zoomMode;
        float zoom;
        bool hideMenubar;
    };
    // Both spellings of the attachments mode read as 6. Texts that are not recognised, such as
    // "Sideways", give the defaults, mode 0 and layout 1. HideMenubar needs the exact text "true",
    // unlike Edit in the permissions, which also accepts "TRUE".
    const Case kCases[] = {
        {"<ofd:PageMode>UseAttachs</ofd:PageMode>", 6, 1, 0, 0, false},
        {"<ofd:PageMode>UseAttatchs</ofd:PageMode>", 6, 1, 0, 0, false},
        {"<ofd:PageMode>fullscreen</ofd:PageMode>", 0, 1, 0, 0, false},
        {"<ofd:PageLayout>OneColumn</ofd:PageLayout>", 0, 1, 0, 0, false},
        {"<ofd:PageLayout>Sideways</ofd:PageLayout>", 0, 1, 0, 0, false},
        {"<ofd:PageLayout>TwoPageL</ofd:PageLayout>", 0, 2, 0, 0, false},
        {"<ofd:ZoomMode>FitWidth</ofd:ZoomMode><ofd:Zoom>1.25</ofd:Zoom>", 0, 1, 2, 1.25f, false},
        {"<ofd:Zoom>abc</ofd:Zoom><ofd:HideMenubar>TRUE</ofd:HideMenubar>", 0, 1, 0, 0, false},
        {"<ofd:HideMenubar>true</ofd:HideMenubar>", 0, 1, 0, 0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.children);
        CVPreferences read = ParseElement<CVPreferences>(PreferencesXml(c.children));
        EXPECT_EQ(read.GetPageMode(), c.pageMode);
        EXPECT_EQ(read.GetPageLayout(), c.pageLayout);
        EXPECT_EQ(read.GetZoomMode(), c.zoomMode);
        // Exact comparison works because 0 and 1.25 have exact binary float forms; a case with 1.1
        // would need care about rounding.
        EXPECT_EQ(read.GetZoom(), c.zoom);
        EXPECT_EQ(read.GetHideMenubar(), c.hideMenubar);
    }
}

TEST(CVPreferences, EqualityIgnoresElementNameOnly) {
    CVPreferences a;
    CVPreferences b;
    b.SetElementName("Other");
    EXPECT_TRUE(a == b);
    b.SetZoom(1.0f);
    EXPECT_FALSE(a == b);
}

// ---- locale ------------------------------------------------------------------------

TEST(CPermissionsLocale, WritersGiveSameBytesUnderDecimalComma) {
    CPermissions permissions;
    // Five digits, so a thousands separator added by the locale would show up in the text.
    permissions.SetCopies(12345);
    permissions.SetPrintable(false);
    CVPreferences preferences;
    preferences.SetZoom(1.25f);
    preferences.SetPageMode(kPageModeUseAttachs);
    // Both texts must be taken before the locale changes, as they are the reference for the
    // comparison below.
    const std::string plainPermissions = Compact(permissions);
    const std::string plainPreferences = Compact(preferences);

    // Declared before the switch; GTEST_SKIP returns from the test, and the destructor then runs
    // on that path too.
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    EXPECT_EQ(Compact(permissions), plainPermissions);
    EXPECT_EQ(Compact(preferences), plainPreferences);
    // Guards the reference itself: two equally wrong texts would pass the comparisons above.
    EXPECT_NE(plainPreferences.find("<ofd:Zoom>1.25</ofd:Zoom>"), std::string::npos);
    // Reading has to ignore the locale as well. A locale-aware strtod would stop at the point and
    // give 1.
    CVPreferences read = ParseElement<CVPreferences>(PreferencesXml("<ofd:Zoom>1.25</ofd:Zoom>"));
    EXPECT_EQ(read.GetZoom(), 1.25f);
}

}  // namespace
}  // namespace XK
