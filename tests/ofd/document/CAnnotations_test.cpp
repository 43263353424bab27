/*
 * Builds small packages in memory, opens them, edits their annotation indexes and lists or just
 * marks them changed, saves, and checks the stored XML as well as the reopened document. An index
 * file maps page IDs to list files, while the calls under test take zero-based page positions, so
 * page ID 1 is usually position 0. The helpers at the top search text and force a full rewrite.
 * The corpus tests do the same round trip on larger files, compare old and new parts in a
 * normalised form, and are skipped when their file is not found.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "AnnotFixture.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnotationsDir.h"
#include "ofd/document/CAnnots.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The search resumes one character after the start of the last match, so overlapping matches are
// counted as well: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Takes over the document: it is freed here once its text has been copied out, so the caller must
// not use or free the handle afterwards.
std::string ToText(XmlDocHandle* document) {
    std::string text;
    XmlSaveToString(document, text);
    XmlFreeDocument(document);
    return text;
}

// Document.xml written anew and every list and index marked changed.
void MarkAllChanged(CDocument& document) {
    // Set before the early return, so a document without an annotation index still gets its root
    // marked.
    document.SetDocRootModified(true);
    CAnnotations* index = document.GetAnnotations();
    if (!index) return;
    // Loading comes before the walk, so that the marks are set on lists whose stored content has
    // already been read.
    index->LoadAllPageAnnots();
    index->SetModified(true);
    index->ForEachPageAnnots([](CAnnots& list) {
        list.SetModified(true);
        // A further part carries a modified flag of its own, so it is marked separately from the
        // list it belongs to.
        for (int f = 0; f < list.GetFurtherPartCount(); ++f) list.GetFurtherPart(f)->SetModified(true);
    });
}

// Page ID 1 has two index entries. They must merge into one list for readers, yet stay two files
// on saving. The combined numbering runs through the list's own annotations first (positions 0 and
// 1, IDs 10 and 11) and then through the further part (position 2, ID 12).
TEST(AnnotationParts, SecondEntryOfAPageIsAFurtherPart) {
    test::OpenedPackage opened = test::OpenFirstDocument(test::AnnotPackage(
        {1, 2}, {{1, "Page_0/Annotation.xml", "<ofd:Annot ID=\"10\" Type=\"Link\"/><ofd:Annot ID=\"11\" Type=\"Link\"/>"},
                 {1, "Page_0/More.xml", "<ofd:Annot ID=\"12\" Type=\"Stamp\"/>"},
                 {2, "Page_1/Annotation.xml", "<ofd:Annot ID=\"13\" Type=\"Path\"/>"}}));
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    CAnnotations* index = opened.document->GetAnnotations();
    // Three index entries name two distinct pages, which makes two lists.
    EXPECT_EQ(index->GetPageAnnotsCount(), 2);
    CAnnots* list = index->GetPageAnnots(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetFurtherPartCount(), 1);
    EXPECT_EQ(list->GetAnnotCount(), 3);
    // The own count is 2, and position 2 is therefore the first annotation of the further part,
    // the one with ID 12.
    ASSERT_NE(list->GetAnnot(list->GetOwnAnnotCount()), nullptr);
    EXPECT_EQ(list->GetAnnot(list->GetOwnAnnotCount())->GetID(), 12u);
    // Three annotations fill positions 0 to 2; a position past the end gives null instead of an
    // element.
    EXPECT_EQ(list->GetAnnot(3), nullptr);

    // Marks the index alone. The entries written from it must again be one for each file, with the
    // two of page 1 in the order they were read, since that order decides the combined numbering
    // on the next open.
    index->SetModified(true);
    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    const std::string written = test::ReadEntry(saved, "Doc_0/Annots/Annotations.xml");
    EXPECT_EQ(Count(written, "PageID=\"1\""), 2);
    EXPECT_LT(written.find("Page_0/Annotation.xml"), written.find("Page_0/More.xml"));
    EXPECT_EQ(Count(written, "PageID=\"2\""), 1);

    // Removing in the combined space reaches into the further part.
    EXPECT_FALSE(list->RemoveAnnot(3));
    EXPECT_EQ(list->GetAnnotCount(), 3);
    // Position 2 less the two own annotations is position 0 in the further part. That part becomes
    // empty and must be marked itself, because the change belongs to its file and not to the first
    // one.
    EXPECT_TRUE(list->RemoveAnnot(2));
    EXPECT_EQ(list->GetFurtherPart(0)->GetOwnAnnotCount(), 0);
    EXPECT_TRUE(list->GetFurtherPart(0)->IsModified());
}

// The stored PageRef of 7 matches neither page. Reading keeps the value as found, while writing
// puts in the ID of the page the list belongs to, here 12. The second list has no such attribute
// and must not gain one through the rewrite.
TEST(AnnotationParts, PageRefNamesThePagesPresentID) {
    test::OpenedPackage opened = test::OpenFirstDocument(test::AnnotPackage(
        {12, 13}, {{12, "Page_0/Annotation.xml", "<ofd:Annot ID=\"20\" Type=\"Link\"/>", " PageRef=\"7\""},
                   {13, "Page_1/Annotation.xml", "<ofd:Annot ID=\"21\" Type=\"Link\"/>"}}));
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    MarkAllChanged(*opened.document);
    CAnnots* withRef = opened.document->GetAnnotations()->GetPageAnnots(0);
    ASSERT_TRUE(withRef && withRef->HasPageRef());
    EXPECT_EQ(withRef->GetPageRef(), 7u);
    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(Contains(test::ReadEntry(saved, "Doc_0/Annots/Page_0/Annotation.xml"), "PageRef=\"12\""));
    EXPECT_FALSE(Contains(test::ReadEntry(saved, "Doc_0/Annots/Page_1/Annotation.xml"), "PageRef"));
}

// Removing the last list empties the index, and then the list file, the index file and the
// reference in Document.xml must all go together. A reference left behind would name a file that
// is no longer in the package.
TEST(AnnotationParts, RemovingTheOnlyListDropsTheIndex) {
    test::OpenedPackage opened = test::OpenFirstDocument(test::AnnotPackage(
        {1, 2}, {{1, "Page_0/Annotation.xml", "<ofd:Annot ID=\"10\" Type=\"Link\"/>"}}));
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    CAnnotations* index = opened.document->GetAnnotations();
    EXPECT_FALSE(index->RemovePageAnnots(1));  // page 2 has no list
    ASSERT_TRUE(index->RemovePageAnnots(0));
    EXPECT_TRUE(index->IsEmptied());
    // The deletion set is filled by the removal itself, before any save, and holds package paths
    // without a leading slash.
    const std::set<std::string> deleted = opened.document->GetPartsToDelete();
    EXPECT_TRUE(deleted.count("Doc_0/Annots/Annotations.xml"));
    EXPECT_TRUE(deleted.count("Doc_0/Annots/Page_0/Annotation.xml"));

    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Annots/Annotations.xml"));
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Annots/Page_0/Annotation.xml"));
    // A plain substring search, so it would also find an AnnotationsDir element.
    EXPECT_FALSE(Contains(test::ReadEntry(saved, "Doc_0/Document.xml"), "Annotations"));
}

// Each filter bit drops one kind, judged by Type and Subtype together. The six annotations include
// two near misses: ID 3 is a Path with another Subtype, and ID 4 is a Stamp with the Subtype that
// matters only on a Path.
TEST(AnnotationParts, FilterLeavesOutTheKindsAsked) {
    test::OpenedPackage opened = test::OpenFirstDocument(test::AnnotPackage(
        {1}, {{1, "Page_0/Annotation.xml",
               "<ofd:Annot ID=\"1\" Type=\"Watermark\"/><ofd:Annot ID=\"2\" Type=\"Path\" Subtype=\"xkj\"/>"
               "<ofd:Annot ID=\"3\" Type=\"Path\" Subtype=\"ink\"/><ofd:Annot ID=\"4\" Type=\"Stamp\" Subtype=\"xkj\"/>"
               "<ofd:Annot ID=\"5\" Type=\"Stamp\" Subtype=\"SignAdjust\"/>"
               "<ofd:Annot ID=\"6\" Type=\"Stamp\" Subtype=\"SignatureInFile\"/>"}}));
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    CAnnots* list = opened.document->GetAnnotations()->GetPageAnnots(0);
    ASSERT_NE(list, nullptr);
    struct Case {
        uint32_t filter;
        std::vector<int> kept;
    };
    // Read from the table: 8 drops the Watermark (ID 1), 4 the Path with Subtype "xkj" (ID 2), 1
    // the "SignAdjust" stamp (ID 5) and 2 the "SignatureInFile" stamp (ID 6). 15 is 8 + 4 + 2 + 1,
    // so only IDs 3 and 4 remain. 0 drops nothing.
    const Case kCases[] = {{0, {1, 2, 3, 4, 5, 6}}, {8, {2, 3, 4, 5, 6}}, {4, {1, 3, 4, 5, 6}},
                           {1, {1, 2, 3, 4, 6}},    {2, {1, 2, 3, 4, 5}}, {15, {3, 4}}};
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.filter);
        // Builds a new XML document from the same list in each round, which also shows that
        // filtering leaves the list itself intact: a later case still expects annotations that an
        // earlier one left out.
        const std::string text = ToText(list->BuildPageAnnotXml(context.get(), c.filter));
        EXPECT_TRUE(Contains(text, "<ofd:PageAnnot xmlns:ofd=\"http://www.ofdspec.org/2016\""));
        for (int id = 1; id <= 6; ++id) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), id) != c.kept.end();
            // Comparing presence with the expected flag catches both an annotation wrongly dropped
            // and one wrongly kept.
            EXPECT_EQ(Contains(text, "ID=\"" + std::to_string(id) + "\""), kept) << id;
        }
    }
}

// A page inserted at index 0 moves the page with list "Page_0"; a list added
// for the new page must not take that folder.
TEST(AnnotationParts, AddedListNeverTakesAnotherListsFolder) {
    test::OpenedPackage opened = test::OpenFirstDocument(test::AnnotPackage(
        {1, 2}, {{1, "Page_0/Annotation.xml", "<ofd:Annot ID=\"10\" Type=\"Link\"/>"},
                 {2, "Page_2/Annotation.xml", "<ofd:Annot ID=\"11\" Type=\"Link\"/>"}}));
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    CDocument& document = *opened.document;
    CAnnotations* index = document.GetAnnotations();
    // The old pages move from positions 0 and 1 to 1 and 2. Their lists must follow them, as a
    // list belongs to a page ID and not to a position.
    CPage* inserted = document.InsertPage(0);
    ASSERT_NE(inserted, nullptr);
    const uint32_t newPageId = inserted->GetID();
    CAnnots* added = index->AddPageAnnots(0);
    ASSERT_NE(added, nullptr);
    // A page holds at most one list, so a second request for the same page gives null and not the
    // existing list.
    EXPECT_EQ(index->AddPageAnnots(0), nullptr);
    // Page_0 is the old first page's, Page_1 is free; Page_2 is taken too.
    EXPECT_EQ(added->GetFileLoc(), L"Page_1/Annotation.xml");
    CAnnot* annot = added->InsertAnnot(kAnnotHighlight, -1);
    ASSERT_NE(annot, nullptr);
    const uint32_t newAnnotId = annot->GetID();
    EXPECT_EQ(newAnnotId, 102u);  // MaxUnitID 100, the page took 101

    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    test::OpenedPackage again = test::OpenFirstDocument(saved);
    ASSERT_TRUE(again.document && again.document->GetAnnotations());
    ASSERT_EQ(again.document->GetPageCount(), 3);
    EXPECT_EQ(again.document->GetPage(0)->GetID(), newPageId);
    // Expected by new position: the inserted page with the new annotation, then the two old pages
    // with the lists they had before. Each list holds one annotation, so its ID is enough to tell
    // the lists apart.
    const uint32_t want[3] = {newAnnotId, 10, 11};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CAnnots* list = again.document->GetAnnotations()->GetPageAnnots(i);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetAnnotCount(), 1);
        EXPECT_EQ(list->GetAnnot(0)->GetID(), want[i]);
    }
}

// Lists named in the index but not stored yet hold their part names in
// every form a location takes; names beside them stay free.
TEST(AnnotationParts, ListsHoldTheirNamesInEveryFormOfLocation) {
    // Five spellings of a location: plain, with "./", with a backslash, absolute from the package
    // root, and with "..". All resolve against the folder of the index, Doc_0/Annots;
    // "../Annots/Page_4/Annotation.xml" thus becomes Doc_0/Annots/Page_4/Annotation.xml.
    const char* const locations[] = {"Page_0/Annotation.xml", "./Page_1/Annotation.xml", "Page_2\\Annotation.xml",
                                     "/Doc_0/Annots/Page_3/Annotation.xml", "../Annots/Page_4/Annotation.xml"};
    std::string pages, index;
    for (int i = 0; i < 5; ++i) {
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                 "/Content.xml\"/>";
        index += "<ofd:Page PageID=\"" + std::to_string(i + 1) + "\"><ofd:FileLoc>" + locations[i] +
                 "</ofd:FileLoc></ofd:Page>";
    }
    // The list files named by the index are left out of the package on purpose, so looking at the
    // stored entries alone could not tell that their names are taken.
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml", test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID>", pages,
                                                 "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>")},
        {"Doc_0/Annots/Annotations.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations ") +
                                             test::kOfdNs + ">" + index + "</ofd:Annotations>"}};
    for (int i = 0; i < 5; ++i)
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", test::PageXml()});
    test::OpenedPackage opened = test::OpenFirstDocument(test::MakePackage(parts));
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    // The question may be asked with backslashes or a leading slash too. The false cases guard
    // against loose matching: a free neighbour, a folder name that merely ends in "Page_0", the
    // right tail under the wrong folder, and a bare file name.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"Doc_0/Annots/Page_0/Annotation.xml", true},   {L"Doc_0\\Annots\\Page_0\\Annotation.xml", true},
        {L"Doc_0/Annots/Page_1/Annotation.xml", true},   {L"Doc_0/Annots/Page_2/Annotation.xml", true},
        {L"/Doc_0/Annots/Page_3/Annotation.xml", true},  {L"Doc_0/Annots/Page_4/Annotation.xml", true},
        {L"Doc_0/Annots/Page_5/Annotation.xml", false},  {L"Doc_0/Annots/XPage_0/Annotation.xml", false},
        {L"Doc_0/Page_0/Annotation.xml", false},         {L"Annotation.xml", false},
        {L"Doc_0/Annots/Annotations.xml", true},  // the index itself is stored
    };
    for (const auto& [path, taken] : cases)
        EXPECT_EQ(opened.document->IsAnnotationPathTaken(path), taken) << WideToUtf8(path);
}

TEST(AnnotationParts, DeletingAPageDropsItsList) {
    test::OpenedPackage opened = test::OpenFirstDocument(test::AnnotPackage(
        {1, 2}, {{1, "Page_0/Annotation.xml", "<ofd:Annot ID=\"10\" Type=\"Link\"/>"},
                 {2, "Page_1/Annotation.xml", "<ofd:Annot ID=\"11\" Type=\"Link\"/>"}}));
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    // The test marks nothing as changed. Deleting the page must by itself drop the list, put its
    // file up for deletion and cause the index to be rewritten without page ID 1.
    ASSERT_TRUE(opened.document->DeletePage(0, true, false));
    CAnnotations* index = opened.document->GetAnnotations();
    EXPECT_EQ(index->GetPageAnnotsCount(), 1);
    EXPECT_TRUE(opened.document->GetPartsToDelete().count("Doc_0/Annots/Page_0/Annotation.xml"));
    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    const std::string written = test::ReadEntry(saved, "Doc_0/Annots/Annotations.xml");
    EXPECT_FALSE(Contains(written, "PageID=\"1\""));
    EXPECT_TRUE(Contains(written, "PageID=\"2\""));
}

// Follows an index from nothing to removal. Without lists the package opens with no index at all,
// creating one works once, and a second call gives null while the first index exists.
TEST(AnnotationParts, CreatedIndexIsWrittenAndNamed) {
    test::OpenedPackage opened = test::OpenFirstDocument(test::AnnotPackage({1}, {}));
    ASSERT_NE(opened.document, nullptr);
    EXPECT_EQ(opened.document->GetAnnotations(), nullptr);
    CAnnotations* index = opened.document->CreateAnnotations();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(opened.document->CreateAnnotations(), nullptr);
    CAnnots* list = index->AddPageAnnots(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFileLoc(), L"Page_0/Annotation.xml");
    ASSERT_NE(list->InsertAnnot(kAnnotStamp, 0), nullptr);
    // The package declares a MaxUnitID of 100, so the ID drawn for the inserted annotation lies
    // above it and must count as used even before saving.
    EXPECT_GT(opened.document->CalcMaxUsedID(), 100u);

    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    EXPECT_TRUE(Contains(test::ReadEntry(saved, "Doc_0/Document.xml"),
                         "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"));
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Annots/Page_0/Annotation.xml"));

    // Removal succeeds once. The second call finds no index and reports false.
    EXPECT_TRUE(opened.document->RemoveAnnotations());
    EXPECT_FALSE(opened.document->RemoveAnnotations());
    EXPECT_EQ(opened.document->GetAnnotations(), nullptr);
}

TEST(AnnotationParts, DirectoryIndexesAreReadAndWritten) {
    const std::string index = std::string("<ofd:Annotations ") + test::kOfdNs +
                              "><ofd:Page PageID=\"2\"><ofd:FileLoc>A/Annotation.xml</ofd:FileLoc>"
                              "</ofd:Page></ofd:Annotations>";
    const std::string bytes = test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          test::DocumentXml("<ofd:MaxUnitID>50</ofd:MaxUnitID>",
                            "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"
                            "<ofd:Page ID=\"2\" BaseLoc=\"Pages/Page_1/Content.xml\"/>",
                            "<ofd:AnnotationsDir>AnnotsDir</ofd:AnnotationsDir>")},
         {"Doc_0/AnnotsDir/annotations_0.xml", index},
         {"Doc_0/AnnotsDir/A/Annotation.xml", test::PageAnnotXml("<ofd:Annot ID=\"30\" Type=\"Link\"/>")},
         {"Doc_0/Other/annotations_9.xml", index}});
    test::OpenedPackage opened = test::OpenFirstDocument(bytes);
    ASSERT_TRUE(opened.document && opened.document->GetAnnotationsDir());
    CAnnotationsDir* directory = opened.document->GetAnnotationsDir();
    // The package holds a second index file in Doc_0/Other. A count of 1 shows that the files are
    // taken from the named directory and not from the whole package.
    ASSERT_EQ(directory->GetIndexCount(), 1);
    CAnnotations* first = directory->GetIndex(0);
    EXPECT_EQ(first->GetFileLoc(), L"annotations_0.xml");
    // The index names PageID 2, which is the page at position 1.
    ASSERT_NE(first->GetPageAnnots(1), nullptr);
    EXPECT_EQ(first->GetPageAnnots(1)->GetAnnot(0)->GetID(), 30u);
    // MaxUnitID is 50 here, but the result counts IDs really in use, and the highest is the
    // annotation's 30.
    EXPECT_EQ(opened.document->CalcMaxUsedID(), 30u);  // the directory's list is walked

    CAnnots* added = first->AddPageAnnots(0);
    ASSERT_NE(added, nullptr);
    const std::wstring location = added->GetFileLoc();
    // The folder is "Annots_" followed by 32 further characters. The fixed text has 29 characters,
    // so the whole location must have 61. The 32 in between are not compared, only their number.
    ASSERT_EQ(location.size(), std::wstring(L"Annots_/Page_0/Annotation.xml").size() + 32);
    EXPECT_EQ(location.substr(0, 7), L"Annots_");
    ASSERT_NE(added->InsertAnnot(kAnnotLink, -1), nullptr);
    // Marks the old list as well, so that the save has to write a list that was read and a list
    // that was added under the same index.
    first->GetPageAnnots(1)->SetModified(true);

    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(Contains(test::ReadEntry(saved, "Doc_0/Document.xml"),
                         "<ofd:AnnotationsDir>AnnotsDir</ofd:AnnotationsDir>"));
    test::OpenedPackage again = test::OpenFirstDocument(saved);
    ASSERT_TRUE(again.document && again.document->GetAnnotationsDir());
    CAnnotations* reread = again.document->GetAnnotationsDir()->GetIndex(0);
    ASSERT_NE(reread, nullptr);
    // Both lists must be found again under the one index, the added one at position 0 and the old
    // one at position 1.
    EXPECT_EQ(reread->GetPageAnnotsCount(), 2);
    ASSERT_NE(reread->GetPageAnnots(0), nullptr);
    EXPECT_EQ(reread->GetPageAnnots(0)->GetAnnotCount(), 1);
    EXPECT_EQ(reread->GetPageAnnots(1)->GetAnnot(0)->GetID(), 30u);
}

TEST(AnnotationParts, WritersIgnoreTheLocale) {
    const std::string bytes = test::AnnotPackage(
        {1}, {{1, "Page_0/Annotation.xml",
               "<ofd:Annot ID=\"10\" Type=\"Stamp\"><ofd:Appearance Boundary=\"1.5 2.75 10.125 3\">"
               "<ofd:PathObject ID=\"11\" Boundary=\"0 0 1.5 1.5\"/></ofd:Appearance></ofd:Annot>"}});
    // Opens the package afresh on each call, so the second run parses the numbers under the
    // changed locale as well as writing them. A package that does not open gives an empty string,
    // which the check of the first result would catch.
    auto save = [&bytes] {
        test::OpenedPackage opened = test::OpenFirstDocument(bytes);
        if (!opened.document) return std::string();
        MarkAllChanged(*opened.document);
        const std::string saved = test::SaveThroughCreator(opened.parser.get());
        return test::ReadEntry(saved, "Doc_0/Annots/Annotations.xml") +
               test::ReadEntry(saved, "Doc_0/Annots/Page_0/Annotation.xml");
    };
    const std::string plain = save();
    EXPECT_TRUE(Contains(plain, "Boundary=\"1.5 2.75 10.125 3\""));
    // The kept appearance objects do not declare the namespace again.
    EXPECT_EQ(Count(plain, "xmlns:ofd"), 2);
    // Must be created before the locale is switched, as it puts the old one back at the end of the
    // scope. That also covers the skip below, which returns from the test and so runs the
    // destructor.
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    EXPECT_EQ(save(), plain);
}

// ---- the corpus -------------------------------------------------------------------

fs::path FindCorpusFile(const std::string& name) {
    std::error_code ec;
    const fs::path root(KR_CORPUS_DIR);
    if (!fs::is_directory(root, ec)) return {};
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename() == name) return it->path();
    return {};
}

// Binary mode keeps the bytes as stored. A file that cannot be opened yields an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of a corpus file in a scratch folder of its own.
struct ScratchCopy {
    fs::path folder;
    fs::path file;
    explicit ScratchCopy(const fs::path& source) {
        // The process ID and the source name are part of the folder name, so test processes
        // running side by side do not share a folder.
        folder = fs::temp_directory_path() / ("kr-annot-" + std::to_string(::getpid()) + "-" +
                                              source.filename().string());
        fs::create_directories(folder);
        file = folder / source.filename();
        test::CopyForSaving(source, file);
    }
    ~ScratchCopy() {
        // The error code overload keeps a failed cleanup from throwing out of the destructor. As
        // the folder is deleted here, the object must outlive every use of the copied file.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// The element tree by local names, attributes sorted, texts trimmed; an
// attribute with an empty value counts as absent (the writer always gives
// Creator and LastModDate).
void Canonical(XmlNodePtr node, std::string& out) {
    out += "<" + XmlGetNodeName(node);
    // The map orders attributes by name, so a writer that emits them in another order still
    // compares equal. For example, Type="Link" ID="10" Creator="" comes out as ID="10"
    // Type="Link".
    std::map<std::string, std::string> attributes;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);)
        if (!value.empty()) attributes[name] = WideToUtf8(value);
    for (const auto& [key, text] : attributes) out += " " + key + "=\"" + text + "\"";
    out += ">";
    bool hasChild = false;
    for (int i = 0; i < XmlGetChildCount(node); ++i) {
        XmlNodePtr child = XmlGetChildAt(node, i);
        // Comments and whitespace between elements are passed over. The order of child elements is
        // kept, so a reordering does count as a difference.
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        hasChild = true;
        Canonical(child, out);
    }
    // Text is taken only from elements without child elements; elsewhere it would mostly be
    // indentation, which the writer may change.
    if (!hasChild) {
        std::string text = WideToUtf8(XmlGetText(node));
        const size_t first = text.find_first_not_of(" \t\r\n");
        const size_t last = text.find_last_not_of(" \t\r\n");
        // With two leading spaces, "  a b \n" gives first 2 and last 4, so three characters
        // remain: "a b". Text that is all whitespace has no first position and adds nothing.
        out += first == std::string::npos ? "" : text.substr(first, last - first + 1);
    }
    out += "</>";
}

std::string CanonicalXml(const std::string& bytes) {
    // Owns the parsed tree, which must stay alive while the recursion walks its nodes.
    XmlDocumentPtr document(XmlParseMemory(bytes.data(), bytes.size()));
    // Cannot be mistaken for a real tree, because the canonical form of a tree ends in "</>".
    if (!document) return "<not xml>";
    std::string out;
    Canonical(XmlGetRootElement(document.get()), out);
    return out;
}

// Every annotation part of the document's index, by package path.
std::vector<std::string> AnnotationPartNames(CDocument& document) {
    std::vector<std::string> names;
    CAnnotations* index = document.GetAnnotations();
    if (!index) return names;
    // Part paths may begin with a slash, while the entry names used for reading the package do
    // not, so the slash is cut off.
    names.push_back(WideToUtf8(StripLeadingChar(index->GetPartPath(), L'/')));
    index->ForEachPageAnnots([&](CAnnots& list) {
        std::vector<std::wstring> paths;
        // One list can be spread over several files, so it is asked for all its paths and not just
        // one.
        list.ListPartPaths(paths);
        for (const std::wstring& path : paths) names.push_back(WideToUtf8(StripLeadingChar(path, L'/')));
    });
    return names;
}

class AnnotationCorpus : public ::testing::TestWithParam<const char*> {};

// Rewrites all annotation parts of an unedited document and compares each with its original in
// canonical form, so only differences in content count, not layout or attribute order.
TEST_P(AnnotationCorpus, EveryListRewrittenReopensEqual) {
    const fs::path path = FindCorpusFile(GetParam());
    if (path.empty()) GTEST_SKIP() << GetParam() << " is not in the corpus";
    const std::string original = ReadFile(path);
    test::OpenedPackage opened = test::OpenFirstDocument(original);
    ASSERT_TRUE(opened.document && opened.document->GetAnnotations());
    MarkAllChanged(*opened.document);
    const std::vector<std::string> names = AnnotationPartNames(*opened.document);
    // The index itself is the first name, so two names mean that at least one list is really
    // compared.
    ASSERT_GE(names.size(), 2u);
    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string before = test::ReadEntry(original, name);
        // An absent entry must stop the test here. The placeholder text is not well-formed XML, so
        // an entry missing from both packages would give "<not xml>" twice and pass as equal.
        ASSERT_NE(before, "<missing>");
        EXPECT_EQ(CanonicalXml(test::ReadEntry(saved, name)), CanonicalXml(before));
    }
    test::OpenedPackage again = test::OpenFirstDocument(saved);
    ASSERT_TRUE(again.document && again.document->GetAnnotations());
    EXPECT_EQ(again.document->GetAnnotations()->GetPageAnnotsCount(),
              opened.document->GetAnnotations()->GetPageAnnotsCount());
}

INSTANTIATE_TEST_SUITE_P(AnnotationParts, AnnotationCorpus,
                         ::testing::Values("gen_08_annotations.ofd", "AddWatermarkAnnot.ofd", "999.ofd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Test names may hold only letters, digits and underscores, so the
                             // name is cut at the first dot: "gen_08_annotations.ofd" becomes
                             // "gen_08_annotations".
                             return name.substr(0, name.find('.'));
                         });

TEST(AnnotationParts, PageAndAnnotationAddedTo999SurviveWithUniqueIDs) {
    const fs::path source = FindCorpusFile("999.ofd");
    if (source.empty()) GTEST_SKIP() << "999.ofd is not in the corpus";
    ScratchCopy copy(source);
    uint32_t newId = 0;
    uint32_t usedBefore = 0;
    int countBefore = 0;
    uint32_t newPageId = 0;
    int pagesBefore = 0;
    {
        // This parser lives in an inner scope and is gone before the file is opened again. The
        // values needed later are therefore kept in plain variables outside, since the document
        // and its annotations end with the parser.
        std::unique_ptr<CParser> parser(CreateParser(copy.file.wstring()));
        ASSERT_TRUE(parser);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document && document->GetAnnotations());
        // Taken before anything is inserted, so it can serve as the lower bound for the new ID.
        usedBefore = document->CalcMaxUsedID();
        CAnnots* list = document->GetAnnotations()->GetPageAnnots(0);
        ASSERT_NE(list, nullptr);
        countBefore = list->GetAnnotCount();
        // Position -1 appends, which is why the annotation is looked for at the old count after
        // reopening.
        CAnnot* annot = list->InsertAnnot(kAnnotHighlight, -1);
        ASSERT_NE(annot, nullptr);
        annot->SetCreator(L"Kelvane");
        annot->CreateAppearance();
        annot->SetBoundary(10, 20, 30, 5);
        newId = annot->GetID();
        pagesBefore = document->GetPageCount();
        CPage* page = document->InsertPage(-1);
        ASSERT_NE(page, nullptr);
        newPageId = page->GetID();
        // Saves over the very file the parser was opened from, the case in which the source is
        // still needed while the new package is written.
        ASSERT_TRUE(SavePackageToFile(parser.get(), copy.file.wstring(), SaveOptions{}));
    }
    EXPECT_GT(newId, usedBefore);
    // The page was inserted after the annotation, and IDs are drawn in rising order, so its ID
    // must be the higher one.
    EXPECT_GT(newPageId, newId);
    std::unique_ptr<CParser> parser(CreateParser(copy.file.wstring()));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document && document->GetAnnotations());
    CAnnots* list = document->GetAnnotations()->GetPageAnnots(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetAnnotCount(), countBefore + 1);
    CAnnot* annot = list->GetAnnot(countBefore);
    EXPECT_EQ(annot->GetID(), newId);
    EXPECT_EQ(annot->GetCreator(), L"Kelvane");
    EXPECT_GE(document->GetMaxUnitID(), newId);
    // No other annotation of the document shares the ID.
    for (int i = 0; i < countBefore; ++i) EXPECT_NE(list->GetAnnot(i)->GetID(), newId);
    ASSERT_EQ(document->GetPageCount(), pagesBefore + 1);
    EXPECT_EQ(document->GetPage(pagesBefore)->GetID(), newPageId);
    for (int i = 0; i < pagesBefore; ++i) EXPECT_NE(document->GetPage(i)->GetID(), newPageId);
    // The page's ID was the last one drawn, so after reopening it must be the highest in use.
    EXPECT_EQ(document->CalcMaxUsedID(), newPageId);
}

// A page import copies the source page's annotations into the target page
// with fresh IDs; the filter leaves Watermarks out; the result saves and
// reopens.
TEST(AnnotationParts, PageImportCopiesAnnotationsWithFreshIDs) {
    test::OpenedPackage source = test::OpenFirstDocument(test::AnnotPackage(
        {1}, {{1, "Page_0/Annotation.xml",
               "<ofd:Annot ID=\"10\" Type=\"Link\"/><ofd:Annot ID=\"11\" Type=\"Watermark\"/>"}}));
    // The target starts without an index, so the import has to create both the index and the list
    // for its page.
    test::OpenedPackage target = test::OpenFirstDocument(test::AnnotPackage({5}, {}));
    ASSERT_TRUE(source.document && target.document);
    CDocument& document = *target.document;
    // Importing is a bracketed sequence: begin yields the context, each page import uses it, and
    // the end call closes it. After that the same context is refused with -1.
    CSaveContext* context = document.BeginImportPages(source.document);
    ASSERT_NE(context, nullptr);
    CPage* sourcePage = source.document->GetPage(0);
    // The target has one page, so position 7 does not exist and gives -3. The failure must not
    // spoil the context, as the next call uses it successfully.
    EXPECT_EQ(document.ImportPageAnnotations(context, sourcePage, 7, 0), -3);
    EXPECT_EQ(document.ImportPageAnnotations(context, sourcePage, 0, kFilterWatermarks), 0);
    EXPECT_EQ(document.EndImportAnnotations(context), 0);
    EXPECT_EQ(document.ImportPageAnnotations(context, sourcePage, 0, 0), -1);  // import ended

    CAnnots* list = document.GetAnnotations() ? document.GetAnnotations()->GetPageAnnots(0) : nullptr;
    ASSERT_NE(list, nullptr);
    // Of the two source annotations the Watermark is filtered out, leaving the Link.
    ASSERT_EQ(list->GetAnnotCount(), 1);
    EXPECT_EQ(list->GetAnnot(0)->GetType(), kAnnotLink);
    const uint32_t copiedId = list->GetAnnot(0)->GetID();
    EXPECT_GT(copiedId, 100u);  // drawn from the target's MaxUnitID

    const std::string saved = test::SaveThroughCreator(target.parser.get());
    ASSERT_FALSE(saved.empty());
    test::OpenedPackage reopened = test::OpenFirstDocument(saved);
    ASSERT_TRUE(reopened.document && reopened.document->GetAnnotations());
    CAnnots* again = reopened.document->GetAnnotations()->GetPageAnnots(0);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetAnnotCount(), 1);
    // The ID given at import must be the one stored: saving may not number the annotation again.
    EXPECT_EQ(again->GetAnnot(0)->GetID(), copiedId);
}

}  // namespace
}  // namespace XK
