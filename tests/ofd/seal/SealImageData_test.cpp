/*
 * Checks which seal picture is returned, as bytes and as a stream, for a given seal file and
 * signature value. One test runs a table of hand-built DER inputs; the other two use real seals
 * and signed documents from a corpus directory. For the real data, the expected picture is found
 * by a small OpenSSL-based reader that steps through nested sequences by element index, so the
 * result is compared with a second decoder. Corpus files that cannot be opened are passed over,
 * and a test that finds none is skipped.
 */
#include "ofd/seal/SealImageData.h"

#include <gtest/gtest.h>
#include <openssl/asn1.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ofd/seal/DerBuilder.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

using test::Bytes;

TEST(SealImageData, PicksThePictureByTable) {
    // The two pictures differ in content, so a wrong choice of source shows up in the comparison
    // and not just in the found flag.
    const Bytes filePicture = {'F', 'I', 'L', 'E'};
    const Bytes valuePicture = {'V', 'A', 'L', 'U', 'E'};
    const Bytes sealFile = test::SealWithPicture(filePicture);
    const Bytes signedValue = test::SignatureValue(test::SealWithPicture(valuePicture));
    // The innermost sequence is element 0 of the seal information, which has no further elements,
    // so there is no fourth one to hold a picture.
    const Bytes sealWithoutPicture = test::Seq({test::Seq({test::Seq({test::Ia5("ES")})})});
    const Bytes emptyPicture = test::SignatureValue(test::SealWithPicture({}));
    struct Case {
        const char* name;
        Bytes sealFile;
        Bytes signedValue;
        std::optional<Bytes> want;
    };
    // The signed data holds only an integer; its second element, where a seal would sit, is
    // absent.
    const Bytes valueWithoutSeal = test::Seq({test::Seq({test::Int({4})})});
    // The seal file counts only when a non-empty signed value yields no seal: sealFile with
    // valueWithoutSeal gives "FILE", but sealFile with an empty signed value gives nothing. Both
    // malformed inputs declare more content than they have: 30 7F announces 127 bytes and one
    // follows, while 30 85 00 00 00 00 01 spells length 1 in five length bytes and then ends.
    const Case cases[] = {
        {"the signed value's seal first", sealFile, signedValue, valuePicture},
        {"no seal file", {}, signedValue, valuePicture},
        {"seal file without picture", sealWithoutPicture, signedValue, valuePicture},
        {"seal file that is no DER", {0x30, 0x7F, 0x01}, signedValue, valuePicture},
        {"no signed value", sealFile, {}, std::nullopt},
        {"signed value without a seal", {}, valueWithoutSeal, std::nullopt},
        {"signed value without a seal, seal file", sealFile, valueWithoutSeal, filePicture},
        {"signed value that is no DER", {}, {0x30, 0x85, 0, 0, 0, 0, 1}, std::nullopt},
        {"signed value that is no DER, seal file", sealFile, {0x30, 0x85, 0, 0, 0, 0, 1}, filePicture},
        {"picture without bytes", {}, emptyPicture, std::nullopt},
        // A seal in the value decides, even without a picture of its own.
        {"picture without bytes, seal file", sealFile, emptyPicture, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a junk byte so that the rows without a result also prove that a failing call
        // empties the output.
        std::vector<uint8_t> picture = {0xEE};
        const bool found = GetSealImageBytes(c.sealFile, c.signedValue, picture);
        ASSERT_EQ(found, c.want.has_value());
        EXPECT_EQ(picture, c.want.value_or(Bytes{}));

        CStreamRef stream = GetSealImageStream(c.sealFile, c.signedValue);
        // Must stop the test on a mismatch, because the block below dereferences c.want on the
        // strength of the stream alone.
        ASSERT_EQ(static_cast<bool>(stream), c.want.has_value());
        if (stream) {
            EXPECT_EQ(test::StreamBytes(stream.Get()), std::string(c.want->begin(), c.want->end()));
        }
    }
}

// ---- real seals --------------------------------------------------------------

// The elements of a DER SEQUENCE, decoded by OpenSSL as an independent reader.
class CAsn1Sequence {
public:
    explicit CAsn1Sequence(const Bytes& der) {
        // d2i moves the pointer it is given past the decoded bytes, so it gets a local one. On
        // failure it returns null, which Item() answers with empty bytes.
        const unsigned char* p = der.data();
        m_items = d2i_ASN1_SEQUENCE_ANY(nullptr, &p, static_cast<long>(der.size()));
    }
    ~CAsn1Sequence() { sk_ASN1_TYPE_pop_free(m_items, ASN1_TYPE_free); }
    // The object owns the decoded stack; a copy would free the same stack a second time.
    CAsn1Sequence(const CAsn1Sequence&) = delete;
    CAsn1Sequence& operator=(const CAsn1Sequence&) = delete;

    // The DER of element i when it is a SEQUENCE, else the content of an
    // OCTET STRING; empty otherwise.
    Bytes Item(int i) const {
        if (!m_items || i >= sk_ASN1_TYPE_num(m_items)) return {};
        const ASN1_TYPE* item = sk_ASN1_TYPE_value(m_items, i);
        const ASN1_STRING* text = nullptr;
        // OpenSSL keeps a SEQUENCE inside ASN1_TYPE with its tag and length, so the returned bytes
        // can be decoded again by another CAsn1Sequence.
        if (item->type == V_ASN1_SEQUENCE) text = item->value.sequence;
        if (item->type == V_ASN1_OCTET_STRING) text = item->value.octet_string;
        if (!text) return {};
        // Copies the bytes, since callers use Item() on a temporary whose destructor frees the
        // stack at the end of the statement.
        return Bytes(ASN1_STRING_get0_data(text), ASN1_STRING_get0_data(text) + ASN1_STRING_length(text));
    }

private:
    STACK_OF(ASN1_TYPE)* m_items = nullptr;
};

// The picture bytes of a seal: seal information, its fourth element, the
// data of that.
Bytes OpenSslSealPicture(const Bytes& seal) {
    // Indexes count from 0, so Item(3) below is the fourth element. A step that finds nothing
    // yields empty bytes, and the final result is then empty too.
    const Bytes info = CAsn1Sequence(seal).Item(0);
    const Bytes pictureInfo = CAsn1Sequence(info).Item(3);
    return CAsn1Sequence(pictureInfo).Item(1);
}

// The seal held in the signed data of a signature value.
Bytes OpenSslSealInSignature(const Bytes& signedValue) {
    const Bytes signedData = CAsn1Sequence(signedValue).Item(0);
    return CAsn1Sequence(signedData).Item(1);
}

std::optional<std::string> ReadCorpusFile(const std::string& relative) {
    const std::filesystem::path path = std::filesystem::path(KR_CORPUS_DIR) / relative;
    // Binary mode keeps the bytes unchanged on platforms that translate line endings in text mode.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // An empty file gives an empty string; nullopt is kept for a file that could not be opened.
    bytes << in.rdbuf();
    return bytes.str();
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(SealImageData, SealFilesOfTheCorpusGiveTheirPictureElement) {
    const char* const files[] = {
        "keys/ofdrw/ofdrw-gm/src/test/resources/UserV1.esl",
        "keys/ofdrw/ofdrw-gm/src/test/resources/UserV4.esl",
        "keys/ofdrw/ofdrw-gm/src/test/resources/UserV5.esl",
        "keys/ofdrw/ofdrw-gm/src/test/resources/UserV5_ts.esl",
    };
    int checked = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::optional<std::string> seal = ReadCorpusFile(file);
        if (!seal) continue;
        const Bytes want = OpenSslSealPicture(ToBytes(*seal));
        // Makes sure the reference reader found a picture before its result is used as the
        // expectation.
        ASSERT_FALSE(want.empty());
        std::vector<uint8_t> picture;
        // A signed value that holds no seal: the seal file is asked.
        ASSERT_TRUE(GetSealImageBytes(ToBytes(*seal), Bytes{0x30, 0x00}, picture));
        EXPECT_EQ(picture, want);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

TEST(SealImageData, SignedDocumentsOfTheCorpusGiveTheSealPicture) {
    struct Case {
        const char* package;
        const char* sealFile;  // empty: the signature has none
        const char* signedValue;
        const char* magic;     // first bytes of the picture
    };
    // The first row runs without a seal file, the other two take both signatures of one package.
    // In "\x89PNG" the hex escape ends before the P, which is no hex digit, so the prefix is four
    // bytes long.
    const Case cases[] = {
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd", "",
         "Doc_0/Signs/Sign_0/SignedValue.dat", "PK"},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd", "Doc_0/Signs/Sign_0/Seal.esl",
         "Doc_0/Signs/Sign_0/SignedValue.dat", "\x89PNG"},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd", "Doc_0/Signs/Sign_1/Seal.esl",
         "Doc_0/Signs/Sign_1/SignedValue.dat", "\x89PNG"},
    };
    int checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.package) + " " + c.signedValue);
        const std::optional<std::string> package = ReadCorpusFile(c.package);
        if (!package) continue;
        const Bytes signedValue = ToBytes(test::ReadEntry(*package, c.signedValue));
        const Bytes sealFile = *c.sealFile ? ToBytes(test::ReadEntry(*package, c.sealFile)) : Bytes{};
        // The seal inside the signed value, which every one of these holds.
        const Bytes want = OpenSslSealPicture(OpenSslSealInSignature(signedValue));
        // Also keeps the prefix range on the next statement inside the vector.
        ASSERT_GT(want.size(), 100u);
        EXPECT_EQ(std::string(want.begin(), want.begin() + static_cast<long>(std::strlen(c.magic))), c.magic);

        std::vector<uint8_t> picture;
        ASSERT_TRUE(GetSealImageBytes(sealFile, signedValue, picture));
        EXPECT_EQ(picture, want);
        // The seal inside the signed value holds the same picture.
        ASSERT_TRUE(GetSealImageBytes({}, signedValue, picture));
        EXPECT_EQ(picture, OpenSslSealPicture(OpenSslSealInSignature(signedValue)));
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

}  // namespace
}  // namespace XK
