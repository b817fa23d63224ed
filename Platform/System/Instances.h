#pragma once

#include <cstdint>
#include <string>

// What running instances of the programs share: the per-user runtime folder,
// the running flags kept there, and a channel over which one instance tells
// every other one a short message.
namespace Platform {

// XDG_RUNTIME_DIR when it is an absolute path to a folder, else the private
// folder /tmp/calmora-<uid>/ (made with mode 0700; refused when another user
// owns it or others may enter it). With a trailing "/"; empty when there is
// none.
std::string GetRuntimeFolder();
// Test hook: the runtime folder to use instead (empty: the real one again).
void SetRuntimeFolder(const std::string& Folder);

// This process's identity among the running instances: a random number,
// never 0, made at its first use (a child made by fork makes its own). It
// names the process's sockets of the channels below, and its messages carry
// it to tell them from another instance's. Not the process id: processes in
// pid namespaces of their own share those.
std::uint64_t GetInstanceIdentity();
// Test hook: the identity to use instead (0: this process's own again).
void SetInstanceIdentity(std::uint64_t Identity);

// Creates the flag file of that name in the runtime folder (mode 0600, a
// backslash in the name turned into "-") and keeps it open for the life of
// the process. Whether it existed is not looked at; false when it could not
// be made.
bool CreateRunningFlag(const std::string& Name);

// The channel of one name: each instance that listens owns a datagram socket
// <runtime>/calmora-channels/<name>/<identity in 16 hex digits>, reachable
// by the same user alone.
//
// Starts listening; returns the socket to wait on, -1 when it cannot be made.
// The socket is made where no file is: a name taken (by chance) gives the
// process another identity while it listens on no channel, else no socket.
int OpenInstanceChannel(const std::string& ChannelName);
// Stops listening and removes the socket.
void CloseInstanceChannel(const std::string& ChannelName, int Socket);
// Sends Payload (up to 4096 bytes) to every other listener of the channel
// without waiting for it; sockets whose owner has gone are removed. Returns
// the number of listeners reached.
int BroadcastOnInstanceChannel(const std::string& ChannelName, const std::string& Payload);
// Reads one waiting datagram; false when none waits.
bool ReceiveFromInstanceChannel(int Socket, std::string& Payload);

} // namespace Platform
