// Signing packages through CReadSignMaker with a fake sign proxy whose check
// values are base64 SHA-256 digests.
#include "ofd/package/CReadSignMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/SignTestFixture.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// Signs small generated packages and compares three views of the result: the References held by
// the signature, the digests and file bytes the fake proxy recorded, and the entries of the output
// package. A signature is added to the open document, then the maker goes through Start, Continue
// and Close; test::RunSigning does the three in one go, and tests that need to look or act between
// the steps call them directly. Continue leaves Signature.xml built and handed to the proxy, and
// Close needs a signed value by then. Other tests cover wrong step order, bad arguments, failed
// signings and a plain save after signing.
std::vector<std::wstring> FileRefs(const CSign& sign) {
    std::vector<std::wstring> refs;
    for (int i = 0; i < sign.GetReferenceCount(); ++i)
        refs.push_back(sign.GetReference(i)->GetFileRef());
    return refs;
}

// An exact comparison, so the item needs the leading slash that FileRefs carry.
bool Has(const std::vector<std::wstring>& list, const std::wstring& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A signature added to this package is its first, so its files go to Doc_0/Signs/Sign_0.
test::SignOpened OpenPlain(int pages = 2) {
    return test::OpenSigned(test::MakePackage(test::SignedDocumentParts(pages, "")));
}

TEST(CReadSignMaker, ReferencesFollowTheWritesAndTheSealComesLast) {
    test::SignOpened opened = OpenPlain();
    ASSERT_TRUE(opened.document);
    CSign* sign = test::AddTestSign(*opened.document, L"Seal");
    ASSERT_NE(sign, nullptr);
    test::FakeSignProxy proxy;
    const test::SignRun run = test::RunSigning(opened.parser.get(), sign, &proxy);
    // The steps depend on one another, so a non-zero result ends the test before the output is
    // looked at.
    ASSERT_EQ(run.start, 0);
    ASSERT_EQ(run.proceed, 0);
    ASSERT_EQ(run.close, 0);
    EXPECT_TRUE(sign->IsSigned());

    const std::vector<std::wstring> refs = FileRefs(*sign);
    // A set drops repeats, so a FileRef listed twice makes it smaller than the vector.
    const std::set<std::wstring> unique(refs.begin(), refs.end());
    EXPECT_EQ(unique.size(), refs.size()) << "one Reference per FileRef";
    // Set equality ignores order, which is why the first and last Reference are checked on their
    // own. Signature.xml, SignedValue.dat and Signatures.xml are not among the wanted parts.
    const std::set<std::wstring> want = {
        L"/Doc_0/Document.xml",          L"/Doc_0/PublicRes.xml",
        L"/Doc_0/Annots/Annotations.xml", L"/Doc_0/Annots/Page_0/Annotation.xml",
        L"/Doc_0/Pages/Page_0/Content.xml", L"/Doc_0/Pages/Page_1/Content.xml",
        L"/OFD.xml",                     L"/Doc_0/Signs/Sign_0/Seal.esl"};
    EXPECT_EQ(unique, want);
    // Calling front() or back() on an empty vector is undefined behaviour, so this has to stop the
    // test.
    ASSERT_FALSE(refs.empty());
    EXPECT_EQ(refs.front(), L"/Doc_0/Document.xml");
    EXPECT_EQ(refs.back(), L"/Doc_0/Signs/Sign_0/Seal.esl");

    // Every check value is the digest of the bytes the package now holds,
    // and the References stand in the order the parts were digested.
    std::vector<std::wstring> digestsOfOutput;
    for (int i = 0; i < sign->GetReferenceCount(); ++i) {
        const CSignRef* ref = sign->GetReference(i);
        // substr(1) takes off the leading slash, since entry names have none; it would throw on an
        // empty FileRef.
        const std::string entry =
            test::ReadEntry(run.output, WideToUtf8(ref->GetFileRef().substr(1)));
        SCOPED_TRACE(WideToUtf8(ref->GetFileRef()));
        EXPECT_EQ(ref->GetCheckValue(), test::Sha256Base64(entry));
        digestsOfOutput.push_back(ref->GetCheckValue());
    }
    // Vector equality covers length and order, so a digest the proxy made without a matching
    // Reference fails here too.
    EXPECT_EQ(digestsOfOutput, proxy.digests);

    // The written Signature.xml lists them all, and nothing of its own.
    const std::string file = test::ReadEntry(run.output, "Doc_0/Signs/Sign_0/Signature.xml");
    // What the proxy was given to sign must be byte for byte what the package holds, or the signed
    // value would not belong to the stored file.
    EXPECT_EQ(proxy.signedFile, file);
    // The closing quote limits both searches to the ends of attribute values. The file does name
    // SignedValue.dat as element text, followed by a tag and not by a quote, so that place does
    // not match.
    EXPECT_EQ(file.find("Sign_0/Signature.xml\""), std::string::npos) << file;
    EXPECT_EQ(file.find("SignedValue.dat\""), std::string::npos) << file;
    size_t references = 0;
    // The space after the tag name keeps the enclosing ofd:References element out of the count.
    for (size_t at = file.find("<ofd:Reference "); at != std::string::npos;
         at = file.find("<ofd:Reference ", at + 1))
        ++references;
    EXPECT_EQ(references, refs.size());
    EXPECT_EQ(test::ReadEntry(run.output, "Doc_0/Signs/Sign_0/SignedValue.dat"),
              "SIGNED:" + WideToUtf8(test::Sha256Base64(file)));
    EXPECT_EQ(test::ReadEntry(run.output, "Doc_0/Signs/Sign_0/Seal.esl"), "seal file bytes");
    const std::string entryFile = test::ReadEntry(run.output, "OFD.xml");
    // OFD.xml is itself a referenced part whose digest matched above, so this pointer to the list
    // was already in it when it was digested.
    EXPECT_NE(entryFile.find("<ofd:Signatures>/Doc_0/Signs/Signatures.xml</ofd:Signatures>"),
              std::string::npos)
        << entryFile;
}

TEST(CReadSignMaker, TheListIsReferencedOnlyWhenIncluded) {
    for (bool include : {false, true}) {
        SCOPED_TRACE(include);
        test::SignOpened opened = OpenPlain(1);
        ASSERT_TRUE(opened.document);
        CSign* sign = test::AddTestSign(*opened.document, L"Seal");
        ASSERT_NE(sign, nullptr);
        // Has to be set before the signing runs, because the References are gathered while the
        // parts are written. The list is saved either way; the flag decides only whether it gets a
        // Reference.
        opened.document->GetSignatures()->SetIncludeListInReferences(include);
        test::FakeSignProxy proxy;
        const test::SignRun run = test::RunSigning(opened.parser.get(), sign, &proxy);
        ASSERT_EQ(run.close, 0);
        EXPECT_TRUE(test::HasEntry(run.output, "Doc_0/Signs/Signatures.xml"));
        EXPECT_EQ(Has(FileRefs(*sign), L"/Doc_0/Signs/Signatures.xml"), include);
    }
}

TEST(CReadSignMaker, OnlyProtectAnnotNoneLeavesTheAnnotationsOut) {
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        bool annotationsReferenced;
    };
    // Name and value must both match in exact case: Protect_Annot=None leaves the annotations out,
    // while "none" or "protect_annot" has no effect. The last row sets no parameter at all.
    const Case kCases[] = {
        {L"Protect_Annot", L"None", false},
        {L"Protect_Annot", L"none", true},
        {L"protect_annot", L"None", true},
        {L"Protect_Annot", L"All", true},
        {nullptr, nullptr, true},
    };
    for (const Case& c : kCases) {
        // The null check comes first because building a std::wstring from a null pointer is
        // undefined.
        SCOPED_TRACE(c.name ? WideToUtf8(std::wstring(c.name) + L"=" + c.value) : "(none)");
        test::SignOpened opened = OpenPlain(1);
        ASSERT_TRUE(opened.document);
        CSign* sign = test::AddTestSign(*opened.document, L"Seal");
        ASSERT_NE(sign, nullptr);
        if (c.name) {
            CParameters parameters;
            parameters.Insert(CParameter(c.name, c.value), -1);
            sign->SetParameters(parameters);
        }
        test::FakeSignProxy proxy;
        const test::SignRun run = test::RunSigning(opened.parser.get(), sign, &proxy);
        ASSERT_EQ(run.close, 0);
        const std::vector<std::wstring> refs = FileRefs(*sign);
        // The annotation list and the page's annotation file are left out together, while the page
        // content stays referenced.
        EXPECT_EQ(Has(refs, L"/Doc_0/Annots/Annotations.xml"), c.annotationsReferenced);
        EXPECT_EQ(Has(refs, L"/Doc_0/Annots/Page_0/Annotation.xml"), c.annotationsReferenced);
        EXPECT_TRUE(Has(refs, L"/Doc_0/Pages/Page_0/Content.xml"));
        const std::string file = test::ReadEntry(run.output, "Doc_0/Signs/Sign_0/Signature.xml");
        // A signature without parameters writes no empty Parameters element.
        EXPECT_EQ(file.find("<ofd:Parameters>") != std::string::npos, c.name != nullptr) << file;
    }
}

TEST(CReadSignMaker, ACertificateSignatureHasNoSealFile) {
    test::SignOpened opened = OpenPlain(1);
    ASSERT_TRUE(opened.document);
    CSign* sign = test::AddTestSign(*opened.document, L"Sign");
    ASSERT_NE(sign, nullptr);
    test::FakeSignProxy proxy;
    const test::SignRun run = test::RunSigning(opened.parser.get(), sign, &proxy);
    ASSERT_EQ(run.close, 0);
    EXPECT_FALSE(test::HasEntry(run.output, "Doc_0/Signs/Sign_0/Seal.esl"));
    // With no seal to follow it, OFD.xml ends the list; for a Seal signature Seal.esl comes after
    // it.
    EXPECT_EQ(FileRefs(*sign).back(), L"/OFD.xml");
    const std::string file = test::ReadEntry(run.output, "Doc_0/Signs/Sign_0/Signature.xml");
    EXPECT_EQ(file.find("<ofd:Seal>"), std::string::npos) << file;
    const std::string list = test::ReadEntry(run.output, "Doc_0/Signs/Signatures.xml");
    EXPECT_NE(list.find("Type=\"Sign\""), std::string::npos) << list;
}

TEST(CReadSignMaker, ReadSignatureFileGivesTheBytesWrittenAndALateValueIsWritten) {
    test::SignOpened opened = OpenPlain(1);
    ASSERT_TRUE(opened.document);
    CSign* sign = test::AddTestSign(*opened.document, L"Seal");
    ASSERT_NE(sign, nullptr);
    // This proxy supplies no signed value, so the signature is still waiting for one after
    // Continue.
    test::FakeSignProxy proxy(/*signValue=*/false);

    CStreamRef output = CreateNamedMemoryStreamShared(L"signed.ofd");
    std::unique_ptr<CReadSignMaker> maker(CreateReadSignMaker(opened.parser.get()));
    ASSERT_EQ(maker->Start(output.Get(), sign, &proxy), 0);
    ASSERT_EQ(maker->Continue(), 0);
    EXPECT_TRUE(sign->IsSignedValuePending());
    // The built file can be read before Close, which lets a caller compute a value over exactly
    // the bytes that will be stored.
    const std::string built = test::StreamBytes(sign->ReadSignatureFile().Get());
    ASSERT_NE(built.find("<ofd:Signature"), std::string::npos);
    EXPECT_EQ(built, proxy.signedFile);
    const std::string value = "value over the file";
    // Must happen between Continue and Close: a Close with no value returns -3, as the failed-save
    // cases below show.
    sign->SetSignedValue(reinterpret_cast<const uint8_t*>(value.data()), value.size());
    ASSERT_EQ(maker->Close(), 0);

    const std::string saved = test::StreamBytes(output.Get());
    // Close must write the file as it was handed out; rebuilding it with other bytes would make
    // the late value wrong.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Signs/Sign_0/Signature.xml"), built);
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Signs/Sign_0/SignedValue.dat"), value);
    // Finished: the same bytes, now as the package part's.
    EXPECT_EQ(test::StreamBytes(sign->ReadSignatureFile().Get()), built);
}

TEST(CReadSignMaker, StepsOutOfOrderAndBadArguments) {
    // The package already holds a finished signature, needed for the attempt to sign one a second
    // time.
    test::SignOpened opened = test::OpenSigned(test::MakePackage(test::SignedDocumentParts(
        1, "Doc_0/Signs/Signatures.xml",
        {{"Doc_0/Signs/Signatures.xml",
          test::SignaturesXml("<ofd:Signature ID=\"1\" BaseLoc=\"Sign_0/Signature.xml\"/>")},
         {"Doc_0/Signs/Sign_0/Signature.xml",
          test::SignatureXml("", "/Doc_0/Signs/Sign_0/SignedValue.dat")}})));
    ASSERT_TRUE(opened.document && opened.document->GetSignatures());
    CSign* stored = opened.document->GetSignatures()->GetSign(0);
    ASSERT_NE(stored, nullptr);
    test::FakeSignProxy proxy;
    CStreamRef output = CreateNamedMemoryStreamShared(L"signed.ofd");

    std::unique_ptr<CReadSignMaker> maker(CreateReadSignMaker(opened.parser.get()));
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(CreateReadSignMaker(nullptr), nullptr);
    // Before a successful Start, Continue reports -1, while Close has nothing to do and returns 0.
    EXPECT_EQ(maker->Continue(), -1);
    EXPECT_EQ(maker->Close(), 0);
    // A signature read from the package is refused with its own code, -2, apart from the -1 for
    // bad arguments.
    EXPECT_EQ(maker->Start(output.Get(), stored, &proxy), -2);
    // A fresh signature that could be signed, so the next three failures come from the one null
    // argument in each call.
    CSign* added = opened.document->GetSignatures()->AddSign(-1);
    EXPECT_EQ(maker->Start(nullptr, added, &proxy), -1);
    EXPECT_EQ(maker->Start(output.Get(), nullptr, &proxy), -1);
    EXPECT_EQ(maker->Start(output.Get(), added, nullptr), -1);
    // Belongs to no signature list, which Start refuses like a null signature.
    CSign unowned;
    EXPECT_EQ(maker->Start(output.Get(), &unowned, &proxy), -1);
    // The refused Starts must leave the maker unstarted and the output empty.
    EXPECT_EQ(maker->Continue(), -1);
    EXPECT_EQ(output->GetSize(), 0);
}

TEST(CReadSignMaker, AFailedSaveStepFailsTheSigning) {
    struct Case {
        const char* what;
        bool signValue;
        bool failDigests;
        bool outputIsPackage;
        int start;
        int proceed;
        int close;
    };
    // The three numbers are the results of Start, Continue and Close. Without a signed value the
    // first failure is at Close (0, 0, -3). A failed digest shows in Continue and again in Close
    // (0, -3, -3). Writing onto the package's own stream fails in Start, so the maker counts as
    // not started: Continue gives -1 and Close 0.
    const Case kCases[] = {
        {"no signed value ever came", false, false, false, 0, 0, -3},
        {"a part got no check value", true, true, false, 0, -3, -3},
        {"the output is the package", true, false, true, -3, -1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        test::SignOpened opened = OpenPlain(1);
        ASSERT_TRUE(opened.document);
        CSign* sign = test::AddTestSign(*opened.document, L"Seal");
        ASSERT_NE(sign, nullptr);
        test::FakeSignProxy proxy(c.signValue, c.failDigests);
        CStreamRef output = c.outputIsPackage
                                ? CStreamRef::Share(opened.parser->GetArchive()->GetSourceStream())
                                : CreateNamedMemoryStreamShared(L"signed.ofd");
        // Taken before signing, because in the third case the output already holds the package and
        // its size is not zero.
        const FileSize before = output->GetSize();
        std::unique_ptr<CReadSignMaker> maker(CreateReadSignMaker(opened.parser.get()));
        EXPECT_EQ(maker->Start(output.Get(), sign, &proxy), c.start);
        EXPECT_EQ(maker->Continue(), c.proceed);
        EXPECT_EQ(maker->Close(), c.close);
        EXPECT_FALSE(sign->IsSigned());
        // The proxy is a local that is destroyed before the opened document, so the signature must
        // not keep a pointer to it after a failure.
        EXPECT_EQ(sign->GetSignProxy(), nullptr);
        EXPECT_EQ(output->GetSize(), before) << "nothing was committed";
    }
}

TEST(CReadSignMaker, SignedInMemoryThenReopenedTheSignatureFileStaysAsSigned) {
    test::SignOpened opened = OpenPlain(2);
    ASSERT_TRUE(opened.document);
    CSign* sign = test::AddTestSign(*opened.document, L"Seal", {1, 2});
    ASSERT_NE(sign, nullptr);
    test::FakeSignProxy proxy;
    const test::SignRun run = test::RunSigning(opened.parser.get(), sign, &proxy);
    ASSERT_EQ(run.close, 0);
    // Moves the open document onto the signed bytes; sign is used on afterwards, so the signature
    // object must survive this.
    opened.parser->Reopen(run.stream.Get());
    EXPECT_TRUE(sign->IsLoaded());
    // Loaded and not dirty is the state in which a later save has no reason to rebuild
    // Signature.xml.
    EXPECT_FALSE(sign->IsDirty());
    EXPECT_TRUE(opened.document->GetSignatures()->IsStored());
    // Kept for comparison: a save without signing must not add or drop References.
    const int referenceCount = sign->GetReferenceCount();

    // An annotation added after signing, then a plain save.
    CAnnots* list = opened.document->GetAnnotations()->GetPageAnnots(0);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->InsertAnnot(kAnnotHighlight, -1), nullptr);
    const std::string saved = test::SaveWhole(opened.parser.get());
    ASSERT_FALSE(saved.empty());

    // The three files must be copied byte for byte, because the signed value was made over the
    // exact bytes of Signature.xml.
    for (const char* part : {"Doc_0/Signs/Sign_0/Signature.xml", "Doc_0/Signs/Sign_0/Seal.esl",
                             "Doc_0/Signs/Sign_0/SignedValue.dat"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(test::ReadEntry(saved, part), test::ReadEntry(run.output, part));
    }
    EXPECT_EQ(sign->GetReferenceCount(), referenceCount);
    for (int i = 0; i < sign->GetReferenceCount(); ++i) {
        const std::wstring& fileRef = sign->GetReference(i)->GetFileRef();
        EXPECT_NE(fileRef, L"/Doc_0/Signs/Sign_0/Signature.xml");
        EXPECT_NE(fileRef, L"/Doc_0/Signs/Sign_0/SignedValue.dat");
    }
    // Shows that the new annotation did reach the package, so the signature files stayed the same
    // although a part they reference changed.
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/Annots/Page_0/Annotation.xml"),
              test::ReadEntry(run.output, "Doc_0/Annots/Page_0/Annotation.xml"));

    // Read back: one finished signature with its two stamps.
    test::SignOpened again = test::OpenSigned(saved);
    ASSERT_TRUE(again.document && again.document->GetSignatures());
    ASSERT_EQ(again.document->GetSignatures()->GetSignCount(), 1);
    const CSign* reread = again.document->GetSignatures()->GetSign(0);
    EXPECT_EQ(reread->GetStampAnnotCount(), 2);
    EXPECT_EQ(reread->GetReferenceCount(), referenceCount);
    EXPECT_EQ(reread->GetProviderName(), L"Test Provider");
}

}  // namespace
}  // namespace XK
