#pragma once
// Plain sockets for the tests' own peers (hostile services on loopback), the
// same code on Linux and on Windows: there Winsock is started once, and
// closeSocket, SHUT_RDWR/SHUT_WR and MSG_NOSIGNAL mean what they do on Linux;
// stopListening/closeListening end a listening socket on both.

#ifdef _WIN32
#include "WindowsApi.h"
#include <winsock2.h>
#include <ws2tcpip.h>

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0  // Windows raises no signal on a closed peer
#endif
#ifndef SHUT_RDWR
#define SHUT_RDWR SD_BOTH
#define SHUT_WR SD_SEND
#endif

namespace cf::test {
inline const bool kWinsockStarted = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();
// Winsock's handles are small numbers in practice: the tests keep them as int.
inline int closeSocket(int fd) {
    return ::closesocket(static_cast<SOCKET>(fd));
}
// Wakes a thread waiting in accept() on the listening socket: Winsock's
// shutdown does not, only closing it does (closeListening then has nothing
// left to do).
inline void stopListening(int fd) {
    ::closesocket(static_cast<SOCKET>(fd));
}
inline void closeListening(int) {}
}  // namespace cf::test

#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cf::test {
inline int closeSocket(int fd) {
    return ::close(fd);
}
// Wakes a thread waiting in accept() on the listening socket; closed after
// that thread has ended.
inline void stopListening(int fd) {
    ::shutdown(fd, SHUT_RDWR);
}
inline void closeListening(int fd) {
    ::close(fd);
}
}  // namespace cf::test
#endif
