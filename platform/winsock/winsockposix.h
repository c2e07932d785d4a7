// The POSIX side of the WinSock layer. winsock.cpp holds WinSock's rules (error codes,
// socket sets, the connect state); this file is the only one that sees the BSD socket
// headers, whose names (sockaddr, select, fd_set, ...) clash with WinSock's own. Only
// plain integer types cross this line. Failures return -1 and give the errno value.
#pragma once

#include <cstdint>

namespace PosixSocket {

// An IPv4 TCP socket, close-on-exec; the descriptor or -1.
int OpenTcp(int* error);
int Close(int fd);

int SetNonBlocking(int fd, bool nonBlocking, int* error);
bool IsNonBlocking(int fd);

// Addresses and ports are in network byte order, as WinSock's sockaddr_in holds them.
int Connect(int fd, uint32_t address, uint16_t port, int* error);
int Bind(int fd, uint32_t address, uint16_t port, int* error);
int Listen(int fd, int backlog, int* error);
// The accepted socket is non-blocking when the listener is (WinSock's inheritance).
int Accept(int fd, uint32_t* address, uint16_t* port, int* error);
int GetSockName(int fd, uint32_t* address, uint16_t* port, int* error);

// The pending error of the socket (SO_ERROR), which reading clears; -1 when it cannot
// be read.
int TakePendingError(int fd, int* error);

// Sends never raise SIGPIPE. peek leaves the received bytes queued.
long Send(int fd, const void* data, unsigned long length, int* error);
long Receive(int fd, void* data, unsigned long length, bool peek, int* error);

struct PollEntry {
    int fd;
    bool wantRead;
    bool wantWrite;
    bool wantUrgent;
    // Filled by Poll.
    bool readable;
    bool writable;
    bool urgent;
    bool failed;  // error or hang-up on the connection
    bool invalid; // not an open descriptor
};

// Waits until an entry is ready or timeoutMs passes (-1: no limit); restarts itself
// after a signal with the time that is left. The number of ready entries, 0 on time-out,
// -1 on error.
int Poll(PollEntry* entries, int count, int timeoutMs, int* error);

// Name lookup of IPv4 addresses. Fills at most maxAddresses addresses (network order)
// and the canonical name (NUL-terminated, cut to nameCapacity); returns the address
// count, or -1 with *lookupError one of the values below.
enum LookupError { LookupNotFound = 1, LookupTryAgain = 2, LookupNoRecovery = 3, LookupNoData = 4 };
int LookupHost(const char* name, uint32_t* addresses, int maxAddresses, char* canonicalName,
               int nameCapacity, int* lookupError);

} // namespace PosixSocket
