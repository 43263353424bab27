// Protected packages: "Encryptions.xml", the entries map, the compression
// around the part cipher and the cipher provider, with the identity
// provider built from tests/support/EncryptTestProvider.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CEncrypter.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/CipherProvider.h"
#include "ofd/package/DateText.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/package/EntryDeflate.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPage.h"
#include "support/EncryptProviderFixture.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// Spliced into the root tags that the tests write by hand, so that the ofd: prefix on their
// elements is bound to a namespace.
const std::string kOfdNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Empty text gets a named memory stream, so CreateMemoryStreamCopy is not called with zero bytes.
// The result is adopted, so the CStreamRef releases it, and a null result becomes the text
// "<failed>", which lets a comparison fail with a readable message instead of a crash.
std::string Deflated(const std::string& text) {
    CStreamRef source = text.empty() ? CreateNamedMemoryStreamShared(L"")
                                     : CreateMemoryStreamCopy(text.data(), text.size());
    CStreamRef out = CStreamRef::Adopt(DeflateStream(source.Get()));
    return out ? test::StreamBytes(out.Get()) : "<failed>";
}

// Inflates the bytes; "<null>" when InflateStream refuses.
std::string Inflated(const std::string& bytes, const InflateLimits& limits = InflateLimits()) {
    CStreamRef source = bytes.empty() ? CreateNamedMemoryStreamShared(L"")
                                      : CreateMemoryStreamCopy(bytes.data(), bytes.size());
    // The source is only lent here, while the returned stream is adopted. A stream that inflates
    // to nothing gives an empty string, so a refusal and an empty part stay apart in the
    // comparisons.
    CStreamRef out = CStreamRef::Adopt(InflateStream(source.Get(), limits));
    return out ? test::StreamBytes(out.Get()) : "<null>";
}

// Binary mode keeps the bytes free of any newline translation, which the byte-for-byte comparisons
// need. A file that cannot be opened gives an empty string, not an error.
std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The highest unit ID is fixed at 5, and several tests count on it: after one NewUnitID the
// document must report 6, which tells a saved change from the original text.
std::string Document(const std::string& pages) {
    return test::DocumentXml(
        "<ofd:MaxUnitID>5</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 "
        "210 297</ofd:PhysicalBox></ofd:PageArea>",
        pages);
}

// A plain package of one document with one page and two files that no part
// writer knows: one of exactly two read blocks, and an empty one.
const std::string kBlob = test::Pattern(8192, 7);
// A size that is a whole number of read blocks leaves no short last block to mark the end, and the
// empty part has no block at all, so the two files cover both edges of a copying loop. Tests
// compare them byte for byte because no writer regenerates them.
std::string PlainPackage() {
    return test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          Document("<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
         {"Doc_0/Pages/Page_0/Content.xml", test::PageXml()},
         {"Doc_0/Res/blob.bin", kBlob},
         {"Doc_0/Res/empty.bin", ""}});
}

// Saves the parser's package into memory through a read creator.
std::string SaveToMemory(CParser* parser, const SaveOptions& options,
                         int* continueResult = nullptr) {
    // Declared before the creator, so it is destroyed after it, and the stream outlives the object
    // that writes to it.
    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser));
    EXPECT_EQ(creator->Start(output.Get(), options), kCreatorStarted);
    const int result = creator->Continue();
    // Close runs whatever Continue returned, so a failed save is also ended before the output is
    // read.
    const int closed = creator->Close();
    // A caller that passes continueResult expects to judge the outcome itself, so the two success
    // checks are left out for it. That is how a failing save can be tested; Start must succeed in
    // either case.
    if (continueResult) {
        *continueResult = result;
    } else {
        EXPECT_EQ(result, kCreatorDone);
        EXPECT_EQ(closed, kCreatorDone);
    }
    return test::StreamBytes(output.Get());
}

// The XML text as this library writes it (regenerated parts are indented).
std::string Canonical(const std::string& xml) {
    // Running the expected and the actual text through the same parse and write removes
    // differences of layout, so a hand-written page can be compared with a regenerated one.
    XmlDocumentPtr document(XmlParseMemory(xml.data(), xml.size()));
    std::string text;
    if (!document || !XmlSaveToString(document.get(), text)) return "<not XML>";
    return text;
}

// Protects a plain package with a new encrypter of the identity provider.
std::string ProtectWithProvider(const std::string& plain, const test::CProviderFolder& folder) {
    // Any step that fails gives an empty string, which the callers catch with an assertion on the
    // result or on what they read from it.
    std::unique_ptr<CParser> parser = test::OpenPackage(plain);
    if (!parser) return {};
    CEncrypter* encrypter = parser->GetEncrypterMgr()->NewDefaultEncrypter();
    if (!encrypter || !encrypter->LoadProviderFromFolder(folder.Root())) return {};
    // Naming the encrypter in the options is what turns the save of a plain package into a
    // protecting one. No seed was set and InitProvider was not called, so the descriptor gets the
    // provider's own parameter text, "identity".
    SaveOptions options;
    options.encrypter = encrypter;
    return SaveToMemory(parser.get(), options);
}

// Opens a protected package and makes it readable: provider, InitProvider,
// the decrypted entry file.
std::unique_ptr<CParser> OpenProtected(const std::string& bytes,
                                       const test::CProviderFolder& folder) {
    std::unique_ptr<CParser> parser = test::OpenPackage(bytes);
    // A protected package must show no documents before it is deciphered. One that already lists
    // some is rejected here, so each test that uses this helper also checks that the package
    // really was closed.
    if (!parser || parser->GetDocumentCount() != 0) return nullptr;
    // This encrypter was made while the package was opened, from its "Encryptions.xml", and
    // already carries the stored seed. NewDefaultEncrypter would refuse, because a manager accepts
    // one default only.
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    if (!encrypter || !encrypter->LoadProviderFromFolder(folder.Root())) return nullptr;
    // The order matters: the provider must have taken the seed before the entry file can be
    // deciphered, and the short circuit skips the second call when the first is not ready. A seed
    // that asks for a password or certificate therefore ends in null.
    if (encrypter->InitProvider() != kInitReady || !parser->LoadEntryFileDecrypted())
        return nullptr;
    return parser;
}

// A part of a protected package, deciphered; "<unlisted>" or "<unreadable>".
std::string ReadProtectedPart(CParser* parser, const std::wstring& path) {
    // The path is first translated through the entries map, because the archive knows the part
    // only by its stored name, such as "Doc_0/Res/blob.bin.dat" for "Doc_0/Res/blob.bin". The
    // archive's filter then deciphers what OpenEntry delivers. An empty part gives an empty
    // string, which differs from both marker texts.
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    const std::wstring stored = encrypter ? encrypter->FindEntry(path) : std::wstring();
    if (stored.empty()) return "<unlisted>";
    CStreamRef stream = CStreamRef::Adopt(parser->GetArchive()->OpenEntry(stored));
    return stream ? test::StreamBytes(stream.Get()) : "<unreadable>";
}

// The EncryptInfo texts of a written "Encryptions.xml", by element path.
std::map<std::string, std::wstring> EncryptInfoTexts(const std::string& xml, int* infoCount) {
    // Only the first EncryptInfo is read into the map, while infoCount counts them all, so a test
    // can see that a second one was dropped. Each key is assigned whatever the XML holds, so at()
    // finds it in the tests even for a missing element.
    std::map<std::string, std::wstring> texts;
    XmlDocumentPtr document(XmlParseMemory(xml.data(), xml.size()));
    XmlNodePtr root = XmlGetRootElement(document.get());
    *infoCount = XmlCountChildrenNamed(root, "EncryptInfo");
    XmlNodePtr info = XmlFindFirstChild(root, "EncryptInfo");
    for (const char* name : {"ID", "EncryptScope", "EncryptDate", "DecryptSeed", "EntriesMapLoc"})
        texts[name] = XmlGetText(XmlFindFirstChild(info, name));
    // The "Provider/" prefix keeps these keys apart from those of the EncryptInfo itself.
    XmlNodePtr provider = XmlFindFirstChild(info, "Provider");
    for (const char* name : {"Name", "Company", "Version", "ProtocolVer", "ExtendData"})
        texts[std::string("Provider/") + name] = XmlGetText(XmlFindFirstChild(provider, name));
    texts["root"] = Utf8ToWide(XmlGetNodeName(root));
    return texts;
}

// "YYYY-MM-DD hh:mm:ss".
bool LooksLikeLocalDate(const std::wstring& text) {
    // A '0' in the pattern stands for any digit, and every other character stands for itself. Only
    // the shape is checked, not the ranges: "2023-99-99 99:99:99" would pass.
    const std::wstring pattern = L"0000-00-00 00:00:00";
    // With equal lengths established, one index is valid for both strings in the loop below.
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool ok =
            pattern[i] == L'0' ? (text[i] >= L'0' && text[i] <= L'9') : text[i] == pattern[i];
        if (!ok) return false;
    }
    return true;
}

// ---- compression ------------------------------------------------------------

TEST(EncryptDeflate, RoundTrips) {
    // The sizes sit on the edges of the block loop: nothing, one byte, one and two whole blocks,
    // and 4096 * 5 + 17 = 20497 bytes, which leave a tail of 17. The run of 300000 equal letters
    // packs so tightly that a little input must yield a lot of output.
    const std::string kCases[] = {"",
                                  "x",
                                  test::Pattern(4096, 1),
                                  test::Pattern(8192, 2),
                                  test::Pattern(4096 * 5 + 17, 3),
                                  std::string(300000, 'a')};
    for (const std::string& text : kCases) {
        SCOPED_TRACE(text.size());
        // A deflate stream of no data normally still holds an end marker of a few bits, so empty
        // text is a case of its own. The next check also catches "<failed>" for the empty case,
        // since that text is not empty.
        const std::string deflated = Deflated(text);
        EXPECT_EQ(deflated.empty(), text.empty());  // an empty part stays empty
        EXPECT_EQ(Inflated(deflated), text);
    }
}

TEST(EncryptDeflate, RefusesTruncatedDamagedAndOversizedStreams) {
    const std::string text = test::Pattern(50000, 4);
    const std::string deflated = Deflated(text);
    // A stream cut short inflates without error up to where it stops, so
    // only its end marks it complete.
    EXPECT_EQ(Inflated(deflated.substr(0, deflated.size() - 1)), "<null>");
    // Cutting at half loses data as well as the end mark, while the cut above loses a single byte;
    // both must be refused as a whole, with no partial text returned.
    EXPECT_EQ(Inflated(deflated.substr(0, deflated.size() / 2)), "<null>");
    // These bytes are invalid from the start, unlike the two cuts, which are valid as far as they
    // go.
    EXPECT_EQ(Inflated("\xff\xff\xff\xff not deflate"), "<null>");

    // One megabyte of zeros, 1048576 bytes, packs close to the best ratio that deflate can reach,
    // so it can be set against the total limit and the ratio limit in turn.
    const std::string zeros(1 << 20, '\0');
    const std::string packed = Deflated(zeros);  // about a thousand to one
    struct Case {
        const char* name;
        InflateLimits limits;
        bool inflates;
    };
    // Each row with limits of its own keeps one of them far out of reach, so the other alone
    // decides. A total of 1048575 refuses and 1048576 accepts, so the total is inclusive. With a
    // total of 2^30, a ratio limit of 1000 is enough to refuse.
    const Case kCases[] = {
        {"defaults", InflateLimits(), true},
        {"total below the part", InflateLimits{(1 << 20) - 1, 1000000}, false},
        {"ratio below the part's", InflateLimits{uint64_t{1} << 30, 1000}, false},
        {"total exactly the part", InflateLimits{1 << 20, 1000000}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The whole text is compared, so output cut off at the limit would count as not inflated.
        EXPECT_EQ(Inflated(packed, c.limits) == zeros, c.inflates);
    }
}

// ---- Encryptions.xml --------------------------------------------------------

TEST(EncryptionsXml, ReadMakesTheDefaultEncrypterFromTheFirstInfo) {
    // The last three fields are checked only when hasDefault is true; the rows without an
    // encrypter fill them with empty values.
    struct Case {
        const char* name;
        std::string xml;
        bool reads;
        bool hasDefault;
        std::wstring providerName;
        int32_t id;
        std::wstring seed;
    };
    // The ID "12.7.1" must be read as 12, the number before the first dot. Of the two seeds the
    // later one stands, "s1b", and the unknown element does not disturb the reading.
    const std::string info1 =
        "<ofd:EncryptInfo><ofd:ID>12.7.1</ofd:ID><ofd:Provider><ofd:Name>first</ofd:Name>"
        "<ofd:Company>c</ofd:Company></ofd:Provider><ofd:DecryptSeed>s1</ofd:DecryptSeed>"
        "<ofd:DecryptSeed>s1b</ofd:DecryptSeed><ofd:Unknown/></ofd:EncryptInfo>";
    // Without an ID element the encrypter reports 0. In the first row this info comes second and
    // must leave no trace in the name, the ID or the seed.
    const std::string info2 =
        "<ofd:EncryptInfo><ofd:Provider><ofd:Name>second</ofd:Name></ofd:Provider>"
        "<ofd:DecryptSeed>s2</ofd:DecryptSeed></ofd:EncryptInfo>";
    // Read fails only for the row that is not well-formed XML. A well-formed file without a
    // matching EncryptInfo is read successfully and simply leaves no default encrypter, so the two
    // results are checked separately.
    const Case kCases[] = {
        {"two infos", "<ofd:EncryptList " + kOfdNs + ">" + info1 + info2 + "</ofd:EncryptList>",
         true, true, L"first", 12, L"s1b"},
        {"any root name", "<ofd:Other " + kOfdNs + ">" + info2 + "</ofd:Other>", true, true,
         L"second", 0, L"s2"},
        // Names are matched exactly: "encryptinfo" is another element.
        {"case differs", "<ofd:EncryptList " + kOfdNs + "><ofd:encryptinfo/></ofd:EncryptList>",
         true, false, L"", 0, L""},
        {"no info", "<Encryptions><Encryption ID=\"1\"/></Encryptions>", true, false, L"", 0, L""},
        {"not XML", "<ofd:EncryptList><ofd:EncryptInfo>", false, false, L"", 0, L""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new manager for each row, because a default encrypter left from the row before would
        // hide a missing one.
        CEncrypterMgr manager;
        CStreamRef stream = CreateMemoryStreamCopy(c.xml.data(), c.xml.size());
        EXPECT_EQ(manager.Read(stream.Get()), c.reads);
        CEncrypter* encrypter = manager.GetDefaultEncrypter();
        ASSERT_EQ(encrypter != nullptr, c.hasDefault);
        if (!encrypter) continue;
        EXPECT_EQ(encrypter->GetOwner(), &manager);
        EXPECT_EQ(encrypter->GetName(), c.providerName);
        EXPECT_EQ(encrypter->GetID(), c.id);
        EXPECT_EQ(encrypter->GetDecryptSeed(), c.seed);
        // Neither info has a Version element, so a missing provider text must read as empty.
        EXPECT_EQ(encrypter->GetVersion(), L"");
    }
}

// A package another save protected with the identity provider: its
// "Encryptions.xml" lists two infos and puts the map at "/entriesmap.dat",
// and the map names "OFD.xml" twice.
std::string HandMadeProtectedPackage() {
    // The second info carries the seed "password", for which the test provider demands a password.
    // OpenProtected accepts only a ready provider, so opening this package shows that the first
    // info was used.
    const std::string encryptions =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:EncryptList " + kOfdNs +
        "><ofd:EncryptInfo><ofd:ID>7.5</ofd:ID><ofd:Provider><ofd:Name>Hand</ofd:Name>"
        "<ofd:Company>Made</ofd:Company><ofd:Version>0.9</ofd:Version>"
        "<ofd:ProtocolVer>3</ofd:ProtocolVer><ofd:ExtendData>x</ofd:ExtendData></ofd:Provider>"
        "<ofd:EncryptScope>All</ofd:EncryptScope><ofd:EncryptDate>2001-01-01 00:00:00"
        "</ofd:EncryptDate><ofd:DecryptSeed>identity</ofd:DecryptSeed>"
        "<ofd:EntriesMapLoc>/entriesmap.dat</ofd:EntriesMapLoc></ofd:EncryptInfo>"
        "<ofd:EncryptInfo><ofd:Provider><ofd:Name>Second</ofd:Name></ofd:Provider>"
        "<ofd:DecryptSeed>password</ofd:DecryptSeed></ofd:EncryptInfo></ofd:EncryptList>";
    // Path is the name of the part as the document uses it, and EPath is the name under which the
    // archive stores it.
    auto entry = [](const std::string& path, const std::string& stored) {
        return "<ofd:EncryptEntry><ofd:Path>" + path + "</ofd:Path><ofd:EPath>" + stored +
               "</ofd:EPath></ofd:EncryptEntry>";
    };
    // The map has an ID of its own, 3, which must replace the 7 read from "7.5". The second record
    // of "OFD.xml" points to a part that is not a deflate stream, so following it would break the
    // opening, and the last record has no path at all.
    const std::string map =
        "<ofd:EncryptedEntries " + kOfdNs + "><ofd:ID>3</ofd:ID>" + entry("OFD.xml", "ofd.dat") +
        entry("OFD.xml", "other.dat") + entry("Doc_0/Document.xml", "doc_0/document.dat") +
        entry("Doc_0/Pages/Page_0/Content.xml", "doc_0/pages/page_0/content.dat") +
        "<ofd:EncryptEntry><ofd:EPath>pathless.dat</ofd:EPath></ofd:EncryptEntry>"
        "</ofd:EncryptedEntries>";
    // With the identity provider an enciphered part is just its deflated bytes, so Deflated can
    // build the parts without the library. A readable "OFD.xml" lies beside "ofd.dat", and the
    // package must still show no documents until the enciphered one is loaded.
    return test::MakePackage(
        {{"Encryptions.xml", encryptions},
         {"entriesmap.dat", Deflated(map)},
         {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
         {"ofd.dat", Deflated(test::OfdXml({"Doc_0/Document.xml"}))},
         {"other.dat", "not the entry file"},
         {"doc_0/document.dat",
          Deflated(Document("<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"))},
         {"doc_0/pages/page_0/content.dat", Deflated(test::PageXml())}});
}

std::time_t FixedClock() { return 1700000000; }  // 2023-11-14 22:13:20 UTC

// Under a fixed clock two saves write the same descriptor, dated by that
// clock.
TEST(EncryptionsXml, SavesUnderAFixedClockAreByteIdentical) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::unique_ptr<CParser> parser = OpenProtected(HandMadeProtectedPackage(), folder);
    ASSERT_TRUE(parser);
    // The clock is set through a free function, so it outlasts this test unless reset. No
    // assertion that could leave the test stands between here and the reset; one placed there
    // could let later tests run under the fixed time.
    SetClock(FixedClock);
    const std::string first = test::ReadEntry(SaveToMemory(parser.get(), {}), "Encryptions.xml");
    const std::string second = test::ReadEntry(SaveToMemory(parser.get(), {}), "Encryptions.xml");
    SetClock(nullptr);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    const std::time_t fixed = FixedClock();
    // The expected date is formatted from local time, as the descriptor's is, so the test holds in
    // any time zone.
    std::tm local{};
    ASSERT_TRUE(localtime_r(&fixed, &local));
    char want[32];
    std::strftime(want, sizeof want, "%Y-%m-%d %H:%M:%S", &local);
    int infos = 0;
    const auto texts = EncryptInfoTexts(first, &infos);
    EXPECT_EQ(WideToUtf8(texts.at("EncryptDate")), want);
}

TEST(EncryptionsXml, EntriesMapAndRewrite) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::unique_ptr<CParser> parser = OpenProtected(HandMadeProtectedPackage(), folder);
    ASSERT_TRUE(parser);
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    // "/entriesmap.dat" was found; the first record of a path stands, and
    // one without a path is skipped.
    EXPECT_EQ(encrypter->FindEntry(L"OFD.xml"), L"ofd.dat");
    // The map has five records: the repeated "OFD.xml" and the one without a path drop out, which
    // leaves the entry file, the document and the page.
    EXPECT_EQ(encrypter->GetEntries().size(), 3u);
    EXPECT_EQ(encrypter->GetID(), 3);  // the map's own ID
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    // Raises the highest ID from 5 to 6, which the reopened package must report below. This shows
    // that the changed document itself was enciphered, not a copy of the old bytes.
    ASSERT_GT(document->NewUnitID(), 0);  // changes Document.xml

    // The options name no encrypter, yet the save must stay protected, because the package already
    // was.
    const std::string saved = SaveToMemory(parser.get(), {});
    int infos = 0;
    const auto texts = EncryptInfoTexts(test::ReadEntry(saved, "Encryptions.xml"), &infos);
    // The descriptor is written anew, not copied: two infos become one, the ID "7.5" becomes
    // "1.1.1", the scope "All" becomes "Password" and the map's location loses its leading slash.
    // The seed and the provider's texts are carried over.
    EXPECT_EQ(infos, 1);
    EXPECT_EQ(texts.at("root"), L"EncryptList");
    EXPECT_EQ(texts.at("ID"), L"1.1.1");
    EXPECT_EQ(texts.at("EncryptScope"), L"Password");
    EXPECT_TRUE(LooksLikeLocalDate(texts.at("EncryptDate"))) << WideToUtf8(texts.at("EncryptDate"));
    // The old date has the right shape too, so the check above alone would not notice that it was
    // kept.
    EXPECT_NE(texts.at("EncryptDate"), L"2001-01-01 00:00:00");
    EXPECT_EQ(texts.at("DecryptSeed"), L"identity");
    EXPECT_EQ(texts.at("EntriesMapLoc"), L"entriesmap.dat");
    // A stored provider name keeps the five texts as read.
    EXPECT_EQ(texts.at("Provider/Name"), L"Hand");
    EXPECT_EQ(texts.at("Provider/Company"), L"Made");
    EXPECT_EQ(texts.at("Provider/Version"), L"0.9");
    EXPECT_EQ(texts.at("Provider/ProtocolVer"), L"3");
    EXPECT_EQ(texts.at("Provider/ExtendData"), L"x");

    // Opening the result with the same provider proves that the new descriptor, the new map and
    // the stored parts fit together.
    std::unique_ptr<CParser> reopened = OpenProtected(saved, folder);
    ASSERT_TRUE(reopened);
    CDocument* read = reopened->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetMaxUnitID(), 6u);
    // The written map does not list itself.
    EXPECT_EQ(reopened->GetEncrypterMgr()->GetDefaultEncrypter()->FindEntry(L"entriesmap.dat"),
              L"");
}

TEST(EncryptionsXml, EmptyProviderNameTakesTheProviderInfo) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The encrypter made here has no provider name, unlike one read from a stored descriptor, so
    // the save asks the library for its texts. The Chinese ones show that they were converted from
    // the provider's encoding; "2.0" and "1.1" are plain ASCII and would look right even without
    // that.
    const std::string saved = ProtectWithProvider(PlainPackage(), folder);
    int infos = 0;
    const auto texts = EncryptInfoTexts(test::ReadEntry(saved, "Encryptions.xml"), &infos);
    ASSERT_EQ(infos, 1);
    // The provider's five GB2312 texts.
    EXPECT_EQ(texts.at("Provider/Name"), L"测试密码模块");
    EXPECT_EQ(texts.at("Provider/Company"), L"凯文科技");
    EXPECT_EQ(texts.at("Provider/Version"), L"2.0");
    EXPECT_EQ(texts.at("Provider/ProtocolVer"), L"1.1");
    EXPECT_EQ(texts.at("Provider/ExtendData"), L"扩展");
    // A new protection has no stored parameter text: the provider's is
    // written.
    EXPECT_EQ(texts.at("DecryptSeed"), L"identity");
}

TEST(EncryptionsXml, InitProviderAndCredentials) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    struct Case {
        std::wstring seed;
        bool loadProvider;
        int init;
    };
    // InitProvider passes the provider's answer on unchanged, which the code 7 shows. Without a
    // seed or without a library there is nobody to ask, and both cases give kInitUnavailable.
    const Case kCases[] = {
        {L"", true, kInitUnavailable},           // the provider is not asked
        {L"identity", false, kInitUnavailable},  // no provider
        {L"identity", true, kProviderReady},
        {L"password", true, kProviderNeedsPassword},
        {L"certificate", true, kProviderNeedsCertificate},
        {L"broken", true, 7},  // the provider's own failure code
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(WideToUtf8(c.seed) + (c.loadProvider ? " with provider" : ""));
        CEncrypterMgr manager;
        CEncrypter* encrypter = manager.NewDefaultEncrypter();
        ASSERT_TRUE(encrypter);
        EXPECT_FALSE(manager.NewDefaultEncrypter());  // one default only
        // The seed has to be in place before InitProvider, which hands it to the provider; each
        // seed text makes the test provider answer in a different way.
        encrypter->SetDecryptSeed(c.seed);
        if (c.loadProvider) {
            ASSERT_TRUE(encrypter->LoadProviderFromFolder(folder.Root()));
        }
        EXPECT_EQ(encrypter->InitProvider(), c.init);
        // Without a library the calls must answer false or an empty text, not crash. The remaining
        // checks need a provider, so the row ends here.
        if (!c.loadProvider) {
            EXPECT_FALSE(encrypter->OpenWithPassword(L"secret"));
            EXPECT_FALSE(encrypter->Activate());
            EXPECT_EQ(encrypter->GetParameters(), L"");
            continue;
        }
        // The wrong password is tried first on the same encrypter, so the right one must still
        // work after a refusal.
        if (c.init == kProviderNeedsPassword) {
            EXPECT_FALSE(encrypter->OpenWithPassword(L"wrong"));
            EXPECT_TRUE(encrypter->OpenWithPassword(L"secret"));
        }
        // The certificate path is the same in both calls, so the password alone decides.
        if (c.init == kProviderNeedsCertificate) {
            EXPECT_FALSE(encrypter->OpenWithCertificate(L"/keys/user.pfx", L"wrong"));
            EXPECT_TRUE(encrypter->OpenWithCertificate(L"/keys/user.pfx", L"secret"));
        }
    }
}

// ---- the provider library ---------------------------------------------------

TEST(EncryptProvider, LoadsOnlyTrustedLibraries) {
    // One folder for each condition, since the mode changes below would otherwise spoil the
    // library that the other rows load.
    test::CProviderFolder good;
    test::CProviderFolder openToAll;
    test::CProviderFolder openFolder;
    test::CProviderFolder factoryless(KR_TEST_CIPHER_PROVIDER_NULL);
    // The next two lines give others write access to one library file, and the group write access
    // to the folder of another. The mode 0775 does not open that folder to everyone, so write
    // access for the group is already enough for a refusal.
    ASSERT_TRUE(good.Ok() && openToAll.Ok() && openFolder.Ok() && factoryless.Ok());
    ::chmod(openToAll.LibraryPath().c_str(), 0757);
    ::chmod(openFolder.LibraryPath().parent_path().c_str(), 0775);
    // On Linux a symbolic link itself shows the mode 0777, so the check must judge the file it
    // leads to; otherwise this row could not load.
    const fs::path link = good.RootPath() / "link.so";
    fs::create_symlink(good.LibraryPath(), link);

    struct Case {
        const char* name;
        std::wstring path;
        bool loads;
    };
    const Case kCases[] = {
        {"trusted", good.LibraryPath().wstring(), true},
        {"link to a trusted file", link.wstring(), true},
        // dlopen("") would hand back the program itself.
        {"empty", L"", false},
        {"relative", L"oec/x86_64/liboeclibrary.so", false},
        {"missing", (good.RootPath() / "none.so").wstring(), false},
        {"a folder", good.RootPath().wstring(), false},
        {"writable by others", openToAll.LibraryPath().wstring(), false},
        {"in a folder others can write", openFolder.LibraryPath().wstring(), false},
        {"factory answers null", factoryless.LibraryPath().wstring(), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new encrypter for each row, so that no provider from an earlier row can answer for a
        // load that failed.
        CEncrypter encrypter;
        // The four answers must agree in each row. The library whose factory answers null is the
        // telling one: the file can be opened, but no provider comes out of it, so the encrypter
        // must report none.
        EXPECT_EQ(encrypter.LoadProvider(c.path), c.loads);
        EXPECT_EQ(encrypter.HasProvider(), c.loads);
        char info[kProviderInfoSize];
        EXPECT_EQ(encrypter.GetProviderInfo(info), c.loads);
        EXPECT_EQ(encrypter.QueryProvider(), c.loads);
    }

    // The failed second load must also drop the provider that the first one had installed, so a
    // caller cannot go on with the old one unawares.
    CEncrypter fromFolder;
    EXPECT_TRUE(fromFolder.LoadProviderFromFolder(good.Root()));
    EXPECT_FALSE(fromFolder.LoadProviderFromFolder(L""));
    EXPECT_FALSE(fromFolder.HasProvider());  // a failed load keeps nothing
    EXPECT_EQ(ProviderLibraryPath(L"/opt/kelvane"), L"/opt/kelvane/oec/x86_64/liboeclibrary.so");
    // An empty folder gives an empty path and not "/oec/x86_64/liboeclibrary.so", which would
    // point to the root of the file system.
    EXPECT_EQ(ProviderLibraryPath(L""), L"");
    // On Linux "/proc/self/exe" links to the running program, which gives an independent answer to
    // compare with.
    EXPECT_EQ(fs::path(ProgramFolder()), fs::read_symlink("/proc/self/exe").parent_path());
}

TEST(EncryptProvider, WithoutProviderNothingIsCiphered) {
    CEncrypter encrypter;
    const std::string text = "part";
    CStreamRef part = CreateMemoryStreamCopy(text.data(), text.size());
    EXPECT_FALSE(encrypter.EncryptEntry(part.Get()));
    // DecryptEntry takes over the reference it is given even when it fails. Retain supplies one
    // for it, so that part keeps its own; passing part.Get() would have the same reference
    // released twice.
    EXPECT_FALSE(encrypter.DecryptEntry(part->Retain()));  // consumes the reference
    EXPECT_FALSE(encrypter.EncryptEntry(nullptr));
    EXPECT_FALSE(encrypter.DecryptEntry(nullptr));
    EXPECT_FALSE(encrypter.CanExport());
    EXPECT_EQ(encrypter.InitProvider(), kInitUnavailable);
}

TEST(EncryptProvider, ProtectedSaveReopensPartByPart) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    // Saved with the helper that sets no seed, so the result can be reopened below without a
    // password.
    const std::string plain = PlainPackage();
    const std::string saved = ProtectWithProvider(plain, folder);
    ASSERT_FALSE(saved.empty());

    // Plain: the descriptors and the cover document; the real parts are
    // stored under their enciphered names, the two unknown files included.
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/Pages/Page_0/Content.xml").find("这是一个加密文件"),
              std::string::npos);
    EXPECT_NE(test::ReadEntry(saved, "OFD.xml").find("Quenlark"), std::string::npos);
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/Document.xml").find("<ofd:MaxUnitID>5<"),
              std::string::npos);
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Res/blob.bin"));
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Res/empty.bin"));
    // The stored name is the path of the part with ".dat" added, and the plain name must be gone,
    // or the content could be read without the provider.
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Res/blob.bin.dat"));

    std::unique_ptr<CParser> reopened = OpenProtected(saved, folder);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetDocumentCount(), 1);
    ASSERT_TRUE(reopened->GetDocument(DocRef{0, -1}));
    // The blob and the empty file are compared exactly because they are carried over. The page
    // goes through Canonical, because a writer regenerates its XML.
    EXPECT_EQ(ReadProtectedPart(reopened.get(), L"Doc_0/Res/blob.bin"), kBlob);
    EXPECT_EQ(ReadProtectedPart(reopened.get(), L"Doc_0/Res/empty.bin"), "");
    EXPECT_EQ(Canonical(ReadProtectedPart(reopened.get(), L"Doc_0/Pages/Page_0/Content.xml")),
              Canonical(test::PageXml()));
    // The cover parts are no listed parts.
    EXPECT_EQ(ReadProtectedPart(reopened.get(), L"Doc_0/PublicRes.xml"), "<unlisted>");
}

// A page whose enciphered bytes are damaged reports its error as any
// unreadable page does, never as the cover page or a blank page.
TEST(EncryptProvider, ADamagedEncipheredPageReportsItsError) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string saved = ProtectWithProvider(PlainPackage(), folder);
    ASSERT_FALSE(saved.empty());
    std::wstring stored;
    {
        // This parser only serves to look up the stored name of the page, and the inner block
        // closes it before the damaged copies are opened.
        std::unique_ptr<CParser> parser = OpenProtected(saved, folder);
        ASSERT_TRUE(parser);
        stored = parser->GetEncrypterMgr()->GetDefaultEncrypter()->FindEntry(L"Doc_0/Pages/Page_0/Content.xml");
        ASSERT_FALSE(stored.empty());
    }
    const std::string entry = WideToUtf8(stored);
    // The damage function edits the stored bytes in place, so it works below the compression and
    // the cipher.
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // The XOR with a non-zero value is certain to change the byte. The empty case matters on its
    // own, because empty stored bytes are also how a really empty part looks, and a page must not
    // pass as that.
    const Case cases[] = {
        {"a byte of the middle changed", [](std::string& d) { d[d.size() / 2] ^= 0x5A; }},
        {"cut in half", [](std::string& d) { d.resize(d.size() / 2); }},
        {"cut to nothing", [](std::string& d) { d.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<test::PartText> parts;
        // The package is rebuilt entry by entry with one entry changed. The descriptor, the map
        // and "Document.xml" stay intact, so OpenProtected still succeeds and the failure has to
        // show up at the page itself.
        for (const std::string& name : test::EntryNames(saved)) {
            std::string text = test::ReadEntry(saved, name);
            if (name == entry) c.damage(text);
            parts.push_back({name, text});
        }
        std::unique_ptr<CParser> parser = OpenProtected(test::MakePackage(parts), folder);
        ASSERT_TRUE(parser);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document);
        // The page count comes from the document, so the page must still be listed although its
        // content cannot be read.
        ASSERT_EQ(document->GetPageCount(), 1);
        // The failure must be visible in three places: the return value, the problem text kept by
        // the page, and the parser's diagnostics.
        EXPECT_FALSE(document->GetPage(0)->LoadContent(false));
        EXPECT_FALSE(document->GetPage(0)->GetContentProblem().empty());
        // The diagnostics count pages from one, so the page with index 0 is looked for as "Page
        // 1".
        bool reported = false;
        for (const Diagnostic& e : parser->GetDiagnostics()->Entries())
            reported = reported || (e.severity == DiagnosticSeverity::kError && e.object == "Page 1");
        EXPECT_TRUE(reported);
    }
}

TEST(EncryptProvider, ActivatedSaveWritesThePackagePlain) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string plain = PlainPackage();
    std::unique_ptr<CParser> parser = OpenProtected(ProtectWithProvider(plain, folder), folder);
    ASSERT_TRUE(parser);
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    // Activating switches the encrypter from enciphering to writing plain, so it must come before
    // the save. The same encrypter still goes into the options, since the stored parts have to be
    // deciphered.
    ASSERT_TRUE(encrypter->Activate());
    EXPECT_TRUE(encrypter->IsActivated());
    SaveOptions options;
    options.encrypter = encrypter;
    const std::string saved = SaveToMemory(parser.get(), options);

    // Sorted because the order of entries in the archive is not part of what is tested.
    std::vector<std::string> names = test::EntryNames(saved);
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {
        "Doc_0/Document.xml", "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Res/blob.bin",
        "Doc_0/Res/empty.bin", "OFD.xml"};
    EXPECT_EQ(names, expected);  // no descriptors, no cover leftovers
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Res/blob.bin"), kBlob);
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Res/empty.bin"), "");
    EXPECT_EQ(Canonical(test::ReadEntry(saved, "Doc_0/Pages/Page_0/Content.xml")),
              Canonical(test::PageXml()));
    // Opened without any provider, unlike OpenProtected, so the result must be an ordinary
    // package.
    std::unique_ptr<CParser> reopened = test::OpenPackage(saved);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->GetDocument(DocRef{0, -1}));
}

// A plain copy of a protected package, with the unsaved changes, that
// leaves the package protected: the next save enciphers again, byte for
// byte the same kind of package as before the copy.
TEST(EncryptProvider, PlainCopyLeavesThePackageProtected) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::unique_ptr<CParser> parser = OpenProtected(ProtectWithProvider(PlainPackage(), folder), folder);
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    // An unsaved change, 5 + 1 = 6, which has to appear both in the plain copy and in the
    // protected file saved later.
    ASSERT_EQ(document->NewUnitID(), 6);
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    // Kept from before the copy, so the comparison further down shows whether making it altered
    // the provider's parameters.
    const std::wstring parameters = encrypter->GetParameters();

    const CStreamRef copy = SavePlainCopyToMemory(parser.get());
    ASSERT_TRUE(copy);
    const std::string plain = test::StreamBytes(copy.Get());
    std::vector<std::string> names = test::EntryNames(plain);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Doc_0/Document.xml", "Doc_0/Pages/Page_0/Content.xml",
                                               "Doc_0/Res/blob.bin", "Doc_0/Res/empty.bin", "OFD.xml"}));
    EXPECT_EQ(test::ReadEntry(plain, "Doc_0/Res/blob.bin"), kBlob);
    EXPECT_NE(test::ReadEntry(plain, "Doc_0/Document.xml").find("<ofd:MaxUnitID>6<"), std::string::npos);
    std::unique_ptr<CParser> fromCopy = test::OpenPackage(plain);
    ASSERT_TRUE(fromCopy);
    ASSERT_TRUE(fromCopy->GetDocument(DocRef{0, -1}));
    EXPECT_EQ(fromCopy->GetDocument(DocRef{0, -1})->GetMaxUnitID(), 6u);

    // The encrypter and the parser are as they were.
    EXPECT_FALSE(encrypter->IsActivated());
    EXPECT_EQ(parser->GetEncrypterMgr()->GetDefaultEncrypter(), encrypter);
    // The filter must still be in place on the archive; without it the next read would deliver the
    // stored bytes undeciphered.
    EXPECT_EQ(parser->GetArchive()->GetFilter(), encrypter);
    EXPECT_EQ(encrypter->GetParameters(), parameters);
    EXPECT_EQ(ReadProtectedPart(parser.get(), L"Doc_0/Res/blob.bin"), kBlob);

    // Saved afterwards, to a file as the reader saves: still protected.
    const fs::path file = folder.RootPath() / "saved.ofd";
    // Empty options again: the protection must come from the parser's own state, which the plain
    // copy could have disturbed.
    ASSERT_TRUE(SavePackageToFile(parser.get(), file.wstring(), SaveOptions{}));
    std::ifstream in(file, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(test::HasEntry(saved, "Encryptions.xml"));
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/Pages/Page_0/Content.xml").find("这是一个加密文件"), std::string::npos);
    // The document stored under its plain name is the cover, so the changed ID must not appear
    // there. It shows only after deciphering, as the reopened package confirms below.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Document.xml").find("<ofd:MaxUnitID>6<"), std::string::npos);
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Res/blob.bin"));
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Res/blob.bin.dat"));
    // The identity provider changes no content, but the part is deflated first, so the stored
    // bytes still differ from the blob.
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/Res/blob.bin.dat"), kBlob);
    std::unique_ptr<CParser> reopened = OpenProtected(saved, folder);
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->GetDocument(DocRef{0, -1}));
    EXPECT_EQ(reopened->GetDocument(DocRef{0, -1})->GetMaxUnitID(), 6u);
    EXPECT_EQ(ReadProtectedPart(reopened.get(), L"Doc_0/Res/blob.bin"), kBlob);

    // A plain package's copy is the package itself.
    std::unique_ptr<CParser> open = test::OpenPackage(PlainPackage());
    ASSERT_TRUE(open);
    const CStreamRef plainCopy = SavePlainCopyToMemory(open.get());
    ASSERT_TRUE(plainCopy);
    EXPECT_EQ(test::ReadEntry(test::StreamBytes(plainCopy.Get()), "Doc_0/Res/blob.bin"), kBlob);
}

// A protection that refuses decrypted copies gets none, and stays whole.
TEST(EncryptProvider, PlainCopyNeedsTheProvidersConsent) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::string bytes = ProtectWithProvider(PlainPackage(), folder);
    std::vector<test::PartText> parts;
    for (const std::string& name : test::EntryNames(bytes)) {
        std::string text = test::ReadEntry(bytes, name);
        if (name == "Encryptions.xml") {
            // The search text includes the angle brackets, so that only a whole element value
            // matches. at + 1 steps over the ">", and 8 is the length of "identity", so the
            // brackets stay and just the value changes.
            const size_t at = text.find(">identity<");
            ASSERT_NE(at, std::string::npos);
            text.replace(at + 1, 8, "no-export");
        }
        parts.push_back({name, text});
    }
    // With this seed the provider is still ready and reading works as usual; only the export is
    // refused, so the package must open.
    std::unique_ptr<CParser> parser = OpenProtected(test::MakePackage(parts), folder);
    ASSERT_TRUE(parser);
    EXPECT_FALSE(SavePlainCopyToMemory(parser.get()));
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    EXPECT_FALSE(encrypter->IsActivated());
    // After the refusal an ordinary save must still encipher, which shows that the attempt did not
    // leave the encrypter half switched.
    const std::string saved = SaveToMemory(parser.get(), SaveOptions{});
    EXPECT_TRUE(test::HasEntry(saved, "Encryptions.xml"));
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Res/blob.bin.dat"));
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Res/blob.bin"));
}

// A part the save deletes is not brought back by the pass that enciphers,
// or writes plain, what no writer wrote.
TEST(EncryptProvider, DeletedPartStaysDeleted) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string protectedBytes = ProtectWithProvider(PlainPackage(), folder);
    // Both directions are run because in each the parts without a writer are picked up by a pass
    // of their own, and it must respect the deletion whether it adds or removes the protection.
    for (bool removeProtection : {false, true}) {
        SCOPED_TRACE(removeProtection ? "decrypting save" : "encrypting save");
        // The decrypting save needs a package that is already protected, while the encrypting one
        // starts from a plain package and creates its encrypter.
        std::unique_ptr<CParser> parser = removeProtection ? OpenProtected(protectedBytes, folder)
                                                           : test::OpenPackage(PlainPackage());
        ASSERT_TRUE(parser);
        CEncrypter* encrypter = removeProtection ? parser->GetEncrypterMgr()->GetDefaultEncrypter()
                                                 : parser->GetEncrypterMgr()->NewDefaultEncrypter();
        // OpenProtected has already loaded the library, so only the consent is needed in that
        // case; the new encrypter still has to load it.
        if (removeProtection) {
            ASSERT_TRUE(encrypter->Activate());
        } else {
            ASSERT_TRUE(encrypter->LoadProviderFromFolder(folder.Root()));
        }
        SaveOptions options;
        options.encrypter = encrypter;
        // The creator is driven by hand because DeletePart has to come between Start and Continue,
        // where SaveToMemory leaves no room.
        CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
        std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser.get()));
        ASSERT_EQ(creator->Start(output.Get(), options), kCreatorStarted);
        EXPECT_TRUE(creator->DeletePart(L"Doc_0/Res/blob.bin"));
        ASSERT_EQ(creator->Continue(), kCreatorDone);
        ASSERT_EQ(creator->Close(), kCreatorDone);
        const std::string saved = test::StreamBytes(output.Get());
        EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Res/blob.bin"));
        EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Res/blob.bin.dat"));
        // The empty file is the control: it was not deleted, so it must be there under its plain
        // name after decrypting and under the ".dat" name after encrypting.
        EXPECT_EQ(test::HasEntry(saved, "Doc_0/Res/empty.bin"), removeProtection);
        EXPECT_EQ(test::HasEntry(saved, "Doc_0/Res/empty.bin.dat"), !removeProtection);
    }
}

TEST(EncryptProvider, ActivateNeedsTheProvidersConsent) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    CEncrypterMgr manager;
    CEncrypter* encrypter = manager.NewDefaultEncrypter();
    ASSERT_TRUE(encrypter->LoadProviderFromFolder(folder.Root()));
    encrypter->SetDecryptSeed(L"no-export");
    // The provider is ready, so the refusal that follows comes from its missing consent and not
    // from a failed start.
    ASSERT_EQ(encrypter->InitProvider(), kProviderReady);
    EXPECT_FALSE(encrypter->Activate());
    EXPECT_FALSE(encrypter->IsActivated());
    // A refused activation must leave the parameters as they were, since the next protected save
    // depends on them.
    EXPECT_EQ(encrypter->GetParameters(), L"no-export");
}

TEST(EncryptProvider, FailingProviderLosesNothing) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The package lies on disk because the failing save is aimed at the very file that the parser
    // was opened from.
    const fs::path file = folder.RootPath() / "plain.ofd";
    const std::string plain = PlainPackage();
    {
        // The inner block closes the stream, which flushes the bytes before the parser opens the
        // file.
        std::ofstream out(file, std::ios::binary);
        out << plain;
    }
    std::unique_ptr<CParser> parser(CreateParser(file.wstring()));
    ASSERT_TRUE(parser);
    CEncrypter* encrypter = parser->GetEncrypterMgr()->NewDefaultEncrypter();
    ASSERT_TRUE(encrypter->LoadProviderFromFolder(folder.Root()));
    // This seed lets InitProvider succeed, so the failure comes later, while Continue is
    // enciphering parts.
    encrypter->SetDecryptSeed(L"fail-update");
    ASSERT_EQ(encrypter->InitProvider(), kProviderReady);
    SaveOptions options;
    options.encrypter = encrypter;

    // Passing the variable keeps SaveToMemory from expecting success, and the failure code can be
    // checked here.
    int continued = 0;
    SaveToMemory(parser.get(), options, &continued);
    EXPECT_EQ(continued, kCreatorFailed);
    EXPECT_FALSE(SavePackageToFile(parser.get(), file.wstring(), options));
    // The file must still hold the original bytes, so a save that fails must not have written over
    // its target.
    EXPECT_EQ(ReadFileBytes(file), plain);
    // The parser still reads the plain package: no record of the failed
    // saves is in force.
    EXPECT_EQ(encrypter->FindEntry(L"Doc_0/Res/blob.bin"), L"");
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    XmlDocumentPtr page(document->ReadPartXml(L"Doc_0/Pages/Page_0/Content.xml"));
    EXPECT_TRUE(page);
}

TEST(EncryptProvider, SafeSaveRebindsToTheProtectedPackage) {
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    const fs::path file = folder.RootPath() / "doc.ofd";
    {
        std::ofstream out(file, std::ios::binary);
        out << PlainPackage();
    }
    std::unique_ptr<CParser> parser(CreateParser(file.wstring()));
    ASSERT_TRUE(parser);
    CEncrypter* encrypter = parser->GetEncrypterMgr()->NewDefaultEncrypter();
    ASSERT_TRUE(encrypter->LoadProviderFromFolder(folder.Root()));
    // The document is fetched before the save on purpose: it has to go on working when the file
    // beneath it is replaced by the protected one.
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    SaveOptions options;
    options.encrypter = encrypter;
    ASSERT_TRUE(SavePackageToFile(parser.get(), file.wstring(), options));
    // The open document now reads its parts through the new map.
    EXPECT_EQ(encrypter->FindEntry(L"Doc_0/Res/blob.bin"), L"Doc_0/Res/blob.bin.dat");
    // The file holds the cover page under this plain path, so the read has to go through the map
    // to the stored name.
    XmlDocumentPtr page(document->ReadPartXml(L"Doc_0/Pages/Page_0/Content.xml"));
    EXPECT_TRUE(page);
    EXPECT_EQ(ReadProtectedPart(parser.get(), L"Doc_0/Res/blob.bin"), kBlob);
    // A second save keeps the protection and the map.
    ASSERT_TRUE(SavePackageToFile(parser.get(), file.wstring(), {}));
    // Read afresh from disk and opened by another parser, so nothing held in memory by the first
    // one can help.
    std::unique_ptr<CParser> reopened = OpenProtected(ReadFileBytes(file), folder);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(ReadProtectedPart(reopened.get(), L"Doc_0/Res/blob.bin"), kBlob);
}

// ---- real files ---------------------------------------------------------------

fs::path CorpusFile(const std::string& relative) {
    // A missing file gives an empty path, which the tests turn into a skip, so a machine without
    // the corpus does not report failures.
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    return fs::exists(path) ? path : fs::path();
}

// Every stored entry of 999.ofd, protected with the identity provider and
// read back through the map, is what it was: fonts, images, signatures
// and attachments included.
TEST(EncryptCorpus, ProtectedCopyOf999KeepsEveryPart) {
    const fs::path source = CorpusFile("ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd");
    if (source.empty()) GTEST_SKIP() << "999.ofd is not in the corpus";
    test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string original = ReadFileBytes(source);
    const std::string saved = ProtectWithProvider(original, folder);
    ASSERT_FALSE(saved.empty());
    std::unique_ptr<CParser> reopened = OpenProtected(saved, folder);
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->GetDocument(DocRef{0, -1}));

    // The parts the save writes anew are XML regenerated from the model;
    // compare those as documents, every other part byte for byte.
    int compared = 0;
    for (const std::string& name : test::EntryNames(original)) {
        // Entries whose name ends in a slash are folders and have no content to protect.
        if (name.empty() || name.back() == '/') continue;
        SCOPED_TRACE(name);
        const std::string expected = test::ReadEntry(original, name);
        const std::string actual = ReadProtectedPart(reopened.get(), Utf8ToWide(name));
        ++compared;
        // Identical bytes settle the matter at once. Any other difference is allowed for ".xml"
        // parts only, and the size test keeps name.size() - 4 from wrapping around. On failure the
        // first 40 characters are shown, enough to recognise "<unlisted>" or "<unreadable>".
        if (actual == expected) continue;
        ASSERT_TRUE(name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
            << actual.substr(0, 40);
        XmlDocumentPtr a(XmlParseMemory(expected.data(), expected.size()));
        XmlDocumentPtr b(XmlParseMemory(actual.data(), actual.size()));
        ASSERT_TRUE(a && b);
        // For regenerated XML only the name of the root element is compared, because the writers
        // may lay out and order the rest differently.
        EXPECT_EQ(XmlGetNodeName(XmlGetRootElement(a.get())),
                  XmlGetNodeName(XmlGetRootElement(b.get())));
    }
    // A fixed count guards the loop itself: if the list of entries came back empty or short, the
    // comparisons above would pass without having tested anything.
    EXPECT_EQ(compared, 24);
    // What no part writer writes is carried as it was.
    for (const char* name : {"Doc_0/Res/qrcode.png", "Doc_0/Attachs/original_invoice.xml",
                             "Doc_0/Signs/Sign_0/SignedValue.dat", "Doc_0/Tags/Tag_Invoice.xml"}) {
        // The loop above would accept changed bytes in an ".xml" part. These four, two of them
        // XML, have no writer, so they must match exactly.
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadProtectedPart(reopened.get(), Utf8ToWide(name)),
                  test::ReadEntry(original, name));
    }
}

// Another producer's protected package: it opens without documents until
// the built-in cipher has its password, and a provider library loaded
// instead gets no parameter text.
TEST(EncryptCorpus, ForeignProtectedPackageOpensWithoutDocuments) {
    const fs::path source = CorpusFile("ofd/generated-by-ofdrw-2.4.0/hello-enc-password.ofd");
    if (source.empty()) GTEST_SKIP() << "hello-enc-password.ofd is not in the corpus";
    std::unique_ptr<CParser> parser(CreateParser(source.wstring()));
    ASSERT_TRUE(parser);
    // Opening must succeed although nothing can be read yet, so that the caller can reach the
    // encrypter and supply a password.
    EXPECT_EQ(parser->GetDocumentCount(), 0);
    CEncrypter* encrypter = parser->GetEncrypterMgr()->GetDefaultEncrypter();
    ASSERT_TRUE(encrypter);  // its EncryptInfo, in attribute form
    EXPECT_EQ(encrypter->GetName(), L"ofdrw-crypto");
    EXPECT_EQ(encrypter->GetDecryptSeedLoc(), L"/decryptseed.dat");
    // No library has been loaded at this point, so the answer comes from the built-in cipher, and
    // the entry file cannot be loaded until a password is given.
    EXPECT_EQ(encrypter->InitProvider(), kProviderNeedsPassword);
    EXPECT_FALSE(parser->LoadEntryFileDecrypted());
    // Its parameters lie in a file of its own: our provider gets no text.
    test::CProviderFolder folder;
    // The loaded library takes the place of the built-in cipher. The descriptor gives a location
    // for the seed and no seed text, so InitProvider has nothing to hand over and answers as it
    // does for an empty seed.
    ASSERT_TRUE(encrypter->LoadProviderFromFolder(folder.Root()));
    EXPECT_EQ(encrypter->InitProvider(), kInitUnavailable);
}

}  // namespace
}  // namespace XK
