// The contract with the cipher provider library that enciphers the parts of
// a protected package.
//
// The library lies outside the program and is loaded at run time from
// "<program folder>/oec/x86_64/liboeclibrary.so". It exports two C functions:
// kProviderFactoryExport makes a provider object, kProviderDeleteExport
// destroys it just before the library is unloaded. The library and this
// program call the object's operations by their position in the table below,
// so the order of the seventeen operations is part of the contract and must
// never change; the object is destroyed only through kProviderDeleteExport,
// which is why the interface has no virtual destructor (it would take two
// table slots of the Itanium ABI).
//
// Texts handed to the provider are byte strings: the parameter text in
// UTF-8, passwords in GB18030, certificate paths in UTF-8. GetInfo answers in
// GB2312.
//
// Threads: the program calls one provider object from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace XK {

// The size of the buffer handed to GetInfo, and the offsets of its five
// NUL-terminated GB2312 texts: name, company, version, protocol version,
// extension text.
constexpr size_t kProviderInfoSize = 1280;
constexpr size_t kProviderInfoStride = 256;
constexpr size_t kProviderInfoTexts = 5;

// The block buffer handed to Update: one input block of 4,096 bytes and
// room for the provider to grow it by one cipher block.
constexpr size_t kProviderBlockSize = 4096;
constexpr size_t kProviderBufferSize = 4128;

// Answers of Init.
constexpr int32_t kProviderReady = 0;
constexpr int32_t kProviderNeedsPassword = 2;
constexpr int32_t kProviderNeedsCertificate = 3;

class IEncryptProvider {
public:
    // 0: fills the zeroed buffer of kProviderInfoSize bytes with the five
    // texts; true when it did.
    virtual bool GetInfo(char* buffer) = 0;
    // 1 to 4: never called.
    virtual int32_t Reserved1() = 0;
    virtual int32_t Reserved2() = 0;
    virtual int32_t Reserved3() = 0;
    virtual int32_t Reserved4() = 0;
    // 5: a yes/no question of the provider's own (see CEncrypter::QueryProvider).
    virtual bool Query() = 0;
    // 6 to 8: never called.
    virtual int32_t Reserved6() = 0;
    virtual int32_t Reserved7() = 0;
    virtual int32_t Reserved8() = 0;
    // 9: a new context for one entry; encipher 1 to encipher, 0 to decipher.
    virtual int32_t NewContext(int32_t encipher) = 0;
    // 10: runs length input bytes through the context. *output points at the
    // caller's block buffer of kProviderBufferSize bytes, which holds the
    // input; the provider leaves its output there or points *output at
    // storage of its own, valid until its next call. Answers the number of
    // output bytes; a negative answer is a failure.
    virtual int32_t Update(int32_t context, const uint8_t* input, int32_t length, uint8_t** output,
                           int32_t encipher) = 0;
    // 11: the remaining output, delivered as by Update; the context ends.
    virtual int32_t Final(int32_t context, uint8_t** output, int32_t encipher) = 0;
    // 12: with a null buffer and size 0, the size in bytes of the current
    // parameter text (0: none); with a buffer of that size, fills it with the
    // UTF-8 text (no terminator needed) and answers the size.
    virtual int32_t GetParameters(char* buffer, int32_t size) = 0;
    // 13: takes the parameter text of the package; kProviderReady,
    // kProviderNeedsPassword, kProviderNeedsCertificate or a failure code.
    virtual int32_t Init(const char* parameters, int32_t length) = 0;
    // 14: true when the certificate (UTF-8 path, password bytes) opens the
    // package.
    virtual bool OpenWithCertificate(const char* path, const char* password, int32_t length) = 0;
    // 15: true when the password (GB18030 bytes) opens the package.
    virtual bool OpenWithPassword(const char* password, int32_t length) = 0;
    // 16: true when the accepted credentials allow a decrypted copy.
    virtual bool CanExport() = 0;

protected:
    IEncryptProvider() = default;
    // Destroyed only by the library's kProviderDeleteExport.
    ~IEncryptProvider() = default;
    IEncryptProvider(const IEncryptProvider&) = default;
    IEncryptProvider& operator=(const IEncryptProvider&) = default;
};

// The library's exports.
constexpr const char* kProviderFactoryExport = "GetOECLibrary";
constexpr const char* kProviderDeleteExport = "DeleteOEC";
using ProviderFactoryFunction = IEncryptProvider* (*)();
using ProviderDeleteFunction = void (*)(IEncryptProvider*);

// The folder of the running program (from /proc/self/exe); empty when it
// cannot be read.
std::wstring ProgramFolder();
// The provider library under a program folder:
// "<folder>/oec/x86_64/liboeclibrary.so"; empty for an empty folder.
std::wstring ProviderLibraryPath(const std::wstring& programFolder);

// Whether the file may be loaded as a provider library: an absolute path to
// a regular file that is owned by root or by this process's user, is
// writable by nobody else, and lies in a folder that nobody else can write
// either. dlopen("") would return the program itself and a relative path
// would be searched for, so both are refused. Symbolic links are followed
// first; resolved, when given, receives the real path that was checked (the
// one to load).
bool IsTrustedProviderFile(const std::wstring& path, std::string* resolved = nullptr);

}  // namespace XK
