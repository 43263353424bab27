// The functions a seal provider library exports by name ("liboes.so"):
// provider information, seal lists, seals, signing attributes, digest,
// sign and verify. Every function answers an int, 0 for success; texts
// and data are byte buffers with int lengths.
//
// Outputs follow one pattern: the caller sets the length to 0 and calls
// with a null buffer to learn the length, then allocates length + 1 zeroed
// bytes and calls again with the same length variable, which then holds
// the bytes written. CallOesOutput does exactly that, and bounds what a
// provider can make the reader allocate or believe it wrote.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

extern "C" {

using OES_GetProviderInfo_Fn = int (*)(unsigned char* name, int* nameLength, unsigned char* company,
                                       int* companyLength, unsigned char* version, int* versionLength,
                                       unsigned char* extension, int* extensionLength);
using OES_GetSealList_Fn = int (*)(unsigned char* list, int* listLength);
using OES_GetUserSealList_Fn = int (*)(const unsigned char* userId, int userIdLength, unsigned char* list,
                                       int* listLength);
using OES_GetSeal_Fn = int (*)(const unsigned char* sealId, int sealIdLength, unsigned char* seal,
                               int* sealLength);
// The eleven outputs, in order: seal id, seal version, vendor, seal type,
// seal name (UTF-8), seal certificate (bytes), validity start, validity
// end, signing date, signer name (UTF-8), the seal's sign method.
using OES_GetSealInfo_Fn = int (*)(const unsigned char* seal, int sealLength, unsigned char* out1, int* length1,
                                   unsigned char* out2, int* length2, unsigned char* out3, int* length3,
                                   unsigned char* out4, int* length4, unsigned char* out5, int* length5,
                                   unsigned char* out6, int* length6, unsigned char* out7, int* length7,
                                   unsigned char* out8, int* length8, unsigned char* out9, int* length9,
                                   unsigned char* out10, int* length10, unsigned char* out11, int* length11);
using OES_GetText_Fn = int (*)(unsigned char* text, int* textLength);
using OES_GetSignDateTime_Fn = OES_GetText_Fn;
using OES_GetSignMethod_Fn = OES_GetText_Fn;
using OES_GetDigestMethod_Fn = OES_GetText_Fn;
using OES_Digest_Fn = int (*)(const unsigned char* data, int dataLength, const unsigned char* method,
                              int methodLength, unsigned char* digest, int* digestLength);
using OES_Sign_Fn = int (*)(const unsigned char* sealId, int sealIdLength, const unsigned char* property,
                            int propertyLength, const unsigned char* digest, int digestLength,
                            const unsigned char* method, int methodLength, const unsigned char* time,
                            int timeLength, unsigned char* value, int* valueLength);
// OES_Sign's first ten arguments, the extra text, two unused pairs (null,
// 0), then the output.
using OES_Sign_BM_Fn = int (*)(const unsigned char* sealId, int sealIdLength, const unsigned char* property,
                               int propertyLength, const unsigned char* digest, int digestLength,
                               const unsigned char* method, int methodLength, const unsigned char* time,
                               int timeLength, const unsigned char* extra, int extraLength,
                               const unsigned char* unused1, int unused1Length, const unsigned char* unused2,
                               int unused2Length, unsigned char* value, int* valueLength);
using OES_Verify_Fn = int (*)(const unsigned char* seal, int sealLength, const unsigned char* property,
                              int propertyLength, const unsigned char* digest, int digestLength,
                              const unsigned char* method, int methodLength, const unsigned char* time,
                              int timeLength, const unsigned char* value, int valueLength, int online);
using OES_Verify_BM_Fn = int (*)(const unsigned char* seal, int sealLength, const unsigned char* property,
                                 int propertyLength, const unsigned char* digest, int digestLength,
                                 const unsigned char* method, int methodLength, const unsigned char* time,
                                 int timeLength, const unsigned char* extra, int extraLength,
                                 const unsigned char* unused1, int unused1Length, const unsigned char* unused2,
                                 int unused2Length, const unsigned char* value, int valueLength, int online);
using OES_GetErrMessage_Fn = int (*)(int code, unsigned char* text, int* textLength);

}  // extern "C"

// Result codes the reader gives itself or gives meaning to.
inline constexpr int kOesOk = 0;
inline constexpr int kOesFunctionMissing = 1;
inline constexpr int kOesCancelled = 16;
// The provider answered a length the reader does not take: negative, past
// kMaxOesOutputBytes, or, after the second call, more than it was given.
inline constexpr int kOesBadLength = -100;

// The largest output a provider may hand over (seals with pictures, lists
// of many seals, signed values).
inline constexpr int kMaxOesOutputBytes = 64 * 1024 * 1024;

// Which call of the pattern answered the result.
enum class OesCallStage { kNone, kFirst, kSecond };

// The outputs of one function in the two-call pattern. call(buffers,
// lengths) is the provider function with its inputs bound, handed count
// buffers and length variables. The first call gets null buffers and
// lengths of 0; a nonzero result ends it there (stage kFirst, outputs
// empty). Otherwise each output gets length + 1 zeroed bytes and the same
// length variable for the second call, after which each output holds the
// bytes the provider says it wrote, whatever the second result (the caller
// decides whether a failed second call's bytes are used; stage kSecond).
// A length that is negative, past kMaxOesOutputBytes or, after the second
// call, past what was allocated answers kOesBadLength with empty outputs.
int CallOesOutputs(size_t count, const std::function<int(unsigned char** buffers, int** lengths)>& call,
                   std::vector<std::vector<uint8_t>>& outputs, OesCallStage* stage = nullptr);

// The same for a function with one output: call(buffer, length).
int CallOesOutput(const std::function<int(unsigned char*, int*)>& call, std::vector<uint8_t>& out,
                  OesCallStage* stage = nullptr);
