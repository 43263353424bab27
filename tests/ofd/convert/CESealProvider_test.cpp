/*
 * Each case builds a signature in a fresh one-page document, gives it a seal file, a signed value
 * or both, and checks which picture the provider hands out. An expected value of nullopt means the
 * provider must return false. The provider is asked twice per case, so a picture has to come out
 * whole on a repeated call too.
 */
#include "ofd/convert/CESealProvider.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "tests/ofd/convert/ConvertTestSupport.h"
#include "tests/ofd/seal/DerBuilder.h"

namespace XK {
namespace {

using test::Bytes;

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The signed value's seal first, then (a value without a seal) the seal
// file's; nothing for malformed DER; a new stream every call.
TEST(CESealProvider, GivesThePictureOfTheSignedSealFirst) {
    // Plain letters will do as pictures: the test expects the same bytes back, and the differing
    // words tell which source was used.
    const Bytes filePicture = {'F', 'I', 'L', 'E'};
    const Bytes valuePicture = {'V', 'A', 'L', 'U', 'E'};
    const Bytes sealFile = test::SealWithPicture(filePicture);
    const Bytes valueWithSeal = test::SignatureValue(test::SealWithPicture(valuePicture));
    const Bytes valueWithoutSeal = test::Seq({test::Seq({test::Int({4})})});
    const Bytes malformed = {0x30, 0x85, 0, 0, 0, 0, 1};
    struct Case {
        const char* name;
        Bytes sealFile;
        Bytes signedValue;
        std::optional<Bytes> want;
    };
    const Case cases[] = {
        {"signed value's seal over the seal file's", sealFile, valueWithSeal, valuePicture},
        {"signed value without a seal: the seal file's", sealFile, valueWithoutSeal, filePicture},
        {"no seal file", {}, valueWithSeal, valuePicture},
        {"malformed seal file and signed value", malformed, malformed, std::nullopt},
        {"no signed value", sealFile, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::OpenedPackageFixture opened(test::PagesPackage(1));
        ASSERT_TRUE(opened.document);
        CSigns* signs = opened.document->CreateSignatures();
        CSign* sign = signs ? signs->AddSign(-1) : nullptr;
        ASSERT_TRUE(sign);
        // An empty vector means the setter is not called at all, so these cases cover a part that
        // was never set.
        if (!c.sealFile.empty()) {
            ASSERT_TRUE(sign->SetSealFile(CreateMemoryStreamCopy(c.sealFile.data(), c.sealFile.size())));
        }
        if (!c.signedValue.empty()) {
            ASSERT_TRUE(sign->SetSignedValue(c.signedValue.data(), c.signedValue.size()));
        }

        CESealProvider provider;
        // Starts out filled, so that a failing call has to clear it; a reference left alone would
        // still hold "stale".
        CStreamRef first = CreateMemoryStreamCopy("stale", 5);
        CStreamRef second;
        ASSERT_EQ(provider.GetSealImage(first, sign), c.want.has_value());
        ASSERT_EQ(provider.GetSealImage(second, sign), c.want.has_value());
        if (!c.want) {
            EXPECT_FALSE(first);
            continue;
        }
        // Both references are alive here, so equal addresses could not come from reused memory.
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_EQ(test::StreamBytes(first.Get()), AsText(*c.want));
        EXPECT_EQ(test::StreamBytes(second.Get()), AsText(*c.want));
    }
    CESProvider sameClass;
    CStreamRef none;
    EXPECT_FALSE(static_cast<IESealProxy&>(sameClass).GetSealImage(none, nullptr));
}

}  // namespace
}  // namespace XK
