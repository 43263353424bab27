// Signatures of real packages from the shared corpus: read with their
// stamps, and a new seal added to h.ofd next to the two it carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/SignTestFixture.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// Reads signed packages from the corpus directory and checks what the parsed objects report
// against known counts and IDs. CorpusFile loads the bytes, test::OpenSigned turns them into a
// document, and the tests walk from its signature list to the signatures, their references and
// stamps, and the pages that hold those stamps. The second test also writes: it adds a seal, runs
// the signing and opens the resulting bytes again. When a corpus file can't be loaded, the test is
// skipped, not failed.
const char kConverter[] = "ofd/ofdrw/ofdrw-converter/src/test/resources/";

// The file's bytes; empty when the corpus is absent.
std::string CorpusFile(const std::string& relative) {
    // The argument has to be relative: operator/ would drop KR_CORPUS_DIR in front of an absolute
    // path.
    const std::filesystem::path path = std::filesystem::path(KR_CORPUS_DIR) / relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(CSignCorpus, SignaturesReadWithTheirStamps) {
    struct Case {
        std::string file;
        int signs;
        // Summed over the file's signatures, not per signature: h.ofd has 6 stamps in its 2
        // signatures together.
        int stamps;
        // In list order and indexed by the signature's position, so it needs as many entries as
        // signs says.
        std::vector<std::wstring> ids;
    };
    const Case kCases[] = {
        {std::string(kConverter) + "h.ofd", 2, 6, {L"s001", L"s007"}},
        {std::string(kConverter) + "zsbk.ofd", 2, 2, {L"2", L"4"}},
        {std::string(kConverter) + "V4RideRight.ofd", 1, 5, {L"s001"}},
        {"ofd/ofdrw/ofdrw-reader/src/test/resources/keyword.ofd", 2, 1, {L"2", L"4"}},
        {std::string(kConverter) + "999.ofd", 1, 1, {L"1"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = CorpusFile(c.file);
        // GTEST_SKIP returns from the test body, so the first absent file also leaves out the
        // cases after it.
        if (bytes.empty()) GTEST_SKIP() << "corpus not present";
        test::SignOpened opened = test::OpenSigned(bytes);
        ASSERT_TRUE(opened.document);
        CSigns* list = opened.document->GetSignatures();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->IsStored());
        ASSERT_EQ(list->GetSignCount(), c.signs);
        int stamps = 0;
        int onPages = 0;
        for (int i = 0; i < list->GetSignCount(); ++i) {
            CSign* sign = list->GetSign(i);
            EXPECT_EQ(sign->GetIDText(), c.ids[static_cast<size_t>(i)]);
            EXPECT_TRUE(sign->IsLoaded() && sign->IsSigned());
            EXPECT_GT(sign->GetReferenceCount(), 0);
            EXPECT_FALSE(sign->PeekSignedValue().empty());
            for (int r = 0; r < sign->GetReferenceCount(); ++r) {
                SCOPED_TRACE(WideToUtf8(sign->GetReference(r)->GetFileRef()));
                EXPECT_TRUE(sign->GetReference(r)->OpenFile());
            }
            // A signature of type Sign, or one without a seal location, is not expected to open a
            // seal file.
            if (sign->GetType() != L"Sign" && !sign->GetSealLoc().empty()) {
                EXPECT_TRUE(sign->GetSealFile());
                EXPECT_EQ(sign->PeekSealFile(), sign->GetSealFile().Get()) << "the part cache's stream";
            }
            stamps += sign->GetStampAnnotCount();
            for (int s = 0; s < sign->GetStampAnnotCount(); ++s) {
                CStamp* stamp = sign->GetStampAnnot(s);
                EXPECT_GT(stamp->GetBoundary().width, 0);
                // A stamp whose PageRef names no page is passed over here but still counted in
                // stamps, so the onPages check below would fail for it.
                if (CPage* page = opened.document->GetPageByID(stamp->GetPageRef())) {
                    bool listed = false;
                    // Compares pointers: the page must list this very CStamp object, not an equal
                    // one.
                    for (int k = 0; k < (page->StampsEnd() - page->StampsBegin()); ++k)
                        listed |= page->StampsBegin()[k] == stamp;
                    EXPECT_TRUE(listed);
                    ++onPages;
                }
            }
        }
        EXPECT_EQ(stamps, c.stamps);
        EXPECT_EQ(onPages, c.stamps);
    }
}

TEST(CSignCorpus, ASealAddedToHKeepsTheTextIDs) {
    const std::string bytes = CorpusFile(std::string(kConverter) + "h.ofd");
    if (bytes.empty()) GTEST_SKIP() << "corpus not present";
    test::SignOpened opened = test::OpenSigned(bytes);
    ASSERT_TRUE(opened.document && opened.document->GetSignatures());
    CSign* sign = test::AddTestSign(*opened.document, L"Seal", {1});
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->GetID(), 9u);  // after s008, the highest ID read
    // The two signatures read use Sign_0 and Sign_1, so the new one gets folder 2 though its ID is
    // 9.
    EXPECT_EQ(sign->GetFileLoc(), L"/Doc_0/Signs/Sign_2/Signature.xml");
    test::FakeSignProxy proxy;
    const test::SignRun run = test::RunSigning(opened.parser.get(), sign, &proxy);
    ASSERT_EQ(run.close, 0);

    const std::string list = test::ReadEntry(run.output, "Doc_0/Signs/Signatures.xml");
    // Adding a signature rewrites the list; s001 must come out as text, not as its number 1.
    EXPECT_NE(list.find("ID=\"s001\""), std::string::npos) << list;
    EXPECT_NE(list.find("ID=\"s007\""), std::string::npos) << list;
    EXPECT_NE(list.find("ID=\"9\""), std::string::npos) << list;
    // The earlier signatures' files stay as they were and are covered.
    std::vector<std::wstring> refs;
    for (int i = 0; i < sign->GetReferenceCount(); ++i)
        refs.push_back(sign->GetReference(i)->GetFileRef());
    for (const char* part :
         {"Doc_0/Signs/Sign_0/Signature.xml", "Doc_0/Signs/Sign_0/Seal.esl",
          "Doc_0/Signs/Sign_0/SignedValue.dat", "Doc_0/Signs/Sign_1/Signature.xml"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(test::ReadEntry(run.output, part), test::ReadEntry(bytes, part));
        // FileRefs start with a slash and package entry names do not, so one is put in front for
        // the comparison.
        EXPECT_NE(std::find(refs.begin(), refs.end(), L"/" + Utf8ToWide(part)), refs.end());
    }

    test::SignOpened again = test::OpenSigned(run.output);
    ASSERT_TRUE(again.document && again.document->GetSignatures());
    CSigns* reread = again.document->GetSignatures();
    ASSERT_EQ(reread->GetSignCount(), 3);
    EXPECT_EQ(reread->GetSign(0)->GetIDText(), L"s001");
    EXPECT_EQ(reread->GetSign(2)->GetID(), 9u);
    EXPECT_EQ(reread->GetSign(2)->GetStampAnnotCount(), 1);
}

}  // namespace
}  // namespace XK
