// The Qt face of the safe writer and the application's own users of the
// library's writer: a full disk (the write-limit seam, so that the tests hold
// for root too) leaves each user's original byte for byte and no file
// beside it, and a link at the target is refused with a reason.
#include "app/SafeFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "app/BitmapWriter.h"
#include "ofd/pdfext/FontAnswerCache.h"
#include "panels/semantic/SemanticExport.h"
#include "seal/CQD_DocSeal_Interface.h"
#include "seal/TrustedCertStore.h"
#include "tests/seal/SignedPackageFixture.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so equal bytes alone do not prove that a file exists;
// the tests check the folder's names as well.
std::string ReadBytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// next read.
void WriteBytes(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << bytes;
}

// Hidden entries are included so that a leftover temporary file shows even under a dot name;
// sorting by name lets the lists be compared directly.
QStringList Names(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

// Holds the write limit for one block and lifts it with -1 on the way out. Scopes do not nest: an
// inner one would lift the limit, not restore the outer value.
struct WriteLimitScope {
    explicit WriteLimitScope(qint64 limit) { SetFileWriteLimitForTesting(limit); }
    ~WriteLimitScope() { SetFileWriteLimitForTesting(-1); }
};

TEST(SafeFileWriter, AFullDiskLeavesEachUsersOriginalByteIdentical) {
    const std::string original = "the user's original bytes\n";
    struct User {
        const char* name;
        std::function<bool(const QString&)> write;
    };
    // Each user must produce more than 200 bytes, the largest limit below, or its write would
    // succeed where a failure is expected.
    const User users[] = {
        {"WriteFileSafely",
         [](const QString& path) { return WriteFileSafely(path, QByteArray(4000, 'w'), TargetRule::kReplace); }},
        {"CSafeFileWriter in pieces",
         [](const QString& path) {
             // The chain stops at the first failing step, so after a failed Write there is no
             // Commit and the writer is destroyed with its work unfinished; the target must
             // survive that too.
             CSafeFileWriter writer;
             return writer.Open(path, TargetRule::kReplace) && writer.Write(QByteArray(1500, 'a')) &&
                    writer.Write(QByteArray(1500, 'b')) && writer.Commit();
         }},
        {"the trusted certificates",
         [](const QString& path) {
             TrustedCertStore store(path);
             const XK::test::Bytes& root = sealtest::Pki().root.der;
             // Add's result is not looked at; the verdict is Save's alone, as that is the step
             // that writes.
             store.Add(root.data(), root.size());
             return store.Save();
         }},
        {"the semantic export", [](const QString& path) { return WriteFileReplacing(path, QByteArray(900, 'x')); }},
        {"the seal picture",
         [](const QString& path) {
             // Pixels that do not compress to fewer bytes than the limit.
             QImage picture(64, 64, QImage::Format_ARGB32);
             for (int y = 0; y < 64; ++y)
                 for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y) % 256));
             return WriteSealPicture(picture, path);
         }},
        {"a page image",
         [](const QString& path) {
             // Varied pixels again, to keep the PNG above the largest limit after compression.
             auto bitmap = XK::CFX_DIBitmap::Create(64, 64, XK::DibFormat::kBgra);
             for (int y = 0; y < 64; ++y)
                 for (int x = 0; x < 64; ++x)
                     bitmap->SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>((x * 37 + y * 91) % 256) << 8 |
                                                static_cast<uint32_t>((x * y) % 256));
             return WriteBitmapFile(*bitmap, ImageFileFormat::kPng, path);
         }},
        {"the font answer file",
         [](const QString& path) {
             XK::FontAnswerData data;
             // The long fingerprint alone takes the file past 200 bytes; the other fields keep
             // their defaults.
             data.key.fingerprint = std::string(600, 'f');
             return XK::WriteFontAnswerFile(path.toStdString(), data);
         }},
    };
    for (const User& user : users) {
        // Limit 0 refuses the very first byte, while 1 and 200 let part of the data through, so a
        // partly written file has to be cleared away as well.
        for (const qint64 limit : {0, 1, 200}) {
            SCOPED_TRACE(std::string(user.name) + ", limit " + std::to_string(limit));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("target.dat"));
            // The store reads its file first: an empty one is its own form.
            WriteBytes(path, user.name == std::string("the trusted certificates") ? std::string() : original);
            // Read back, not assumed to be the original text, because the certificate store starts
            // from an empty file.
            const std::string before = ReadBytes(path);
            {
                WriteLimitScope full(limit);
                EXPECT_FALSE(user.write(path));
            }
            EXPECT_EQ(ReadBytes(path), before);
            EXPECT_EQ(Names(dir), QStringList{QStringLiteral("target.dat")});
            // The same write with the limit lifted must succeed: the earlier failure came from the
            // limit, and it left nothing behind that blocks a second try.
            EXPECT_TRUE(user.write(path));
            EXPECT_NE(ReadBytes(path), before);
            EXPECT_EQ(Names(dir), QStringList{QStringLiteral("target.dat")});
        }
    }
}

TEST(SafeFileWriter, ALinkAtTheTargetIsRefusedWithItsReason) {
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    // The link leads to an ordinary file that could be written, so the refusal is about the link
    // itself.
    WriteBytes(elsewhere, "elsewhere");
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    fs::create_symlink(elsewhere.toStdString(), link.toStdString());
    QString error;
    EXPECT_FALSE(WriteFileSafely(link, "new", TargetRule::kReplace, &error));
    EXPECT_EQ(error, link + QStringLiteral(": is a symbolic link; only a regular file is replaced"));
    EXPECT_FALSE(IsReplaceableTarget(link, nullptr));
    // Under kKeepExisting the link is refused as something already there, so the reason differs
    // from the one kReplace gives.
    EXPECT_FALSE(WriteFileSafely(link, "new", TargetRule::kKeepExisting, &error));
    EXPECT_TRUE(error.startsWith(link + QStringLiteral(": is already there")));
    EXPECT_FALSE(WriteFileReplacing(link, "new"));
    // Unchanged bytes show that none of the refused writes followed the link.
    EXPECT_EQ(ReadBytes(elsewhere), "elsewhere");
    // A full disk says so.
    {
        WriteLimitScope full(0);
        EXPECT_FALSE(WriteFileSafely(dir.filePath(QStringLiteral("new.txt")), "new", TargetRule::kReplace, &error));
    }
    // The text in brackets is the system's message for ENOSPC, so the limit is reported just as a
    // really full disk would be.
    EXPECT_TRUE(error.endsWith(QStringLiteral(": cannot be written (No space left on device)"))) << error.toStdString();
    // new.txt did not exist before, and the failed write must not leave an empty or partial one.
    EXPECT_EQ(Names(dir), (QStringList{QStringLiteral("elsewhere"), QStringLiteral("link.txt")}));
}

}  // namespace
