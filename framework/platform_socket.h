// The platform's network and file edge, as the link module reaches the
// world outside the panel: UDP sockets that never block (Winsock on win32,
// POSIX sockets natively), the folder the module was loaded from, and a
// small file read whole. Plain functions over plain values: no allocation,
// no C runtime on win32, every failure an answer rather than a crash.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
typedef uintptr_t PLATFORM_SOCKET;  // the system's SOCKET
#define PLATFORM_NO_SOCKET (~static_cast<PLATFORM_SOCKET>(0))
#else
typedef int PLATFORM_SOCKET;  // a file descriptor
#define PLATFORM_NO_SOCKET (-1)
#endif

// What PlatformUdpReceive answers besides a datagram's length.
#define PLATFORM_RECEIVE_NONE (-1)      // nothing waiting, or the socket failed
#define PLATFORM_RECEIVE_TOO_LONG (-2)  // a datagram longer than the buffer, taken and lost

// The system's network for this module's life (WSAStartup on win32); false
// when it cannot start, and then no socket opens. Every true is matched by
// one PlatformNetworkStop.
bool PlatformNetworkStart(void);
void PlatformNetworkStop(void);

// A UDP socket made non-blocking, or PLATFORM_NO_SOCKET.
PLATFORM_SOCKET PlatformUdpSocket(void);
// Binds it to an IPv4 address and port, both in host byte order.
bool PlatformUdpBind(PLATFORM_SOCKET socket, uint32_t address, uint16_t port);
// Sends one datagram at once or not at all; false when it did not go.
bool PlatformUdpSend(PLATFORM_SOCKET socket, uint32_t address, uint16_t port, const char* bytes, int length);
// Takes one waiting datagram into the buffer: its length and its sender's
// address (host byte order), or PLATFORM_RECEIVE_NONE or
// PLATFORM_RECEIVE_TOO_LONG. Never waits.
int PlatformUdpReceive(PLATFORM_SOCKET socket, char* buffer, int size, uint32_t* sender);
// Nothing for PLATFORM_NO_SOCKET.
void PlatformCloseSocket(PLATFORM_SOCKET socket);

// The folder of the module holding this code, with its trailing separator,
// as a text ended by a 0 byte: its length, or 0 when it cannot be told or
// does not fit in `size` bytes.
int PlatformModuleFolder(char* path, int size);
// Reads the start of a regular file into `bytes`: the number of bytes read
// (at most `size`), or -1 when there is no such file or it cannot be read.
// Never waits on a pipe or a device.
int PlatformReadSmallFile(const char* path, char* bytes, int size);
