// The built-in issuer sets of the seal verifier (OesIssuerSets.cpp): five
// rows of up to three Base64 certificate texts; row 4's are PEM, the
// others DER.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace XK::oes {

inline constexpr int kIssuerSetRows = 5;
inline constexpr int kPemIssuerRow = 4;
using IssuerSetTable = std::array<std::vector<std::string>, kIssuerSetRows>;

// A copy of the table in force (the shipped one unless a test changed it).
IssuerSetTable CurrentIssuerSets();

}  // namespace XK::oes
