// The WinSock layer on loopback: the connect outcomes a non-blocking client sees through
// select and SO_ERROR, the error codes, and the socket-set and address helpers.
#include "platform/win32/threads.h"
#include "platform/winsock/winsock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Starts the library before a test and stops it afterwards. The cleanup must succeed, so startups
// and cleanups have to balance inside each test.
class WinSock : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(0, WSAStartup(MAKEWORD(1, 1), &data));
        EXPECT_EQ(MAKEWORD(1, 1), data.wVersion);
    }
    void TearDown() override { EXPECT_EQ(0, WSACleanup()); }

    static sockaddr_in Loopback(u_short port) {
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    // A listening socket on 127.0.0.1 and its port.
    static SOCKET Listen(u_short* port) {
        SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Port 0 lets the system pick a free port, so tests do not collide with each other or with
        // other programs. getsockname can tell the number only after bind.
        sockaddr_in address = Loopback(0);
        // Passed in as the room available and overwritten with the size used.
        int length = sizeof(address);
        EXPECT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        EXPECT_EQ(0, listen(listener, SOMAXCONN));
        EXPECT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
        *port = ntohs(address.sin_port);
        return listener;
    }

    // With FIONBIO on, connect and recv return at once with WSAEWOULDBLOCK where they would
    // otherwise wait.
    static SOCKET NonBlockingSocket() {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long on = 1;
        EXPECT_EQ(0, ioctlsocket(s, FIONBIO, &on));
        return s;
    }

    // select over one socket in the sets asked for, 2 s at most.
    static int Select(SOCKET s, bool read, bool write, bool except, bool* inRead, bool* inWrite,
                      bool* inExcept) {
        // All three sets are cleared even when they are not passed to select, because the flags at
        // the end are read from all of them. A set that was not asked for therefore reports false.
        fd_set readSet, writeSet, exceptSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        FD_ZERO(&exceptSet);
        if (read)
            FD_SET(s, &readSet);
        if (write)
            FD_SET(s, &writeSet);
        if (except)
            FD_SET(s, &exceptSet);
        timeval timeout = {2, 0};
        // WinSock ignores the first argument, so 0 will do. The result is the number of ready
        // sockets, or 0 when the 2 seconds run out.
        const int result = select(0, read ? &readSet : nullptr, write ? &writeSet : nullptr,
                                  except ? &exceptSet : nullptr, &timeout);
        *inRead = FD_ISSET(s, &readSet) != 0;
        *inWrite = FD_ISSET(s, &writeSet) != 0;
        *inExcept = FD_ISSET(s, &exceptSet) != 0;
        return result;
    }
};

// Written without the fixture, since it needs the library in its unstarted state.
TEST(WinSockStartup, CallsBeforeStartupAreRefused) {
    EXPECT_EQ(SOCKET_ERROR, WSACleanup());
    EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
    EXPECT_EQ(INVALID_SOCKET, socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
    WSADATA data;
    // WSAStartup hands back its error code directly: before a successful start there is no library
    // state to ask. Version 1.0 is below what the layer accepts.
    EXPECT_EQ(WSAVERNOTSUPPORTED, WSAStartup(MAKEWORD(1, 0), &data));
    EXPECT_EQ(WSAEFAULT, WSAStartup(MAKEWORD(1, 1), nullptr));
    // A later version is answered with the one provided.
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    EXPECT_EQ(MAKEWORD(1, 1), data.wVersion);
    // One cleanup is enough, because the two refused startups above do not count.
    EXPECT_EQ(0, WSACleanup());
}

TEST_F(WinSock, NonBlockingConnectBecomesWritable) {
    u_short port = 0;
    SOCKET listener = Listen(&port);
    SOCKET client = NonBlockingSocket();
    const sockaddr_in target = Loopback(port);
    const int connected =
        connect(client, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    // On loopback the connection may be complete at once or still in progress, and both are
    // accepted. The select below settles either case.
    if (connected != 0) {
        EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
    }
    bool inRead, inWrite, inExcept;
    // A finished connect shows as writable; a failed one would show in the exception set.
    EXPECT_EQ(1, Select(client, false, true, true, &inRead, &inWrite, &inExcept));
    EXPECT_TRUE(inWrite);
    EXPECT_FALSE(inExcept);
    // Preset to -1 so that the 0 expected below has to come from getsockopt.
    int error = -1;
    int length = sizeof(error);
    EXPECT_EQ(0,
              getsockopt(client, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length));
    EXPECT_EQ(0, error);

    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_NE(INVALID_SOCKET, server);
    char byte = 0;
    EXPECT_EQ(SOCKET_ERROR, recv(client, &byte, 1, 0)); // nothing sent yet
    EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
    EXPECT_EQ(3, send(server, "abc", 3, 0));
    // send returning does not mean that the bytes have reached the other end, so select waits for
    // them before the reads.
    EXPECT_EQ(1, Select(client, true, false, true, &inRead, &inWrite, &inExcept));
    EXPECT_TRUE(inRead);
    char text[8] = {};
    // MSG_PEEK leaves the bytes queued, so the next recv gets the same three. The buffer was
    // zeroed, which ends the text after them.
    EXPECT_EQ(3, recv(client, text, sizeof(text), MSG_PEEK));
    EXPECT_EQ(3, recv(client, text, sizeof(text), 0));
    EXPECT_STREQ("abc", text);

    // The peer closing shows as readable, and recv then gives 0.
    EXPECT_EQ(0, closesocket(server));
    EXPECT_EQ(1, Select(client, true, false, false, &inRead, &inWrite, &inExcept));
    EXPECT_TRUE(inRead);
    EXPECT_EQ(0, recv(client, text, sizeof(text), 0));
    EXPECT_EQ(0, closesocket(client));
    EXPECT_EQ(0, closesocket(listener));
}

TEST_F(WinSock, RefusedConnectShowsInTheExceptionSet) {
    u_short port = 0;
    // Opening and closing a listener yields a port number that was free a moment ago, so the
    // connect has something to be refused by.
    SOCKET listener = Listen(&port);
    closesocket(listener); // nothing listens on the port now
    SOCKET client = NonBlockingSocket();
    const sockaddr_in target = Loopback(port);
    const int connected =
        connect(client, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    ASSERT_EQ(SOCKET_ERROR, connected);
    const int error = WSAGetLastError();
    // The refusal can come in two ways: later, through the exception set and SO_ERROR, or straight
    // from connect. Each branch expects WSAECONNREFUSED in its own place.
    if (error == WSAEWOULDBLOCK) {
        bool inRead, inWrite, inExcept;
        EXPECT_EQ(1, Select(client, false, true, true, &inRead, &inWrite, &inExcept));
        EXPECT_FALSE(inWrite);
        EXPECT_TRUE(inExcept);
        int pending = 0;
        int length = sizeof(pending);
        EXPECT_EQ(0, getsockopt(client, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending),
                                &length));
        EXPECT_EQ(WSAECONNREFUSED, pending);
    } else {
        EXPECT_EQ(WSAECONNREFUSED, error);
    }
    EXPECT_EQ(0, closesocket(client));
}

TEST_F(WinSock, SendToAGonePeerFailsWithoutASignal) {
    u_short port = 0;
    SOCKET listener = Listen(&port);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in target = Loopback(port);
    // A blocking connect finishes as soon as the listener's queue takes it, so one thread can
    // connect first and accept afterwards.
    ASSERT_EQ(0, connect(client, reinterpret_cast<const sockaddr*>(&target), sizeof(target)));
    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_NE(INVALID_SOCKET, server);
    closesocket(server);
    // The first sends may still be taken; the reset comes back on a later one. Without
    // MSG_NOSIGNAL the process would die of SIGPIPE here.
    int result = 0;
    // Up to 50 tries, 2 ms apart, give the reset time to arrive; the loop ends at the first failed
    // send.
    for (int attempt = 0; attempt < 50 && result != SOCKET_ERROR; ++attempt) {
        result = send(client, "x", 1, 0);
        Sleep(2);
    }
    EXPECT_EQ(SOCKET_ERROR, result);
    EXPECT_EQ(WSAECONNRESET, WSAGetLastError());
    closesocket(client);
    closesocket(listener);
}

TEST_F(WinSock, BadArgumentsGiveTheirCodes) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(INVALID_SOCKET, s);
    EXPECT_EQ(0, closesocket(s));
    // s keeps the number of a closed socket and is used as a stale one down to the second select.
    // Opening another socket in between could hand the same number out again and spoil those
    // checks.
    EXPECT_EQ(SOCKET_ERROR, closesocket(s));
    EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
    char byte;
    EXPECT_EQ(SOCKET_ERROR, recv(s, &byte, 1, 0));
    EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());

    const int ipv6 = 23; // AF_INET6: this layer speaks IPv4 only
    EXPECT_EQ(INVALID_SOCKET, socket(ipv6, SOCK_STREAM, 0));
    EXPECT_EQ(WSAEAFNOSUPPORT, WSAGetLastError());

    fd_set empty;
    FD_ZERO(&empty);
    timeval timeout = {0, 0};
    // A set with no sockets in it is an error in WinSock, where other systems would treat the call
    // as a plain sleep.
    EXPECT_EQ(SOCKET_ERROR, select(0, &empty, nullptr, nullptr, &timeout));
    EXPECT_EQ(WSAEINVAL, WSAGetLastError());
    fd_set stale;
    FD_ZERO(&stale);
    FD_SET(s, &stale);
    EXPECT_EQ(SOCKET_ERROR, select(0, &stale, nullptr, nullptr, &timeout));
    EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());

    SOCKET open = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long value = 1;
    EXPECT_EQ(SOCKET_ERROR, ioctlsocket(open, 0x4004667F, &value)); // FIONREAD: not provided
    EXPECT_EQ(WSAEINVAL, WSAGetLastError());
    sockaddr_in address = Loopback(1);
    // 8 bytes are too few for a sockaddr_in, which takes 16, so the length alone makes the address
    // invalid.
    EXPECT_EQ(SOCKET_ERROR, connect(open, reinterpret_cast<sockaddr*>(&address), 8));
    EXPECT_EQ(WSAEFAULT, WSAGetLastError());
    closesocket(open);
}

TEST_F(WinSock, SelectTimesOutWithEmptiedSets) {
    u_short port = 0;
    SOCKET listener = Listen(&port);
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(listener, &readSet);
    // 20000 microseconds, so 20 ms. A listener that nobody connects to is not readable, and its
    // entry must be gone after the timeout.
    timeval timeout = {0, 20000};
    EXPECT_EQ(0, select(0, &readSet, nullptr, nullptr, &timeout));
    EXPECT_EQ(0u, readSet.fd_count);
    closesocket(listener);
}

// The macros edit only the array and its count, so plain numbers stand in for sockets and the
// library need not be started.
TEST(WinSockSets, AddRemoveAndCapacity) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(5, &set);
    FD_SET(5, &set); // already in: no second entry
    FD_SET(9, &set);
    FD_SET(7, &set);
    EXPECT_EQ(3u, set.fd_count);
    // Removing 9 from 5, 9, 7 moves 7 down from index 2 to index 1; the order of the rest is kept.
    FD_CLR(9, &set);
    ASSERT_EQ(2u, set.fd_count);
    EXPECT_EQ(5u, set.fd_array[0]);
    EXPECT_EQ(7u, set.fd_array[1]);
    EXPECT_FALSE(FD_ISSET(9, &set));
    // A hundred more are offered to a set that holds two. The count must stop at FD_SETSIZE and
    // the surplus be dropped.
    for (SOCKET s = 100; s < 200; ++s)
        FD_SET(s, &set);
    EXPECT_EQ(static_cast<u_int>(FD_SETSIZE), set.fd_count);
}

TEST(WinSockAddresses, InetAddrReadsDottedForms) {
    // The expected address is written in host order. INADDR_NONE marks a text that has to be
    // refused.
    struct Case {
        const char* text;
        ULONG hostOrder;
    };
    // With fewer than four parts the last one fills the bytes that remain: "1.65535" is 1 followed
    // by the 24-bit value 0x00ffff, and "1.2.65536" fails because only 16 bits are left. A leading
    // 0x means hex and a leading 0 octal, so 017 is 15, 0250 is 168, and 08 is no number at all.
    const Case cases[] = {
        {"127.0.0.1", 0x7f000001},  {"10.1.2.3", 0x0a010203},
        {"1.2.3", 0x01020003},      {"1.65535", 0x0100ffff},
        {"16909060", 0x01020304},   {"0x7f.1", 0x7f000001},
        {"017.0.0.1", 0x0f000001},  {"0xC0.0250.0.1", 0xc0a80001},
        {"256.0.0.1", INADDR_NONE}, {"1.2.3.4.5", INADDR_NONE},
        {"", INADDR_NONE},          {"1.2.3.x", INADDR_NONE},
        {"08.0.0.1", INADDR_NONE},  {"1..2", INADDR_NONE},
        {"1.2.3.", INADDR_NONE},    {"1.2.65536", INADDR_NONE},
        {"localhost", INADDR_NONE}, {" 1.2.3.4", INADDR_NONE},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        const unsigned long address = inet_addr(row.text);
        if (row.hostOrder == INADDR_NONE) {
            EXPECT_EQ(INADDR_NONE, address);
        } else {
            EXPECT_EQ(row.hostOrder, ntohl(address));
        }
    }
}

TEST(WinSockAddresses, ByteOrderIsBigEndianOnTheWire) {
    const u_short port = htons(0x1234);
    // Looking at single bytes in memory gives the same answer on a host of either byte order.
    const unsigned char* portBytes = reinterpret_cast<const unsigned char*>(&port);
    EXPECT_EQ(0x12, portBytes[0]);
    EXPECT_EQ(0x34, portBytes[1]);
    const uint32_t address = static_cast<uint32_t>(htonl(0x7f000001));
    const unsigned char* addressBytes = reinterpret_cast<const unsigned char*>(&address);
    EXPECT_EQ(127, addressBytes[0]);
    EXPECT_EQ(1, addressBytes[3]);
    EXPECT_EQ(0x1234, ntohs(port));
}

TEST_F(WinSock, GetHostByNameGivesIpv4Addresses) {
    const hostent* host = gethostbyname("localhost");
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(AF_INET, host->h_addrtype);
    EXPECT_EQ(4, host->h_length);
    ASSERT_NE(nullptr, host->h_addr);
    ULONG address;
    // Copied out because h_addr is a char pointer, with no promise of alignment for a wider type.
    std::memcpy(&address, host->h_addr, sizeof(address));
    EXPECT_EQ(0x7fu, ntohl(address) >> 24); // somewhere in 127/8
    // The alias list exists but is empty: its first element is the terminator.
    EXPECT_EQ(nullptr, host->h_aliases[0]);
}

} // namespace
