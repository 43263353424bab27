/*
 * Checks how a single annotation is read from XML, changed through its setters and written back,
 * and when a change is reported to the page list and document that hold it. Tests of one
 * annotation build its text with Annot, read it with FromXmlText and look at the result of
 * Written. Tests of change flags, page lists and saves open a package built in memory. For the
 * flags the order matters: they are cleared after the set-up, so that only the setter under test
 * can raise them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include "AnnotFixture.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CParameters.h"
#include "ofd/package/TextEncoding.h"
#include "support/Locale.h"

namespace XK {
namespace {

// Declares the namespace on the element itself, so the text can be parsed alone, outside a page
// file.
std::string Annot(const std::string& attributes, const std::string& children = {}) {
    return "<ofd:Annot " + std::string(test::kOfdNs) + " " + attributes + ">" + children +
           "</ofd:Annot>";
}

std::string Written(CAnnot& annot) { return annot.ToXmlString({}); }

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One document whose page 1 has a list with one Stamp annotation (ID 40).
struct ListFixture {
    // Holds the parser that owns the document and, through it, the list; the list pointer is valid
    // only while this lives.
    test::OpenedPackage opened;
    CAnnots* list = nullptr;

    ListFixture() {
        opened = test::OpenFirstDocument(test::AnnotPackage(
            {1}, {{1, "Page_0/Annotation.xml", "<ofd:Annot ID=\"40\" Type=\"Stamp\" Creator=\"me\"/>"}}));
        // A constructor cannot use the ASSERT macros, so a failure leaves the list null and each
        // test has to check it before use.
        if (!opened.document || !opened.document->GetAnnotations()) return;
        // Takes the page's position, 0, and not the page ID 1 used in the entry.
        list = opened.document->GetAnnotations()->GetPageAnnots(0);
        if (list) Clear();
    }
    // Call it after any set-up that changes the annotation, or the flags would still show that
    // change. The list must not be null.
    void Clear() {
        list->SetModified(false);
        opened.document->SetModified(false);
    }
};

TEST(Annot, FlagsAreTrueOnlyForTheTextTrue) {
    struct Case {
        const char* value;
        bool print;
    };
    // Other spellings, "1" and "True" included, read as false. The attribute still counts as
    // present, which the HasAttribute check shows for each of them.
    const Case kCases[] = {{"0", false}, {"FALSE", false}, {"1", false}, {"True", false},
                           {"true", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        CAnnot annot;
        ASSERT_TRUE(annot.FromXmlText(Annot("Type=\"Link\" Print=\"" + std::string(c.value) + "\""),
                                      false));
        EXPECT_EQ(annot.IsPrint(), c.print);
        EXPECT_TRUE(annot.HasAttribute(kAnnotAttrPrint));
    }
}

TEST(Annot, PrintIsWrittenOnlyWhenSetFalse) {
    ListFixture fixture;
    ASSERT_NE(fixture.list, nullptr);
    // A new annotation is left at its default for comparison, so that a missing Print can be told
    // from an explicit false.
    CAnnot* byDefault = fixture.list->InsertAnnot(kAnnotPath, -1);
    CAnnot* hidden = fixture.list->InsertAnnot(kAnnotPath, -1);
    ASSERT_TRUE(byDefault && hidden);
    hidden->SetPrint(false);
    EXPECT_FALSE(Contains(Written(*byDefault), "Print="));
    EXPECT_TRUE(Contains(Written(*hidden), "Print=\"false\""));
    // The defaults written always, in their order.
    EXPECT_TRUE(Contains(Written(*byDefault), "Type=\"Path\" Creator=\"\" LastModDate=\"\""));
}

// A save rewrites a page's list whole when one annotation of it changes; the
// others keep their Creator and LastModDate as read, also when the file
// had none (no empty attributes written for them).
TEST(Annot, CreatorAndDateAreWrittenAsReadWhenUnchanged) {
    // Annotation 7 has neither Creator nor date, while 8 has an empty Creator. Written back, 7
    // must gain nothing and 8 must keep its empty attribute, so absent and empty have to be told
    // apart.
    test::OpenedPackage opened = test::OpenFirstDocument(test::AnnotPackage(
        {1}, {{1, "Page_0/Annotation.xml",
               "<ofd:Annot ID=\"7\" Type=\"Stamp\" Subtype=\"SignatureInFile\"/>"
               "<ofd:Annot ID=\"8\" Type=\"Link\" Creator=\"\" LastModDate=\"2020-08-17\"/>"}}));
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    CAnnots* list = opened.document->GetAnnotations()->GetPageAnnots(0);
    ASSERT_NE(list, nullptr);
    // Adding a third annotation changes the list, which makes the save write the page's part anew,
    // with the two untouched ones in it.
    CAnnot* added = list->InsertAnnot(kAnnotHighlight, -1);
    ASSERT_NE(added, nullptr);
    added->SetCreator(L"reader");
    added->SetLastModDate(L"2026-12-29");

    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    const std::string written = test::ReadEntry(saved, "Doc_0/Annots/Page_0/Annotation.xml");
    EXPECT_TRUE(Contains(written, "ID=\"7\" Type=\"Stamp\" Subtype=\"SignatureInFile\"")) << written;
    EXPECT_TRUE(Contains(written, "ID=\"8\" Type=\"Link\" Creator=\"\" LastModDate=\"2020-08-17\"")) << written;
    EXPECT_TRUE(Contains(written, "Type=\"Highlight\" Creator=\"reader\" LastModDate=\"2026-12-29\"")) << written;
    // No date may be empty here: 7 has none, 8 keeps its own, and the new one, which would
    // otherwise write an empty one, was given a date.
    EXPECT_EQ(written.find("LastModDate=\"\""), std::string::npos) << written;

    // Read again, the first still has neither; set, it writes them.
    test::OpenedPackage again = test::OpenFirstDocument(saved);
    ASSERT_TRUE(again.document && again.document->GetAnnotations());
    CAnnot* stamp = again.document->GetAnnotations()->GetPageAnnots(0)->GetAnnot(0);
    ASSERT_NE(stamp, nullptr);
    EXPECT_FALSE(stamp->HasAttribute(kAnnotAttrCreator) || stamp->HasAttribute(kAnnotAttrLastModDate));
    // Presence is kept for each attribute by itself: setting the date makes it appear, but Creator
    // stays out.
    stamp->SetLastModDate(L"2026-12-30");
    EXPECT_TRUE(Contains(Written(*stamp), "LastModDate=\"2026-12-30\""));
    EXPECT_FALSE(Contains(Written(*stamp), "Creator="));
}

TEST(Annot, BoundaryNeedsAnAppearanceAndASize) {
    CAnnot annot;
    annot.SetType(kAnnotStamp);
    annot.SetBoundary(1, 2, 3, 4);
    // Boundary is an attribute of the Appearance element, so without an appearance it has no place
    // to be written.
    EXPECT_FALSE(Contains(Written(annot), "Boundary"));

    ASSERT_NE(annot.CreateAppearance(), nullptr);
    // A second call gives null and does not replace the appearance already there.
    EXPECT_EQ(annot.CreateAppearance(), nullptr);
    EXPECT_TRUE(Contains(Written(annot), "<ofd:Appearance Boundary=\"1 2 3 4\""));
    // A width of 0 is enough to drop the Boundary, though the height is still 4.
    annot.SetBoundary(1, 2, 0, 4);
    EXPECT_FALSE(Contains(Written(annot), "Boundary"));

    // A zero-size Boundary read from a file is dropped the same way.
    CAnnot read;
    ASSERT_TRUE(read.FromXmlText(Annot("Type=\"Stamp\"", "<ofd:Appearance Boundary=\"5 5 0 0\"/>"), false));
    // The attribute counts as present because the file had it; being present does not mean it will
    // be written.
    EXPECT_TRUE(read.HasAttribute(kAnnotAttrBoundary));
    EXPECT_FALSE(Contains(Written(read), "Boundary"));
}

TEST(Annot, UnknownOrMissingTypeFailsTheRead) {
    // The first text has a type that is not known and the second has none; both fail in the same
    // way.
    for (const char* attributes : {"Type=\"Polygon\" ID=\"3\"", "ID=\"3\""}) {
        SCOPED_TRACE(attributes);
        CAnnot annot;
        EXPECT_FALSE(annot.FromXmlText(Annot(attributes, "<ofd:Remark>r</ofd:Remark>"), false));
        EXPECT_EQ(annot.GetType(), kAnnotNone);
        EXPECT_TRUE(annot.GetRemark().empty());  // children are not read
    }
    // In a page file only that annotation is dropped.
    test::OpenedPackage opened = test::OpenFirstDocument(test::AnnotPackage(
        {1}, {{1, "Page_0/Annotation.xml",
               "<ofd:Annot ID=\"5\" Type=\"Link\"/><ofd:Annot ID=\"6\" Type=\"Polygon\"/>"
               "<ofd:Annot ID=\"7\"/><ofd:Annot ID=\"8\" Type=\"Highlight\"/>"}}));
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    CAnnots* list = opened.document->GetAnnotations()->GetPageAnnots(0);
    ASSERT_NE(list, nullptr);
    // Of the four, only 5 and 8 have a known type. The dropped ones leave no gaps, so 8 is at
    // index 1.
    ASSERT_EQ(list->GetAnnotCount(), 2);
    EXPECT_EQ(list->GetAnnot(0)->GetID(), 5u);
    EXPECT_EQ(list->GetAnnot(1)->GetID(), 8u);
}

TEST(Annot, IDsAreUnsignedWithTheFractionDropped) {
    struct Case {
        const char* text;
        uint32_t id;
    };
    // Negative numbers and text give 0. 4294967294 is above the signed 32-bit limit of 2147483647,
    // so it comes through only if the ID is read as unsigned.
    const Case kCases[] = {{"12.9", 12}, {"-3", 0}, {"abc", 0}, {"4294967294", 4294967294u}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        CAnnot annot;
        ASSERT_TRUE(annot.FromXmlText(Annot("Type=\"Link\" ID=\"" + std::string(c.text) + "\""), false));
        EXPECT_EQ(annot.GetID(), c.id);
    }
}

TEST(Annot, ParseNodeKeepsTheIDWhenAsked) {
    const std::string text = Annot("Type=\"Link\" ID=\"41\" Creator=\"x\"");
    CAnnot kept;
    kept.SetID(40);
    kept.SetCreator(L"old");
    // With true the present ID 40 wins over the 41 in the text, but the other attributes, such as
    // Creator, are still replaced.
    ASSERT_TRUE(kept.FromXmlText(text, true));
    EXPECT_EQ(kept.GetID(), 40u);
    EXPECT_EQ(kept.GetCreator(), L"x");

    CAnnot replaced;
    replaced.SetID(40);
    ASSERT_TRUE(replaced.FromXmlText(text, false));
    EXPECT_EQ(replaced.GetID(), 41u);
    // Not supported: the element form of the base.
    EXPECT_FALSE(replaced.FromXmlString(text));
}

TEST(Annot, OnlyTheFirstAppearanceIsKept) {
    CAnnot annot;
    ASSERT_TRUE(annot.FromXmlText(
        Annot("Type=\"Stamp\" ID=\"1\"",
              "<ofd:Appearance Boundary=\"0 0 10 10\"><ofd:PathObject ID=\"2\" Boundary=\"0 0 1 1\"/></ofd:Appearance>"
              "<ofd:Appearance Boundary=\"9 9 9 9\"><ofd:TextObject ID=\"3\"/></ofd:Appearance>"),
        false));
    ASSERT_NE(annot.GetAppearance(), nullptr);
    EXPECT_EQ(annot.GetAppearance()->GetObjectCount(), 1);
    const std::string written = Written(annot);
    EXPECT_TRUE(Contains(written, "Boundary=\"0 0 10 10\""));
    EXPECT_TRUE(Contains(written, "<ofd:PathObject")) << written;
    EXPECT_TRUE(Contains(written, "ID=\"2\" Boundary=\"0 0 1 1\"/>")) << written;
    EXPECT_FALSE(Contains(written, "TextObject"));
    // The highest of annotation 1 and its path object 2. ID 3 sits in the second appearance, which
    // was not kept, so it does not count.
    EXPECT_EQ(annot.FindMaxUsedID(), 2u);
}

TEST(Annot, SettingTheSameValueSetsTheBitButMarksNothing) {
    ListFixture fixture;
    ASSERT_NE(fixture.list, nullptr);
    CAnnot* annot = fixture.list->GetAnnot(0);
    ASSERT_NE(annot, nullptr);
    ASSERT_TRUE(annot->HasAttribute(kAnnotAttrCreator));
    // The file already gave "me", so this call changes nothing and must not raise a flag.
    annot->SetCreator(L"me");
    EXPECT_FALSE(fixture.list->IsModified());
    EXPECT_FALSE(fixture.opened.document->IsModified());

    // The file had no Remark, so its value is already empty. Setting it to empty makes the
    // attribute present without counting as a change.
    annot->SetRemark(L"");
    EXPECT_TRUE(annot->HasAttribute(kAnnotAttrRemark));
    EXPECT_FALSE(fixture.list->IsModified());

    // A real change is passed up from the list through the document's annotations to the document.
    annot->SetCreator(L"you");
    EXPECT_TRUE(fixture.list->IsModified());
    EXPECT_TRUE(fixture.opened.document->GetAnnotations()->IsModified());
    EXPECT_TRUE(fixture.opened.document->IsModified());
}

TEST(Annot, ParameterOrderCounts) {
    CParameters ab;
    InsertParameter(ab, CParameter(L"a", L"1"), -1);
    // Index 5 is past the end, so b is appended after a. In the other list b goes in at 0 and
    // pushes a to 1, giving the same pairs in reverse.
    InsertParameter(ab, CParameter(L"b", L"2"), 5);
    CParameters ba;
    EXPECT_EQ(InsertParameter(ba, CParameter(L"a", L"1"), 0), 0);
    EXPECT_EQ(InsertParameter(ba, CParameter(L"b", L"2"), 0), 0);
    EXPECT_FALSE(ab.IsEqual(ba));
    CParameter out(L"keep", L"me");
    // Index 2 is past the end: the call returns false and leaves the output argument as it was.
    EXPECT_FALSE(ab.GetAt(2, out));
    EXPECT_EQ(out.GetName(), L"keep");
    ASSERT_TRUE(ba.GetAt(0, out));
    EXPECT_EQ(out.GetName(), L"b");

    ListFixture fixture;
    ASSERT_NE(fixture.list, nullptr);
    CAnnot* annot = fixture.list->GetAnnot(0);
    annot->SetParameters(ab);
    // Clears the change made by the first call, so the second one with the same list can be seen
    // to mark nothing.
    fixture.Clear();
    annot->SetParameters(ab);
    EXPECT_FALSE(fixture.list->IsModified());
    annot->SetParameters(ba);
    EXPECT_TRUE(fixture.list->IsModified());
    const std::string written = Written(*annot);
    ASSERT_TRUE(Contains(written, "Name=\"a\">1<"));
    EXPECT_LT(written.find("Name=\"b\">2<"), written.find("Name=\"a\">1<"));
}

TEST(Annot, ParametersReadOnlyParameterChildrenInOrder) {
    CAnnot annot;
    // Elements with and without the prefix are both read, and the parameters of the two Parameters
    // elements are joined into one list. Other is skipped, while the parameter without a name is
    // kept with an empty one.
    ASSERT_TRUE(annot.FromXmlText(
        Annot("Type=\"Stamp\"",
              "<Parameters><Parameter Name=\"x\">1</Parameter><Other/><Parameter>2</Parameter></Parameters>"
              "<ofd:Parameters><ofd:Parameter Name=\"y\">3</ofd:Parameter></ofd:Parameters>"),
        false));
    const CParameters& list = annot.GetParameters();
    ASSERT_EQ(list.GetCount(), 3);
    CParameter p;
    list.GetAt(1, p);
    EXPECT_EQ(p.GetName(), L"");
    EXPECT_EQ(p.GetValue(), L"2");
    list.GetAt(2, p);
    EXPECT_EQ(p.GetName(), L"y");
}

TEST(Annot, WriterIgnoresTheLocale) {
    auto write = [] {
        CAnnot annot;
        annot.SetType(kAnnotHighlight);
        annot.SetID(9);
        annot.CreateAppearance();
        // These numbers are exact in binary floating point, so the expected text does not depend
        // on rounding.
        annot.SetBoundary(1.5f, 2.25f, 100.125f, 0.5f);
        return Written(annot);
    };
    // Taken before the locale changes, as the text to compare against.
    const std::string plain = write();
    EXPECT_TRUE(Contains(plain, "Boundary=\"1.5 2.25 100.125 0.5\""));
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    EXPECT_EQ(write(), plain);
}

}  // namespace
}  // namespace XK
