/*
 * Checks how DNS-SD printer URIs are split into service name, type, domain and scheme, and how a
 * resolved host, port and path are turned back into a URI that an IPP client can connect to.
 */
#include "print/DnssdResolve.h"

#include <gtest/gtest.h>

namespace {

TEST(DnssdResolveTest, ServiceNamesOfCupsUris) {
    struct Case {
        const char* uri;
        bool service;
        const char* name;
        const char* type;
        const char* domain;
        const char* scheme;
    };
    // In the third case %5C decodes to a backslash, then \032 is byte 32, a space; the 3 after it
    // is literal, so the name is "Floor 3.A".
    const Case cases[] = {
        {"ipps://kr-ipp._ipps._tcp.local/", true, "kr-ipp", "_ipps._tcp", "local", "ipps"},
        {"ipp://Office%20Printer._ipp._tcp.local./", true, "Office Printer", "_ipp._tcp", "local", "ipp"},
        // DNS-SD escapes: a byte in decimal, a dot kept in the label.
        {"ipp://Floor%5C0323%5C.A._ipp._tcp.example.com/", true, "Floor 3.A", "_ipp._tcp", "example.com", "ipp"},
        {"ipp://192.168.1.20:631/ipp/print", false, "", "", "", ""},
        {"ipp://printer.local/ipp/print", false, "", "", "", ""},
        {"not a uri", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        DnssdService service;
        ASSERT_EQ(ParseDnssdUri(QString::fromUtf8(c.uri), service), c.service);
        if (!c.service) continue;
        EXPECT_EQ(service.name, QString::fromUtf8(c.name));
        EXPECT_EQ(service.type, QString::fromUtf8(c.type));
        EXPECT_EQ(service.domain, QString::fromUtf8(c.domain));
        EXPECT_EQ(service.scheme, QString::fromUtf8(c.scheme));
    }
}

TEST(DnssdResolveTest, PrinterUrisFromTheAnswer) {
    DnssdService ipps{"kr-ipp", "_ipps._tcp", "local", "ipps"};
    EXPECT_EQ(PrinterUriFor(ipps, "127.0.0.1", 8631, "ipp/print"), "ipps://127.0.0.1:8631/ipp/print");
    DnssdService ipp{"kr-ipp", "_ipp._tcp", "local", "ipp"};
    // An IPv6 address needs brackets, or its colons would run into the port; an empty path becomes
    // a single slash.
    EXPECT_EQ(PrinterUriFor(ipp, "fe80::1", 631, ""), "ipp://[fe80::1]:631/");
    EXPECT_EQ(PrinterUriFor(ipp, "10.0.0.5", 631, "/printers/a b"), "ipp://10.0.0.5:631/printers/a%20b");
}

}  // namespace
