// Checks that a PKCS#12 file (".pfx", ".p12") opens with a password, so that
// a certificate dialog can refuse a wrong choice at once. Files with the old
// PKCS#12 ciphers are read through OpenSSL's legacy provider. Nothing of
// the file stays in memory: key, certificate and bytes are released and
// wiped at once.
//
// Both functions may run on any thread.
#pragma once

#include <cstddef>
#include <string>

#include "ofd/package/IFileStream.h"

namespace XK {

// 0 when the stream holds a PKCS#12 structure that the password (the first
// length bytes, up to an embedded NUL) opens; -2 when it holds one that the
// password does not open (its integrity check fails, or it cannot be parsed
// with it); -1 for a null stream or data that is no PKCS#12 structure.
int CheckPfxPassword(IFileStream* stream, const char* password, size_t length);
// The same for a file; -1 when it cannot be opened.
int CheckPfxFilePassword(const std::wstring& path, const char* password, size_t length);

}  // namespace XK
