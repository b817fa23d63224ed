#pragma once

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

// This process's identifier (a test may give another).
int GetCurrentProcessId();
void SetCurrentProcessId(int ProcessId);

// Creates the flag file of that name in the runtime folder (mode 0600, a
// backslash in the name turned into "-") and keeps it open for the life of
// the process. Whether it existed is not looked at; false when it could not
// be made.
bool CreateRunningFlag(const std::string& Name);

// The channel of one name: each instance that listens owns a datagram socket
// <runtime>/calmora-channels/<name>/<process id>, reachable by the same user
// alone.
//
// Starts listening; returns the socket to wait on, -1 when it cannot be made.
// A socket left by a process of the same identifier that is gone is replaced.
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
