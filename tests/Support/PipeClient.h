#pragma once
// A client of the level-editor pipe: one connection per message, as the editor sends them.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qrn::test {

// A connection to the pipe's socket; -1 when it could not connect.
inline int ConnectToPipe(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends the message on a connection of its own; false when it could not.
inline bool SendToPipe(const std::string& path, const std::string& message)
{
    const int fd = ConnectToPipe(path);
    if (fd < 0)
        return false;
    const bool sent = send(fd, message.data(), message.size(), 0) == static_cast<ssize_t>(message.size());
    close(fd);
    return sent;
}

} // namespace qrn::test
