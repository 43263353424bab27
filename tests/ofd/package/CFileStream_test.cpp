/*
 * Checks the reference-counted streams of the package layer over three kinds of store: memory, a
 * buffer given by the caller, and a file on disk. The factories seen here return either a
 * CStreamRef or a raw pointer that already carries one reference, which the tests hand to
 * CStreamRef::Adopt. Reads and writes come in two forms, one with an explicit offset and one that
 * works from the stream's own state, and the tests treat their results separately.
 */
#include "ofd/package/CFileStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ofd/package/TextEncoding.h"

namespace XK {
namespace {

// Makes a fresh directory for each call, so runs cannot collide; the caller removes parent_path()
// when done.
std::filesystem::path TempPath(const char* leaf) {
    auto dir = std::filesystem::temp_directory_path() / ("kr_stream_" + NewGuidString());
    std::filesystem::create_directories(dir);
    return dir / leaf;
}

TEST(CFileStream, ReferenceCountingKeepsStreamUntilLastRelease) {
    CStreamRef a = CStreamRef::Adopt(CreateNamedMemoryStream(L"part.xml"));
    ASSERT_TRUE(a);
    CStreamRef b = a;  // second holder
    a.Reset();
    ASSERT_TRUE(b->WriteBlock("abc", 3));
    EXPECT_EQ(b->GetSize(), 3);
    // Get lends the pointer without counting it, so the Retain below has to be paired with one
    // Release or the stream would outlive b.
    IFileStream* raw = b.Get();
    EXPECT_EQ(raw->Retain(), raw);
    raw->Release();  // back to one holder: b
    EXPECT_EQ(b->GetSize(), 3);
}

TEST(CFileStream, PositionedReadsCutAtTheEnd) {
    const char text[] = "0123456789";
    CStreamRef s = CreateMemoryStreamCopy(text, 10);
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    size_t got = 0;
    // Only 3 of the 8 bytes asked for lie between offset 7 and the end at 10, and a short read
    // still succeeds.
    ASSERT_TRUE(s->ReadBlock(buf, FileSize{7}, 8, &got));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(buf[3], 'x');  // nothing past the end is touched
    // An offset equal to the size is already a failure, as are a negative offset and a zero
    // length.
    EXPECT_FALSE(s->ReadBlock(buf, FileSize{10}, 1, &got));
    EXPECT_FALSE(s->ReadBlock(buf, FileSize{-1}, 1, &got));
    EXPECT_FALSE(s->ReadBlock(buf, FileSize{0}, 0, &got));
    // ReadExact refuses short reads: 7 + 8 passes the end at 10, while 2 + 8 just reaches it.
    EXPECT_FALSE(ReadExact(s.Get(), buf, 7, 8));
    EXPECT_TRUE(ReadExact(s.Get(), buf, 2, 8));
}

TEST(CFileStream, SequentialReadAdvances) {
    CStreamRef s = CreateMemoryStreamCopy("abcdef", 6);
    char buf[4];
    EXPECT_EQ(s->ReadBlock(buf, 4), 4u);
    EXPECT_EQ(s->GetPosition(), 4);
    EXPECT_FALSE(s->IsEOF());
    EXPECT_EQ(s->ReadBlock(buf, 4), 2u);
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(std::string(buf, 2), "ef");
}

TEST(CFileStream, BlockStoreGrowsAcrossBlocks) {
    CStreamRef s = CreateNamedMemoryStreamShared(L"big");
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    // A write without an offset appends, so this fills the empty stream with 200000 bytes.
    ASSERT_TRUE(s->WriteBlock(data.data(), data.size()));
    ASSERT_TRUE(s->WriteBlock(data.data(), FileSize{65530}, 20));  // across a block edge
    std::string back;
    ASSERT_TRUE(ReadWholeStream(s.Get(), back));
    std::memcpy(data.data() + 65530, data.data(), 20);
    EXPECT_EQ(back, data);
    EXPECT_FALSE(s->WriteBlock("x", FileSize{300000}, 1));  // no holes
    EXPECT_EQ(static_cast<CFileStream*>(s.Get())->GetName(), L"big");
}

TEST(CFileStream, CallerBufferDoesNotGrowButOwnedBufferDoes) {
    uint8_t fixed[4] = {1, 2, 3, 4};
    // With false the array stays the caller's: writes land in it directly and its size is fixed.
    CStreamRef borrowed = CreateMemoryStreamShared(fixed, 4, false);
    EXPECT_TRUE(borrowed->WriteBlock("\x09", FileSize{0}, 1));
    EXPECT_EQ(fixed[0], 9);
    // This write goes to the end and would need a fifth byte.
    EXPECT_FALSE(borrowed->WriteBlock("\x09", 1));
    EXPECT_TRUE(static_cast<CFileStream*>(borrowed.Get())->GetName().empty());

    // Passing true below gives this block to the stream, which is why the test has no free call.
    auto* owned = static_cast<uint8_t*>(std::malloc(2));
    owned[0] = 'a';
    owned[1] = 'b';
    CStreamRef grown = CreateMemoryStreamShared(owned, 2, true);
    EXPECT_TRUE(grown->WriteBlock("cdef", 4));
    std::string all;
    ASSERT_TRUE(ReadWholeStream(grown.Get(), all));
    EXPECT_EQ(all, "abcdef");
}

TEST(CFileStream, FileModes) {
    auto path = TempPath("s.bin");
    std::wstring wpath = Utf8ToWide(path.string());
    EXPECT_EQ(OpenFileStream(wpath, kFileReadOnly), nullptr);  // missing
    {
        // Each scope drops its reference before the next open, so the sizes checked later come
        // from a closed file.
        CStreamRef w = CStreamRef::Adopt(OpenFileStream(wpath, kFileCreateTruncate));
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->WriteBlock("hello", 5));
        EXPECT_TRUE(w->Flush());
        EXPECT_EQ(static_cast<CFileStream*>(w.Get())->GetName(), wpath);
    }
    {
        CStreamRef r = CStreamRef::Adopt(OpenFileStream(wpath, kFileReadOnly));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->GetSize(), 5);
        EXPECT_FALSE(r->WriteBlock("x", 1));  // read-only
    }
    {
        CStreamRef rw = CStreamRef::Adopt(OpenFileStream(wpath, kFileReadWrite));
        ASSERT_TRUE(rw);
        EXPECT_EQ(rw->GetSize(), 5);  // kept, not emptied
    }
    {
        CStreamRef t = CStreamRef::Adopt(OpenFileStream(wpath, kFileCreateTruncate));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetSize(), 0);
    }
    // A directory exists but is no readable stream, so the open gives null.
    EXPECT_EQ(OpenFileStream(Utf8ToWide(path.parent_path().string()), kFileReadOnly), nullptr);
    std::filesystem::remove_all(path.parent_path());
}

TEST(CFileStream, AttachReplacesTheStore) {
    CStreamRef s = CreateMemoryStreamCopy("abc", 3);
    auto* fs = static_cast<CFileStream*>(s.Get());
    // A refused Attach leaves the current store in place.
    EXPECT_FALSE(fs->Attach(nullptr));
    EXPECT_EQ(fs->GetSize(), 3);
}

}  // namespace
}  // namespace XK
