// PKCS#12 password checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ofd/package/CFileStream.h"
#include "ofd/package/CertFiles.h"
#include "ofd/package/TextEncoding.h"
#include "support/PfxFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// Empty bytes go through a named memory stream with nothing written to it, so the "empty file"
// case still hands over a real stream instead of null. The length is passed apart from the
// password so that a case can end the text early.
int Check(const std::string& bytes, const std::string& password, size_t length) {
    CStreamRef stream = bytes.empty() ? CreateNamedMemoryStreamShared(L"empty.p12")
                                      : CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return CheckPfxPassword(stream.Get(), password.data(), length);
}

// Each case runs for an RSA and an SM2 identity. The codes are 0 when the password fits, -2 when
// the keystore is readable but the password is wrong, and -1 when there is no readable keystore at
// all.
TEST(CheckPfxPassword, AnswersByPasswordAndContent) {
    for (test::KeyKind kind : {test::KeyKind::kRsa, test::KeyKind::kSm2}) {
        const std::string& pfx = test::Identity(kind).pfx;
        ASSERT_FALSE(pfx.empty());
        const std::string right = test::kPfxPassword;
        struct Case {
            const char* name;
            std::string bytes;
            std::string password;
            size_t length;
            int want;
        };
        // The NUL is appended as std::string(1, '\0') because a literal would end there. The + 3
        // counts the NUL and both z's, so the length alone would let the tail in.
        const Case kCases[] = {
            {"right password", pfx, right, right.size(), 0},
            {"wrong password", pfx, "pfx-secreT", right.size(), -2},
            {"empty password", pfx, "", 0, -2},
            // The length cuts the text short, an embedded NUL ends it.
            {"longer text cut by length", pfx, right + "tail", right.size(), 0},
            {"cut below the password", pfx, right, right.size() - 1, -2},
            {"embedded NUL", pfx, right + std::string(1, '\0') + "zz", right.size() + 3, 0},
            {"empty file", "", right, right.size(), -1},
            {"not PKCS#12", "certainly not a keystore", right, right.size(), -1},
            {"truncated", pfx.substr(0, pfx.size() / 2), right, right.size(), -1},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(kind == test::KeyKind::kRsa ? "RSA " : "SM2 ") + c.name);
            EXPECT_EQ(Check(c.bytes, c.password, c.length), c.want);
        }
    }
    // Check builds a stream for any input, so a null one can only be passed directly.
    EXPECT_EQ(CheckPfxPassword(nullptr, "x", 1), -1);
}

TEST(CheckPfxPassword, FileVariant) {
    const fs::path folder = fs::temp_directory_path() / ("kr-pfx-" + NewGuidString());
    fs::create_directories(folder);
    const fs::path file = folder / "user.pfx";
    {
        // The enclosing block closes the file, which flushes the bytes before the path is opened
        // for reading below.
        std::ofstream out(file, std::ios::binary);
        out << test::Identity(test::KeyKind::kRsa).pfx;
    }
    const std::string password = test::kPfxPassword;
    EXPECT_EQ(CheckPfxFilePassword(file.wstring(), password.data(), password.size()), 0);
    EXPECT_EQ(CheckPfxFilePassword(file.wstring(), "nope", 4), -2);
    // A missing file and an empty path answer -1, like unreadable content; -2 stays reserved for
    // the password.
    EXPECT_EQ(CheckPfxFilePassword((folder / "missing.pfx").wstring(), "x", 1), -1);
    EXPECT_EQ(CheckPfxFilePassword(L"", "x", 1), -1);
    fs::remove_all(folder);
}

// A keystore of another producer, with the old PKCS#12 ciphers.
TEST(CheckPfxPassword, CorpusKeystoreWithLegacyCiphers) {
    const fs::path file =
        fs::path(KR_CORPUS_DIR) / "keys/ofdrw/ofdrw-sign/src/test/resources/USER.p12";
    if (!fs::exists(file)) GTEST_SKIP() << "USER.p12 is not in the corpus";
    // The two passwords differ in the last digit only, so the pair shows that the old ciphers were
    // really run.
    EXPECT_EQ(CheckPfxFilePassword(file.wstring(), "777777", 6), 0);
    EXPECT_EQ(CheckPfxFilePassword(file.wstring(), "777778", 6), -2);
}

}  // namespace
}  // namespace XK
