// The built-in issuer sets of the seal verifier: which certificates the
// issuer-check kinds 0 to 4 trust. This is configuration data. Only
// certificates the project can vouch for are shipped, after their real
// issuer certificates were checked against OpenSSL's chain rules (GM
// authorities sometimes issue without keyCertSign or CA basic
// constraints); none is shipped today, so every row is empty and its
// check fails.
#include "ofd/seal/OesIssuerSets_p.h"

#include <mutex>

namespace XK::oes {

namespace {

// Rows and their roles:
// 0: the SM2 root of the national tax authority's electronic certificates,
//    then its certificate management centre CA;
// 1: a certificate of a commercial SM2 CA, then that CA's self-signed root;
// 2, 3: a provincial SM2 CA, a government-service seal CA under it (two
//    issues of it, one per row), then the national SM2 root;
// 4: the root that issues the seals of the "Quenlark_OES" provider
//    (Base64 of PEM text).
const IssuerSetTable kShipped = {};

std::mutex g_mutex;
IssuerSetTable g_table = kShipped;

}  // namespace

IssuerSetTable CurrentIssuerSets() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_table;
}

}  // namespace XK::oes

namespace XK {

void SetIssuerSetsForTesting(int row, const std::vector<std::string>& certificatesBase64) {
    if (row < 0 || row >= oes::kIssuerSetRows) return;
    std::lock_guard<std::mutex> lock(oes::g_mutex);
    oes::g_table[static_cast<size_t>(row)] = certificatesBase64;
}

void ResetIssuerSetsForTesting() {
    std::lock_guard<std::mutex> lock(oes::g_mutex);
    oes::g_table = oes::kShipped;
}

}  // namespace XK
