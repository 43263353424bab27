/*
 * Parses electronic seals and signatures of editions 1 and 4 and checks each recorded field,
 * return value and refusal. The inputs come from the fixture builder with filler in place of
 * certificates and signature values, since the readers under test look at structure only. The
 * tests go from a single element header, through whole signatures and seals, to damaged input and
 * to seal files from a corpus. Success is reported differently by function: the signature readers
 * and certificate getters return 0, while the seal readers and element getters return a byte
 * count. Failure is -1 throughout.
 */
#include "ofd/seal/Oes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/ofd/seal/DerBuilder.h"
#include "tests/support/SealFixtureBuilder.h"

namespace XK {
namespace {

using test::Bytes;
using test::Concat;
using test::Int;
using test::Octets;
using test::Seq;
using test::Tlv;

// The input in a heap block of exactly its size, so that AddressSanitizer
// reports any read past the end.
struct ExactBuffer {
    // Empty input still allocates one byte while size stays 0, so a reader gets a real pointer
    // together with a length that allows no access.
    explicit ExactBuffer(const Bytes& bytes)
        : size(static_cast<int>(bytes.size())), data(new uint8_t[bytes.empty() ? 1 : bytes.size()]) {
        std::copy(bytes.begin(), bytes.end(), data.get());
    }
    int size;
    std::unique_ptr<uint8_t[]> data;
};

// Builds a whole signature that is well formed but not signed. The certificate is a SEQUENCE
// holding the INTEGER 7, and the seal value, data hash and signature value are filled with 0x11,
// 0xAB and 0x22, so a test can tell from the bytes which field it was given.
Bytes Unsigned(const test::SealSpec& spec) {
    const Bytes cert = {0x30, 0x03, 0x02, 0x01, 0x07};
    const Bytes seal = test::AssembleSeal(spec, test::BuildSealInfo(spec), cert, Bytes(64, 0x11));
    const Bytes tbs = test::BuildToBeSigned(spec, seal, Bytes(32, 0xAB), cert);
    return test::AssembleSignature(spec, tbs, cert, Bytes(64, 0x22));
}

// A seal on its own, outside any signature, with an empty SEQUENCE standing where the maker's
// certificate goes.
Bytes SealOf(const test::SealSpec& spec) {
    return test::AssembleSeal(spec, test::BuildSealInfo(spec), {0x30, 0x00}, Bytes(64, 0x11));
}

TEST(OesStructs, ReadElementHeaderByTable) {
    struct Case {
        const char* name;
        Bytes bytes;
        int want;        // content length or -1
        int headerSize;  // where the cursor ends
    };
    // Up to four bytes may follow the 0x8n byte: 04 82 01 00 reads as length 256 with a 4-byte
    // header. The 0x85 row is refused even though the length it spells, 2, matches its content.
    const Case cases[] = {
        {"one length octet", Concat({{0x04, 0x03}, Bytes(3, 1)}), 3, 2},
        {"two length octets", Concat({{0x04, 0x81, 0x80}, Bytes(128, 1)}), 128, 3},
        {"three length octets", Concat({{0x04, 0x82, 0x01, 0x00}, Bytes(256, 1)}), 256, 4},
        {"four length octets", Concat({{0x04, 0x83, 0x00, 0x01, 0x00}, Bytes(256, 1)}), 256, 5},
        {"five length octets", Concat({{0x04, 0x84, 0, 0, 1, 0}, Bytes(256, 1)}), 256, 6},
        {"five length octets", Concat({{0x04, 0x85, 0, 0, 0, 0, 2}, Bytes(2, 1)}), -1, 0},
        {"indefinite form 0x80", {0x30, 0x80, 0x04, 0x00, 0x00, 0x00}, -1, 0},
        {"content past the buffer", {0x04, 0x05, 0x01, 0x02}, -1, 0},
        {"length octets past the buffer", {0x04, 0x82, 0x01}, -1, 0},
        {"tag only", {0x04}, -1, 0},
        {"empty content at the end", {0x05, 0x00}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer in(c.bytes);
        const uint8_t* cursor = in.data.get();
        // Starting from 7 and not 0 shows that the header size is added to the caller's offset and
        // does not replace it: a 4-byte header must leave 11.
        int offset = 7;
        const int got = ReadElementHeader(in.data.get() + in.size, cursor, offset);
        EXPECT_EQ(got, c.want);
        // A refused header must leave both cursor and offset where they were, so the expected
        // movement is 0 whatever the row says.
        const int moved = got < 0 ? 0 : c.headerSize;
        EXPECT_EQ(cursor, in.data.get() + moved);
        EXPECT_EQ(offset, 7 + moved);
    }
}

TEST(OesStructs, ReadSignatureV4RecordsEveryField) {
    test::SealSpec spec;
    // One list entry and a signature extension are asked for, so that these optional parts are
    // present; the seal's own extension is left at its default and must read as absent.
    spec.certList = {{0x01, 0x02}};
    spec.signatureExtension = test::Extension::kData;
    const Bytes value = Unsigned(spec);
    ExactBuffer in(value);
    OesSignatureRecord record;
    ASSERT_EQ(ReadSignatureV4(in.data.get(), in.size, record), 0);
    EXPECT_EQ(record.edition, 4);
    EXPECT_EQ(record.version.content, Bytes{4});
    EXPECT_EQ(record.seal.id.Text(), "ES");
    EXPECT_EQ(record.seal.vendorId.Text(), "Kelvane");
    EXPECT_EQ(record.seal.sealId.Text(), "32010000001");
    EXPECT_EQ(record.seal.name.Text(), "Kelvane test seal");
    EXPECT_EQ(record.seal.certListType.content, Bytes{1});
    // The content of the list is the complete inner element, tag and length included, and not the
    // bare two bytes.
    EXPECT_EQ(record.seal.certList.content, Octets({0x01, 0x02}));
    EXPECT_EQ(record.seal.validEnd.Text(), "20991231000000Z");
    EXPECT_EQ(record.seal.pictureType.Text(), "png");
    EXPECT_EQ(record.seal.pictureData.content, test::kPngPicture);
    EXPECT_EQ(record.seal.signAlgorithm.Text(), "1.2.156.10197.1.501");
    // For an object identifier, length counts the characters of the dotted text, 19 here, and not
    // the 8 bytes of its DER content. Slicing the buffer by offset and length, as done for the
    // hash below, therefore does not carry over to this field.
    EXPECT_EQ(record.seal.signAlgorithm.length, 19);
    EXPECT_EQ(record.seal.signedValue.content, Bytes(64, 0x11));
    EXPECT_FALSE(record.seal.extension.present);
    EXPECT_EQ(record.signTime.Text(), "20240101000000Z");
    EXPECT_EQ(record.dataHash.content, Bytes(32, 0xAB));
    EXPECT_EQ(record.propertyInfo.Text(), spec.property);
    EXPECT_TRUE(record.extension.present);
    EXPECT_EQ(record.signerCert.content, (Bytes{0x30, 0x03, 0x02, 0x01, 0x07}));
    EXPECT_EQ(record.signature.content, Bytes(64, 0x22));
    EXPECT_FALSE(record.timeStamp.present);
    // Offsets point at the content in the buffer read.
    const OesElement& hash = record.dataHash;
    EXPECT_EQ(Bytes(value.begin() + hash.offset, value.begin() + hash.offset + hash.length),
              hash.content);

    // A time stamp after the signature is recorded; an empty one is not.
    const Bytes cert = {0x30, 0x03, 0x02, 0x01, 0x07};
    const Bytes seal = test::AssembleSeal(spec, test::BuildSealInfo(spec), cert, Bytes(64, 0x11));
    const Bytes tbs = test::BuildToBeSigned(spec, seal, Bytes(32, 0xAB), cert);
    for (const Bytes& stamp : {Bytes{1, 2, 3}, Bytes{}}) {
        // The outer SEQUENCE is put together by hand here because the time stamp is a fifth
        // element after the signature value. The empty BIT STRING must read like a missing one,
        // with present false.
        const Bytes stamped = Seq({tbs, Octets(cert), test::Oid(test::kSm2WithSm3Oid),
                                   test::BitString(Bytes(64, 0x22)), test::BitString(stamp)});
        OesSignatureRecord withStamp;
        ASSERT_EQ(ReadSignatureV4(stamped.data(), static_cast<int>(stamped.size()), withStamp), 0);
        EXPECT_EQ(withStamp.timeStamp.present, !stamp.empty());
        EXPECT_EQ(withStamp.timeStamp.content, stamp);
    }
    // Freeing must clear both the present flag and the content, so that a record used again shows
    // nothing of the earlier signature.
    FreeSignatureRecord(record);
    EXPECT_FALSE(record.signature.present);
    EXPECT_TRUE(record.signature.content.empty());
}

TEST(OesStructs, StructureRulesByTable) {
    test::SealSpec v4;
    test::SealSpec v3 = v4;
    // Same layout as edition 4 with another version number. Both readers must refuse it, so the
    // version is checked and not just the shape.
    v3.version = 3;
    test::SealSpec v1;
    v1.edition = 1;
    v1.version = 1;
    const Bytes good = Unsigned(v4);
    // The second element of the seal information claims more bytes than its
    // SEQUENCE holds.
    Bytes pastParent = good;
    Bytes needle = test::Ia5("32010000001");
    auto at = std::search(pastParent.begin(), pastParent.end(), needle.begin(), needle.end());
    ASSERT_NE(at, pastParent.end());
    // The search finds the whole element, so at[0] is the tag and at[1] the length. Raising it
    // from 11 to 127 keeps the file size and every outer length unchanged, which leaves the damage
    // visible only to a reader that holds each child to its parent.
    at[1] = 0x7F;
    // The outer SEQUENCE still states its full length, so it now reaches five bytes past the
    // buffer.
    Bytes truncated(good.begin(), good.end() - 5);

    struct Case {
        const char* name;
        Bytes value;
        int v4, v1;  // ReadSignatureV4 / V1
    };
    const Case cases[] = {
        {"v4", good, 0, -1},
        {"v1", Unsigned(v1), -1, 0},
        {"v4 with version 3", Unsigned(v3), -1, -1},
        {"content past its enclosing SEQUENCE", pastParent, -1, -1},
        {"content past the buffer", truncated, -1, -1},
        {"11 bytes", Bytes(good.begin(), good.begin() + 11), -1, -1},
        {"empty", {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer in(c.value);
        OesSignatureRecord record;
        EXPECT_EQ(ReadSignatureV4(in.data.get(), in.size, record), c.v4);
        EXPECT_EQ(ReadSignatureV1(in.data.get(), in.size, record), c.v1);
        std::vector<uint8_t> element;
        // Restricts the getters to the cut inputs. The value with the oversized child has the same
        // size as the good one and is left out here: nothing is said about what a getter returns
        // for it.
        if (c.v4 < 0 && c.v1 < 0 && c.value.size() < good.size()) {
            EXPECT_EQ(GetToBeSignedElement(in.data.get(), in.size, element), -1);
            EXPECT_EQ(GetSealInfoElement(in.data.get(), in.size, element), -1);
        }
    }
}

TEST(OesStructs, SignatureVersionAndElements) {
    test::SealSpec v1;
    // Only the edition is chosen and the version is left to the builder. It reads back as 2, while
    // the rules table above has an edition-1 signature with version 1 accepted, so edition and
    // version number are separate things.
    v1.edition = 1;
    const Bytes one = Unsigned(v1);
    const Bytes four = Unsigned(test::SealSpec());
    ExactBuffer a(one), b(four), c(Bytes(four.begin(), four.begin() + 11));
    EXPECT_EQ(GetSignatureVersion(a.data.get(), a.size), 2);
    EXPECT_EQ(GetSignatureVersion(b.data.get(), b.size), 4);
    EXPECT_EQ(GetSignatureVersion(c.data.get(), c.size), -1);
    // A null pointer must be refused even when the size claims 100 bytes.
    EXPECT_EQ(GetSignatureVersion(nullptr, 100), -1);

    // The seal information and the to-be-signed part, headers included.
    std::vector<uint8_t> element;
    const Bytes info = test::BuildSealInfo(test::SealSpec());
    // The element getters return the element's size, unlike the certificate getters further down,
    // which return 0.
    EXPECT_EQ(GetSealInfoElement(b.data.get(), b.size, element), static_cast<int>(info.size()));
    EXPECT_EQ(element, info);
    ASSERT_GT(GetToBeSignedElement(b.data.get(), b.size, element), 0);
    EXPECT_EQ(element[0], 0x30);
    // The outer SEQUENCE header takes four bytes here, 30 82 and a two-byte length, and the
    // to-be-signed part is its first child. It must come back byte for byte, because signatures
    // are computed over exactly this encoding.
    EXPECT_EQ(Bytes(four.begin() + 4, four.begin() + 4 + static_cast<long>(element.size())),
              element);
    const Bytes cert = {0x30, 0x03, 0x02, 0x01, 0x07};
    EXPECT_EQ(GetSignerCertV4(b.data.get(), b.size, element), 0);
    EXPECT_EQ(element, cert);
    EXPECT_EQ(GetSignerCertV1(a.data.get(), a.size, element), 0);
    EXPECT_EQ(element, cert);
    // Each getter belongs to one edition and must fail on the other, so a caller has to choose by
    // edition first.
    EXPECT_EQ(GetSignerCertV4(a.data.get(), a.size, element), -1);
    EXPECT_EQ(GetSignerCertV1(b.data.get(), b.size, element), -1);
}

TEST(OesStructs, V1SealExtensionByTable) {
    OesSealRecord reference;
    // The kind without an extension has to come first: it fills the reference seal that the other
    // two are compared with.
    for (test::Extension kind :
         {test::Extension::kNone, test::Extension::kEmpty, test::Extension::kData}) {
        test::SealSpec spec;
        spec.edition = 1;
        spec.sealExtension = kind;
        const Bytes seal = SealOf(spec);
        ExactBuffer in(seal);
        OesSealRecord record;
        ASSERT_EQ(ReadSealV1(in.data.get(), in.size, record), static_cast<int>(seal.size()));
        EXPECT_EQ(record.edition, 1);
        // An extension that is there but empty counts as absent, so only the kind with data sets
        // the flag.
        EXPECT_EQ(record.extension.present, kind == test::Extension::kData);
        if (kind == test::Extension::kData) {
            const Bytes extension = test::ExtensionData(kind);
            // Skips the two header bytes of the built element, its tag and a one-byte length,
            // since the record holds content only.
            EXPECT_EQ(record.extension.content, Bytes(extension.begin() + 2, extension.end()));
        }
        if (kind == test::Extension::kNone) {
            reference = record;
            continue;
        }
        // The same seal otherwise.
        EXPECT_EQ(record.sealId.content, reference.sealId.content);
        // Edition 1 writes the year with two digits; the edition-4 signature above gave
        // 20991231000000Z with four.
        EXPECT_EQ(record.validEnd.Text(), "491231000000Z");
        EXPECT_EQ(record.pictureData.content, reference.pictureData.content);
        EXPECT_EQ(record.makerCert.content, reference.makerCert.content);
        EXPECT_EQ(record.signAlgorithm.Text(), "1.2.156.10197.1.501");
        EXPECT_EQ(record.signedValue.content, reference.signedValue.content);
    }
    // An edition-4 seal is no edition-1 seal, and the other way round.
    const Bytes four = SealOf(test::SealSpec());
    OesSealRecord record;
    EXPECT_EQ(ReadSealV1(four.data(), static_cast<int>(four.size()), record), -1);
    EXPECT_EQ(ReadSealV4(four.data(), static_cast<int>(four.size()), record),
              static_cast<int>(four.size()));
    // Four bytes are too few for a seal, so the good bytes with a short size must still fail.
    EXPECT_EQ(ReadSealV4(four.data(), 4, record), -1);
}

TEST(OesStructs, OidText) {
    // 06 08 2A 81 1C CF 55 01 83 75 as the seal's algorithm.
    const Bytes seal = SealOf(test::SealSpec());
    OesSealRecord record;
    ASSERT_GT(ReadSealV4(seal.data(), static_cast<int>(seal.size()), record), 0);
    // Each arc is read in base 128, the top bit marking that more bytes follow. 2A is 42, giving
    // 1.2; 81 1C is 128 + 28 = 156; CF 55 is 79 * 128 + 85 = 10197; 01 is 1; 83 75 is 3 * 128 +
    // 117 = 501.
    EXPECT_EQ(record.signAlgorithm.Text(), "1.2.156.10197.1.501");
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector,
    // which the corpus test then reports through its check that something was read.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OesStructs, CorpusSealFiles) {
    const std::filesystem::path dir =
        std::filesystem::path(KR_CORPUS_DIR) / "keys/ofdrw/ofdrw-gm/src/test/resources";
    // The corpus is not part of every checkout, so a missing folder skips the test and does not
    // fail it.
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "corpus not present";
    struct Case {
        const char* file;
        int edition;
    };
    for (const Case& c : {Case{"UserV1.esl", 1}, Case{"UserV4.esl", 4}}) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadFile(dir / c.file);
        OesSealRecord record;
        const int size = static_cast<int>(bytes.size());
        const int read = c.edition == 4 ? ReadSealV4(bytes.data(), size, record)
                                        : ReadSealV1(bytes.data(), size, record);
        EXPECT_GT(read, 0);
        // The reader returns how many bytes the seal took, so a file may be longer than the seal
        // but never shorter.
        EXPECT_LE(read, size);
        EXPECT_EQ(record.signAlgorithm.Text(), "1.2.156.10197.1.501");
        EXPECT_FALSE(record.makerCert.content.empty());
        EXPECT_FALSE(record.pictureData.content.empty());
    }
}

}  // namespace
}  // namespace XK
