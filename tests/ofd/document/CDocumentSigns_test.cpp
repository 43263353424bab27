// The document's signature steps: the stored list and SetMaxUnitID,
// CheckAnnotationsSigned, DeletePage with signatures, and page import with
// ImportSignature.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/SignTestFixture.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// Describes one signature for PackageWithSigns. Empty lists are allowed and give a signature
// without stamps or without references.
struct SignSetup {
    std::string type;                // "" for none in the list
    std::vector<int> stampPages;     // one stamp per page ID
    std::vector<std::string> refs;   // FileRef values
};

// A package with pageCount pages and one stored signature per setup in
// Doc_0/Signs/Sign_i, each with a seal file and a signed value.
std::string PackageWithSigns(int pageCount, const std::vector<SignSetup>& setups,
                             bool publicRes = true) {
    std::string list;
    std::vector<test::PartText> files;
    // Signatures and their stamps share this counter. Two setups with two stamps and one stamp get
    // signature 1 with stamps 2 and 3, then signature 4 with stamp 5, and the stored maximum is 5.
    int id = 0;
    for (size_t i = 0; i < setups.size(); ++i) {
        const SignSetup& setup = setups[i];
        // Ends in a slash and has none in front, as package entry names need it. Locations written
        // into the XML add the leading slash to make them absolute.
        const std::string dir = "Doc_0/Signs/Sign_" + std::to_string(i) + "/";
        list += "<ofd:Signature ID=\"" + std::to_string(++id) + "\"" +
                (setup.type.empty() ? "" : " Type=\"" + setup.type + "\"") + " BaseLoc=\"/" + dir +
                "Signature.xml\"/>";
        std::string info = "<ofd:References CheckMethod=\"SHA256\">";
        for (const std::string& ref : setup.refs)
            info += "<ofd:Reference FileRef=\"" + ref +
                    "\"><ofd:CheckValue>x</ofd:CheckValue></ofd:Reference>";
        info += "</ofd:References>";
        for (int page : setup.stampPages)
            info += "<ofd:StampAnnot ID=\"" + std::to_string(++id) + "\" PageRef=\"" +
                    std::to_string(page) + "\" Boundary=\"1 2 30 30\"/>";
        info += "<ofd:Seal><ofd:BaseLoc>/" + dir + "Seal.esl</ofd:BaseLoc></ofd:Seal>";
        files.push_back(
            {dir + "Signature.xml", test::SignatureXml(info, "/" + dir + "SignedValue.dat")});
        // The setup's index is part of the text, so a test can tell from which signature a copied
        // file came.
        files.push_back({dir + "Seal.esl", "seal " + std::to_string(i)});
        files.push_back({dir + "SignedValue.dat", "value " + std::to_string(i)});
    }
    // Written after the loop because the maximum is known only once each signature and stamp has
    // its ID.
    files.push_back(
        {"Doc_0/Signs/Signatures.xml",
         test::SignaturesXml("<ofd:MaxSignId>" + std::to_string(id) + "</ofd:MaxSignId>" + list)});
    std::vector<test::PartText> parts =
        test::SignedDocumentParts(pageCount, "/Doc_0/Signs/Signatures.xml", files);
    if (!publicRes) {
        // Relies on the document part being the second in the list. The replacement text has one
        // page record whatever pageCount says, so this branch suits one-page packages only.
        parts[1].text =
            test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID>",
                              "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>");
    }
    return test::MakePackage(parts);
}

TEST(DocumentSigns, SetMaxUnitIDIsRefusedWhileTheListIsStored) {
    struct Case {
        const char* what;
        bool stored;
        bool inMemory;
        bool accepted;
    };
    // Only a list that came from the package blocks the change; one made in memory does not.
    const Case kCases[] = {
        {"no list", false, false, true},
        {"a list made in memory", false, true, true},
        {"a list read from the package", true, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        test::SignOpened opened = test::OpenSigned(
            c.stored ? PackageWithSigns(1, {{"Seal", {1}, {}}})
                     : test::MakePackage(test::SignedDocumentParts(1, "")));
        ASSERT_TRUE(opened.document);
        if (c.inMemory) {
            ASSERT_NE(test::AddTestSign(*opened.document, L"Seal"), nullptr);
        }
        CDocument& document = *opened.document;
        const uint32_t before = document.GetMaxUnitID();
        // A refused call must also leave the old maximum in place, which the next check covers.
        EXPECT_EQ(document.SetMaxUnitID(before + 100000), c.accepted);
        EXPECT_EQ(document.GetMaxUnitID(), c.accepted ? before + 100000 : before);
    }
}

TEST(DocumentSigns, CheckAnnotationsSignedComparesNormalisedPaths) {
    struct Case {
        const char* what;
        std::vector<SignSetup> signs;
        int want;
    };
    // The answer is -6 when a seal covers the annotations and 0 when none does. The second case
    // also shows that a signature without a type counts as a seal. In the fourth, a file beside
    // the annotation index is not enough for a match, and in the last, a signature of type Sign is
    // passed over even though it names the index.
    const Case kCases[] = {
        {"a seal over the annotation index",
         {{"Seal", {1}, {"/Doc_0/Document.xml", "/Doc_0/Annots/Annotations.xml"}}},
         -6},
        {"written without the leading slash", {{"", {1}, {"Doc_0/Annots/Annotations.xml"}}}, -6},
        {"a part of the annotation folder", {{"Seal", {1}, {"/Doc_0/AnnotsDir/Page_0.xml"}}}, -6},
        {"a seal over other parts",
         {{"Seal", {1}, {"/Doc_0/Document.xml", "/Doc_0/Annots/x.xml"}}},
         0},
        {"a certificate signature", {{"Sign", {}, {"/Doc_0/Annots/Annotations.xml"}}}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        test::SignOpened opened = test::OpenSigned(PackageWithSigns(1, c.signs));
        ASSERT_TRUE(opened.document && opened.document->GetSignatures());
        EXPECT_EQ(opened.document->CheckAnnotationsSigned(), c.want);
    }

    test::SignOpened plain = test::OpenSigned(test::MakePackage(test::SignedDocumentParts(1, "")));
    ASSERT_TRUE(plain.document);
    // Without a list the answer is -1, and with a list that holds no signature it is -2.
    EXPECT_EQ(plain.document->CheckAnnotationsSigned(), -1);
    ASSERT_NE(plain.document->CreateSignatures(), nullptr);
    EXPECT_EQ(plain.document->CheckAnnotationsSigned(), -2);

    // The seal does cover the annotation index, so with resources present this would give -6. The
    // -5 shows that the resources are checked before the references.
    test::SignOpened noResources = test::OpenSigned(
        PackageWithSigns(1, {{"Seal", {1}, {"/Doc_0/Annots/Annotations.xml"}}}, false));
    ASSERT_TRUE(noResources.document);
    EXPECT_EQ(noResources.document->CheckAnnotationsSigned(), -5);
}

TEST(DocumentSigns, DeletePageTakesTheSignaturesLyingOnlyOnIt) {
    // Runs the same deletion with and without the flag that lets signatures go with the page.
    for (bool deleteSignatures : {false, true}) {
        SCOPED_TRACE(deleteSignatures);
        // The first seal lies on page 1 only, the second on pages 1 and 2, and the last signature
        // has no stamp at all.
        test::SignOpened opened = test::OpenSigned(
            PackageWithSigns(2, {{"Seal", {1}, {}}, {"Seal", {1, 2}, {}}, {"Sign", {}, {}}}));
        ASSERT_TRUE(opened.document && opened.document->GetSignatures());
        CDocument& document = *opened.document;
        ASSERT_EQ(document.GetSignatures()->GetSignCount(), 3);
        // Index 0 is the page with ID 1. With the flag set only the first seal goes; the signature
        // without stamps is not taken for one that lies on the deleted page alone.
        ASSERT_TRUE(document.DeletePage(0, true, deleteSignatures));
        EXPECT_EQ(document.GetSignatures()->GetSignCount(), deleteSignatures ? 2 : 3);
        // Index 0 now means the former second page.
        EXPECT_EQ((document.GetPage(0)->StampsEnd() - document.GetPage(0)->StampsBegin()), 1);  // the cross-page seal's

        const std::string saved = test::SaveWhole(opened.parser.get());
        ASSERT_FALSE(saved.empty());
        // The files of a removed signature must leave the package too, not just its entry in the
        // list.
        EXPECT_EQ(test::HasEntry(saved, "Doc_0/Signs/Sign_0/Signature.xml"), !deleteSignatures);
        EXPECT_EQ(test::HasEntry(saved, "Doc_0/Signs/Sign_0/Seal.esl"), !deleteSignatures);
        // The remaining signature keeps its folder Sign_1; the folders are not numbered anew.
        EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Signs/Sign_1/Signature.xml"));
        // Opens the result again to check that the shortened list was really written and not only
        // changed in memory.
        test::SignOpened again = test::OpenSigned(saved);
        ASSERT_TRUE(again.document && again.document->GetSignatures());
        EXPECT_EQ(again.document->GetSignatures()->GetSignCount(), deleteSignatures ? 2 : 3);
    }
}

TEST(DocumentSigns, ImportedPageBringsItsSignatureWithTheStampRepointed) {
    // The first seal spans pages 1 and 2, the second lies on page 2 only. Importing page 1 alone
    // should therefore bring the first seal with one of its two stamps.
    test::SignOpened source =
        test::OpenSigned(PackageWithSigns(3, {{"Seal", {1, 2}, {"/Doc_0/Document.xml"}},
                                              {"Seal", {2}, {}}}));
    test::SignOpened target = test::OpenSigned(test::MakePackage(test::SignedDocumentParts(1, "")));
    ASSERT_TRUE(source.document && source.document->GetSignatures() && target.document);
    CDocument& document = *target.document;

    CSaveContext* context = document.BeginImportPages(source.document);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(document.ImportPage(context, source.document->GetPage(0), -1), 0);
    // The target had one page and the import appends, so the copy is at index 1. Its new ID is
    // what the stamp has to point to.
    const uint32_t newPage = document.GetPage(1)->GetID();
    ASSERT_EQ(document.EndImportPages(context), 0);

    CSigns* list = document.GetSignatures();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetSignCount(), 1);  // the page-2 seal did not come
    CSign* copy = list->GetSign(0);
    EXPECT_TRUE(copy->IsSigned());
    // The target had no signatures, so its counter starts at 1, and the signature takes its number
    // before the stamp does.
    EXPECT_EQ(copy->GetID(), 1u);
    ASSERT_EQ(copy->GetStampAnnotCount(), 1);  // the stamp on page 2 was dropped
    CStamp* stamp = copy->GetStampAnnot(0);
    EXPECT_EQ(stamp->GetPageRef(), newPage);
    EXPECT_EQ(stamp->GetID(), 2u);  // drawn from this document's counter
    EXPECT_EQ((document.GetPage(1)->StampsEnd() - document.GetPage(1)->StampsBegin()), 1);
    // The page refers to the very stamp object that the signature holds, not to a second copy of
    // it.
    EXPECT_EQ(document.GetPage(1)->StampsBegin()[0], stamp);
    EXPECT_EQ(copy->GetFileLoc(), L"/Doc_0/Signs/Sign_0/Signature.xml");
    // The source's single reference came along with the signature.
    ASSERT_EQ(copy->GetReferenceCount(), 1);

    const std::string saved = test::SaveWhole(target.parser.get());
    ASSERT_FALSE(saved.empty());
    // The seal and the signed value have to arrive unchanged; their text shows they come from the
    // source's first signature.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Signs/Sign_0/Seal.esl"), "seal 0");
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Signs/Sign_0/SignedValue.dat"), "value 0");
    test::SignOpened again = test::OpenSigned(saved);
    ASSERT_TRUE(again.document && again.document->GetSignatures());
    ASSERT_EQ(again.document->GetSignatures()->GetSignCount(), 1);
    const CSign* reread = again.document->GetSignatures()->GetSign(0);
    ASSERT_EQ(reread->GetStampAnnotCount(), 1);
    // The stamp's new page must also be in the stored XML, not only in the objects in memory.
    EXPECT_EQ(reread->GetStampAnnot(0)->GetPageRef(), newPage);
}

TEST(DocumentSigns, AFailedSignatureCopyLeavesNothing) {
    // The source's signature was never signed, so it cannot be copied.
    test::SignOpened source = test::OpenSigned(test::MakePackage(test::SignedDocumentParts(1, "")));
    test::SignOpened target = test::OpenSigned(test::MakePackage(test::SignedDocumentParts(1, "")));
    ASSERT_TRUE(source.document && target.document);
    // The seal has a stamp on page 1, so importing that page would bring it along if it could be
    // copied.
    CSign* unsigned_ = test::AddTestSign(*source.document, L"Seal", {1});
    ASSERT_NE(unsigned_, nullptr);
    CDocument& document = *target.document;

    // No import is open and the context is null, which gives -1. A null signature in an open
    // import gives the same answer below.
    EXPECT_EQ(document.ImportSignature(nullptr, unsigned_, -1), -1);
    CSaveContext* context = document.BeginImportPages(source.document);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(document.ImportSignature(context, nullptr, -1), -1);
    // A signature that was not signed has its own answer, -6.
    EXPECT_EQ(document.ImportSignature(context, unsigned_, -1), -6);
    // The failed copy must not leave an empty list behind.
    EXPECT_EQ(document.GetSignatures(), nullptr);
    // The page import still succeeds when the page's signature cannot be copied; the page just
    // arrives without a stamp.
    ASSERT_EQ(document.ImportPage(context, source.document->GetPage(0), -1), 0);
    EXPECT_EQ(document.GetSignatures(), nullptr);
    EXPECT_EQ((document.GetPage(1)->StampsEnd() - document.GetPage(1)->StampsBegin()), 0);

    // A signature of another document than the import's source.
    test::SignOpened third = test::OpenSigned(PackageWithSigns(1, {{"Seal", {1}, {}}}));
    ASSERT_TRUE(third.document && third.document->GetSignatures());
    // This one is signed and stored, so only its document is wrong. The answer is -2, as for a
    // page of a foreign document.
    EXPECT_EQ(document.ImportSignature(context, third.document->GetSignatures()->GetSign(0), -1),
              -2);
    ASSERT_EQ(document.EndImportPages(context), 0);
    // The same signature gave -6 while the import was open. Now the context is refused first, with
    // -1, because its import has ended.
    EXPECT_EQ(document.ImportSignature(context, unsigned_, -1), -1);
}

TEST(DocumentSigns, RemoveSignaturesDeletesTheStoredList) {
    test::SignOpened opened = test::OpenSigned(PackageWithSigns(1, {{"Seal", {1}, {}}}));
    ASSERT_TRUE(opened.document && opened.document->GetSignatures());
    CDocument& document = *opened.document;
    // A document has at most one list, so a second one is not created while the stored one exists.
    EXPECT_EQ(document.CreateSignatures(), nullptr);
    EXPECT_EQ((document.GetPage(0)->StampsEnd() - document.GetPage(0)->StampsBegin()), 1);
    // The first call removes the list; the second finds none and returns false.
    EXPECT_TRUE(document.RemoveSignatures());
    EXPECT_FALSE(document.RemoveSignatures());
    // The stamps leave the page at once, before anything is saved.
    EXPECT_EQ((document.GetPage(0)->StampsEnd() - document.GetPage(0)->StampsBegin()), 0);
    const std::string saved = test::SaveWhole(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    // The list, the signature, its seal and its signed value all have to go; one left over would
    // stay in the package with nothing referring to it.
    for (const char* part : {"Doc_0/Signs/Signatures.xml", "Doc_0/Signs/Sign_0/Signature.xml",
                             "Doc_0/Signs/Sign_0/Seal.esl", "Doc_0/Signs/Sign_0/SignedValue.dat"})
        EXPECT_FALSE(test::HasEntry(saved, part)) << part;
    // The main part must not name the list any more, or a reader would look for a part that is
    // gone.
    EXPECT_EQ(test::ReadEntry(saved, "OFD.xml").find("Signatures"), std::string::npos);
}

}  // namespace
}  // namespace XK
