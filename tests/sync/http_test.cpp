/*
 * Checks how a URL is cut into scheme, host, port and path, and what an HTTP request reports
 * before it has been started. The split cases run as a table whose rows hold the four parts worked
 * out by hand, and a second test feeds in parts too long for their fields. No server is needed,
 * because the only start tried here is refused for its null URL.
 */
#include "sync/http.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SplitCase {
    const char* url;
    const char* scheme;
    const char* host;
    int port;
    const char* path;
};

TEST(HttpSplitUrl, SplitsSchemeHostPortAndPath) {
    const SplitCase cases[] = {
        {"http://example.com/_trial/tiltora.php?a=1&b=2", "http", "example.com", 80,
         "/_trial/tiltora.php?a=1&b=2"},
        {"HTTP://Host-1.example:8080", "HTTP", "Host-1.example", 8080, ""},
        {"example.com/path", "HTTP", "example.com", 80, "/path"}, // no colon: scheme HTTP
        {"http:host/p", "http", "host", 80, "/p"},                // "//" is optional
        {"ftp://files/x", "ftp", "files", 80, "/x"},
        {"http://h:/p", "http", "h", 0, "/p"},                  // a colon without digits
        {"http://h:81x/p", "http", "h", 81, "/p"},              // leading digits only
        {"http://h:99999999999/p", "http", "h", 1000000, "/p"}, // saturates, never wraps
        {"http://h:1:2/p", "http", "h", 1, "/p"},
        {"http://127.0.0.1:9/~user/a%20b", "http", "127.0.0.1", 9, "/~user/a%20b"},
        {"http://h?q", "http", "h", 80, "?q"},
    };
    for (const SplitCase& row : cases) {
        SCOPED_TRACE(row.url);
        SHttpUrl parts;
        Http_SplitUrl(row.url, &parts);
        EXPECT_STREQ(row.scheme, parts.scheme);
        EXPECT_STREQ(row.host, parts.host);
        EXPECT_EQ(row.port, parts.port);
        EXPECT_STREQ(row.path, parts.path);
    }
}

TEST(HttpSplitUrl, CutsLongPartsToTheirFields) {
    // Each part is longer than its field keeps: 40, 300 and 2001 characters come back as 19, 255
    // and 1023. Cutting one part must not disturb the split of those behind it.
    const std::string scheme(40, 's');
    const std::string host(300, 'h');
    const std::string path = "/" + std::string(2000, 'p');
    SHttpUrl parts;
    Http_SplitUrl((scheme + "://" + host + path).c_str(), &parts);
    EXPECT_EQ(scheme.substr(0, 19), parts.scheme);
    EXPECT_EQ(host.substr(0, 255), parts.host);
    EXPECT_EQ(path.substr(0, 1023), parts.path);
}

TEST(HttpRequest, StartsIdleAndRefusesANullUrl) {
    CHttpRequest request;
    EXPECT_EQ(CHttpRequest::kIdle, request.state.load());
    EXPECT_EQ(0u, request.IsDone());
    // A refused start leaves the request idle, so there is no result to hand out either.
    EXPECT_EQ(0, request.Get(nullptr));
    EXPECT_EQ(CHttpRequest::kIdle, request.state.load());
    const uint8_t* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(0, request.GetResult(&data, &size));
}

} // namespace
