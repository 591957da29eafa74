// The platform's network and file edge (platform_socket.h): Winsock and the
// Windows file calls on win32, POSIX sockets, dladdr and open natively.
#include "platform_socket.h"

namespace {

// IPv4 socket address as both systems lay it out: family, port and address
// in network byte order, eight bytes of padding.
struct SocketAddress {
    uint16_t family;
    // Both fields hold swapped values once MakeAddress has filled them, so they must pass through
    // NetworkOrder16 or NetworkOrder32 before being compared or shown.
    uint16_t port;
    uint32_t address;
    uint8_t zero[8];
};
static_assert(sizeof(SocketAddress) == 16, "sockaddr_in is 16 bytes");

constexpr uint16_t AddressFamilyInet = 2;  // AF_INET on both

// The swap is unconditional, so it yields network order on a little-endian machine: 8080 is 0x1F90
// and becomes 0x901F, which lies in memory as 1F 90.
uint16_t NetworkOrder16(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }
uint32_t NetworkOrder32(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Bind and send pass host-order values and rely on this one place to swap them; a caller that
// swapped first would end up with host order on the wire.
SocketAddress MakeAddress(uint32_t address, uint16_t port) {
    SocketAddress made = {
        .family = AddressFamilyInet,
        .port = NetworkOrder16(port),
        .address = NetworkOrder32(address),
        .zero = {0, 0, 0, 0, 0, 0, 0, 0},
    };
    return made;
}

// The folder part of a module's path: up to and with its last separator.
int FolderOf(char* path, int length, char separator) {
    // Walks back until the character before `end` is a separator: "C:\g\link.gau" becomes "C:\g\"
    // and gives 5. A slash counts on both systems. A path with no separator ends as an empty text
    // and 0, which callers take as failure.
    int end = length;
    while (end > 0 && path[end - 1] != separator && path[end - 1] != '/') --end;
    // When the path already ends in a separator this writes at path[length], so the buffer must be
    // longer than `length`; both callers check that first.
    path[end] = 0;
    return end;
}

}  // namespace

#if defined(_WIN32)

// The few Winsock and kernel calls the edge makes, declared as the system
// exports them.
extern "C" {
__declspec(dllimport) int __stdcall WSAStartup(uint16_t version, void* data);
__declspec(dllimport) int __stdcall WSACleanup(void);
__declspec(dllimport) int __stdcall WSAGetLastError(void);
__declspec(dllimport) PLATFORM_SOCKET __stdcall socket(int family, int type, int protocol);
__declspec(dllimport) int __stdcall bind(PLATFORM_SOCKET socket, const void* address, int length);
__declspec(dllimport) int __stdcall sendto(PLATFORM_SOCKET socket, const char* bytes, int length, int flags,
                                           const void* address, int address_length);
__declspec(dllimport) int __stdcall recvfrom(PLATFORM_SOCKET socket, char* bytes, int length, int flags, void* address,
                                             int* address_length);
__declspec(dllimport) int __stdcall closesocket(PLATFORM_SOCKET socket);
__declspec(dllimport) int __stdcall ioctlsocket(PLATFORM_SOCKET socket, long command, unsigned long* argument);

__declspec(dllimport) unsigned long __stdcall GetModuleFileNameA(void* module, char* path, unsigned long size);
__declspec(dllimport) void* __stdcall CreateFileA(const char* path, unsigned long access, unsigned long share,
                                                  void* security, unsigned long disposition, unsigned long flags,
                                                  void* template_file);
__declspec(dllimport) int __stdcall ReadFile(void* file, void* bytes, unsigned long size, unsigned long* read,
                                             void* overlapped);
__declspec(dllimport) unsigned long __stdcall GetFileType(void* file);
__declspec(dllimport) int __stdcall CloseHandle(void* file);

// The linker's name for the start of this module's own image, which is
// also its module handle.
extern char __ImageBase;
}

namespace {

constexpr int SocketDatagram = 2;            // SOCK_DGRAM
constexpr long NonBlockingIo = 0x8004667EL;  // FIONBIO
constexpr int MessageTooLong = 10040;        // WSAEMSGSIZE
constexpr unsigned long GenericRead = 0x80000000UL;
constexpr unsigned long ShareReadWrite = 0x3;  // FILE_SHARE_READ | FILE_SHARE_WRITE
constexpr unsigned long OpenExisting = 3;
constexpr unsigned long FileTypeDisk = 1;  // FILE_TYPE_DISK
// CreateFileA reports failure with all bits set, not with null, so a test against 0 would take a
// failed open for a good handle.
void* const InvalidHandle = reinterpret_cast<void*>(~static_cast<uintptr_t>(0));

// WSADATA is 400 bytes on win32; room to spare.
union NetworkData {
    uint8_t bytes[512];
    uint64_t align;
};
// WSAStartup needs somewhere to write its details; nothing here reads them afterwards.
NetworkData StartupData = {};

}  // namespace

// 0x0202 asks for Winsock 2.2. A failed start must not be followed by WSACleanup, which only
// balances successful ones.
bool PlatformNetworkStart(void) { return WSAStartup(0x0202, &StartupData) == 0; }
void PlatformNetworkStop(void) { WSACleanup(); }

PLATFORM_SOCKET PlatformUdpSocket(void) {
    PLATFORM_SOCKET made = socket(AddressFamilyInet, SocketDatagram, 0);
    if (made == PLATFORM_NO_SOCKET) return PLATFORM_NO_SOCKET;
    unsigned long non_blocking = 1;
    // A Winsock socket starts out blocking. If the mode cannot be changed the socket is closed
    // rather than handed out, since a receive on it could stall the caller.
    if (ioctlsocket(made, NonBlockingIo, &non_blocking) != 0) {
        closesocket(made);
        return PLATFORM_NO_SOCKET;
    }
    return made;
}

bool PlatformUdpBind(PLATFORM_SOCKET socket, uint32_t address, uint16_t port) {
    SocketAddress at = MakeAddress(address, port);
    return bind(socket, &at, sizeof at) == 0;
}

bool PlatformUdpSend(PLATFORM_SOCKET socket, uint32_t address, uint16_t port, const char* bytes, int length) {
    SocketAddress to = MakeAddress(address, port);
    // A datagram is sent whole or not at all, so anything but the full length, including the error
    // answer -1 when the send would block, counts as not sent.
    return sendto(socket, bytes, length, 0, &to, sizeof to) == length;
}

int PlatformUdpReceive(PLATFORM_SOCKET socket, char* buffer, int size, uint32_t* sender) {
    SocketAddress from = MakeAddress(0, 0);
    int from_length = sizeof from;
    int length = recvfrom(socket, buffer, size, 0, &from, &from_length);
    // Winsock fails with this code when the datagram exceeds the buffer, and the datagram is gone
    // by then. Other errors, an empty queue among them, count as nothing waiting. `sender` is
    // written only on success, and a length of 0 is a real, empty datagram.
    if (length < 0) return WSAGetLastError() == MessageTooLong ? PLATFORM_RECEIVE_TOO_LONG : PLATFORM_RECEIVE_NONE;
    *sender = NetworkOrder32(from.address);
    return length;
}

void PlatformCloseSocket(PLATFORM_SOCKET socket) {
    if (socket != PLATFORM_NO_SOCKET) closesocket(socket);
}

int PlatformModuleFolder(char* path, int size) {
    // A useful answer needs at least one character and the ending 0.
    if (size < 2) return 0;
    unsigned long length = GetModuleFileNameA(&__ImageBase, path, static_cast<unsigned long>(size));
    // A path cut to the buffer fills it exactly.
    if (length == 0 || length >= static_cast<unsigned long>(size)) return 0;
    return FolderOf(path, static_cast<int>(length), '\\');
}

int PlatformReadSmallFile(const char* path, char* bytes, int size) {
    // Sharing for read and write lets the open succeed while another program has the file open for
    // writing.
    void* file = CreateFileA(path, GenericRead, ShareReadWrite, 0, OpenExisting, 0, 0);
    if (file == InvalidHandle) return -1;
    int total = -1;
    // `total` stays -1 unless the handle is a disk file, so a pipe or device is refused without
    // being read, and still reaches CloseHandle.
    if (GetFileType(file) == FileTypeDisk) {
        total = 0;
        // One read may bring less than was asked. With size 100 and a 60-byte file the first pass
        // brings 60, the second 0, and the answer is 60. A longer file gives 100, so an answer
        // equal to `size` may mean a cut file. No ending 0 is added.
        while (total < size) {
            unsigned long read = 0;
            if (ReadFile(file, bytes + total, static_cast<unsigned long>(size - total), &read, 0) == 0) {
                // Bytes from earlier passes may remain in the buffer, but the answer is -1 and
                // they must not be used.
                total = -1;
                break;
            }
            if (read == 0) break;
            total += static_cast<int>(read);
        }
    }
    CloseHandle(file);
    return total;
}

#else

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The functions below copy one structure over the other byte for byte, which needs equal sizes.
static_assert(sizeof(sockaddr_in) == sizeof(SocketAddress), "one IPv4 address layout");

bool PlatformNetworkStart(void) { return true; }
void PlatformNetworkStop(void) {}

// Non-blocking mode is set as the socket is created, so there is no second step that could fail.
// The system's failure value, -1, is PLATFORM_NO_SOCKET itself.
PLATFORM_SOCKET PlatformUdpSocket(void) { return socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

bool PlatformUdpBind(PLATFORM_SOCKET socket, uint32_t address, uint16_t port) {
    SocketAddress at = MakeAddress(address, port);
    sockaddr_in system_at;
    memcpy(&system_at, &at, sizeof at);
    return bind(socket, reinterpret_cast<const sockaddr*>(&system_at), sizeof system_at) == 0;
}

bool PlatformUdpSend(PLATFORM_SOCKET socket, uint32_t address, uint16_t port, const char* bytes, int length) {
    SocketAddress to = MakeAddress(address, port);
    sockaddr_in system_to;
    memcpy(&system_to, &to, sizeof to);
    // MSG_NOSIGNAL makes a broken connection an error answer instead of a signal that could end
    // the host process.
    ssize_t sent = sendto(socket, bytes, static_cast<size_t>(length), MSG_DONTWAIT | MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&system_to), sizeof system_to);
    return sent == length;
}

int PlatformUdpReceive(PLATFORM_SOCKET socket, char* buffer, int size, uint32_t* sender) {
    sockaddr_in from;
    memset(&from, 0, sizeof from);
    socklen_t from_length = sizeof from;
    // MSG_TRUNC: the datagram's whole length, so a longer one is told apart.
    ssize_t length = recvfrom(socket, buffer, static_cast<size_t>(size), MSG_DONTWAIT | MSG_TRUNC,
                              reinterpret_cast<sockaddr*>(&from), &from_length);
    if (length < 0) return PLATFORM_RECEIVE_NONE;
    // With a 512-byte buffer and a 600-byte datagram, recvfrom stores 512 bytes, drops the rest
    // and answers 600, which lands here. A datagram of exactly 512 fits.
    if (length > size) return PLATFORM_RECEIVE_TOO_LONG;
    SocketAddress got;
    memcpy(&got, &from, sizeof got);
    *sender = NetworkOrder32(got.address);
    return static_cast<int>(length);
}

void PlatformCloseSocket(PLATFORM_SOCKET socket) {
    if (socket != PLATFORM_NO_SOCKET) close(socket);
}

int PlatformModuleFolder(char* path, int size) {
    Dl_info info;
    memset(&info, 0, sizeof info);
    // The function's own address tells dladdr which loaded object to name, so the answer is this
    // module and not the program that loaded it.
    if (dladdr(reinterpret_cast<void*>(&PlatformModuleFolder), &info) == 0 || info.dli_fname == 0) return 0;
    size_t length = strlen(info.dli_fname);
    // The length must stay below `size` because the copy below also takes the ending 0.
    if (size < 2 || length >= static_cast<size_t>(size)) return 0;
    memcpy(path, info.dli_fname, length + 1);
    return FolderOf(path, static_cast<int>(length), '/');
}

int PlatformReadSmallFile(const char* path, char* bytes, int size) {
    // O_NONBLOCK: opening a pipe put in the file's place returns at once,
    // and is then refused as not a regular file.
    int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return -1;
    struct stat status;
    int total = -1;
    // The check is made on the open descriptor, not the path, so the file examined is the file
    // read even if the path is replaced meanwhile.
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        total = 0;
        while (total < size) {
            ssize_t got = read(file, bytes + total, static_cast<size_t>(size - total));
            // A signal that arrives before any data is not a failure; the same read is tried
            // again.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                total = -1;
                break;
            }
            if (got == 0) break;
            total += static_cast<int>(got);
        }
    }
    close(file);
    return total;
}

#endif
