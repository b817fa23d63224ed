#pragma once

// What one client of an X server asks of it, as the server itself records it
// (its RECORD extension): every request of the client, and which of them the
// server answered with a reply, which the client waits for (a round trip).
// Two connections of the test's own: one sets the recording up, the server
// streams the record over the other, read on a thread of its own. Link with
// xcb.

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// A request of the recorded client: its major opcode (an extension's from
// 128 up), the extension's request (its minor opcode), and whether the server
// answered it with a reply.
struct TRecordedRequest {
  std::uint8_t Major = 0;
  std::uint8_t Minor = 0;
  bool Answered = false;
};

class TServerRecord {
public:
  // Records the requests of the client that made the X resource Resource (a
  // window of it) on Display, from the making of this object on.
  TServerRecord(const std::string& Display, std::uint32_t Resource) {
    MControl = Connect(Display);
    MData = Connect(Display);
    if (MControl == nullptr || MData == nullptr)
      return;
    const xcb_query_extension_reply_t* Record = xcb_get_extension_data(MControl, &RecordId);
    const std::uint16_t Version[] = {1, 13};
    if (Record == nullptr || Record->present == 0 ||
        !Answered(MControl, Send(MControl, QueryVersion, Version, false)))
      return;
    // The requests, each after its sequence number, and the replies to every
    // kind of request.
    struct {
      std::uint32_t Context;
      std::uint8_t Header = FromClientSequence;
      std::uint8_t Pad[3] = {};
      std::uint32_t Clients = 1;
      std::uint32_t Ranges = 1;
      std::uint32_t Client;
      std::uint8_t CoreRequests[2] = {1, 127};
      std::uint8_t CoreReplies[2] = {1, 127};
      std::uint8_t ExtensionRequestsMajor[2] = {128, 255};
      std::uint16_t ExtensionRequestsMinor[2] = {0, 65535};
      std::uint8_t ExtensionRepliesMajor[2] = {128, 255};
      std::uint16_t ExtensionRepliesMinor[2] = {0, 65535};
      std::uint8_t Others[8] = {};
    } Create{.Context = xcb_generate_id(MControl), .Client = Resource};
    static_assert(sizeof(Create) == 16 + 4 + 24);
    xcb_generic_error_t* Refused =
        xcb_request_check(MControl, {Send(MControl, CreateContext, Create, true)});
    std::free(Refused);
    if (Refused != nullptr)
      return;
    MContext = Create.Context;
    // Once enabled, the context is answered by a reply that starts the
    // record, one for each piece of it, and one that ends it.
    const std::uint32_t Enable[] = {MContext};
    const unsigned Sequence = Send(MData, EnableContext, Enable, false);
    xcb_generic_reply_t* Start = WaitForPiece(Sequence);
    MRecording = Start != nullptr && Category(Start) == StartOfData;
    std::free(Start);
    if (MRecording)
      MReader = std::thread([this, Sequence] { Read(Sequence); });
  }
  ~TServerRecord() {
    const std::uint32_t Context[] = {MContext};
    if (MRecording) {
      std::free(xcb_request_check(MControl, {Send(MControl, DisableContext, Context, true)}));
      MReader.join();
    }
    if (MContext != 0)
      std::free(xcb_request_check(MControl, {Send(MControl, FreeContext, Context, true)}));
    for (xcb_connection_t* Connection : {MControl, MData})
      if (Connection != nullptr)
        xcb_disconnect(Connection);
  }
  TServerRecord(const TServerRecord&) = delete;
  TServerRecord& operator=(const TServerRecord&) = delete;

  // Whether the server records the client.
  bool IsRecording() const { return MRecording; }

  // The requests that the client made since the last Take (or the start), in
  // their order; Client is the recorded client's connection, on which a round
  // trip, not among them, marks where they end. None where the record did
  // not come through within ten seconds.
  std::optional<std::vector<TRecordedRequest>> Take(xcb_connection_t* Client) {
    const unsigned Mark = xcb_get_input_focus(Client).sequence;
    std::free(xcb_get_input_focus_reply(Client, {Mark}, nullptr));
    std::unique_lock<std::mutex> Lock(MMutex);
    const auto Marked = [&] {
      return std::any_of(MRequests.begin(), MRequests.end(), [&](const TNoted& Noted) {
        return (Noted.Sequence & 0xffff) == (Mark & 0xffff) && Noted.Request.Answered;
      });
    };
    if (!MNoted.wait_for(Lock, std::chrono::seconds(10), Marked))
      return std::nullopt;
    std::vector<TRecordedRequest> Taken;
    for (const TNoted& Noted : MRequests)
      if ((Noted.Sequence & 0xffff) != (Mark & 0xffff))
        Taken.push_back(Noted.Request);
    MRequests.clear();
    return Taken;
  }

private:
  static constexpr std::uint8_t QueryVersion = 0, CreateContext = 1, EnableContext = 5,
                                DisableContext = 6, FreeContext = 7;
  // The element header: each request after the client's sequence number.
  static constexpr std::uint8_t FromClientSequence = 4;
  // The categories of the record's pieces.
  static constexpr std::uint8_t FromServer = 0, FromClient = 1, StartOfData = 4, EndOfData = 5;
  static inline xcb_extension_t RecordId = {"RECORD", 0};

  struct TNoted {
    unsigned Sequence;
    TRecordedRequest Request;
  };

  static xcb_connection_t* Connect(const std::string& Display) {
    xcb_connection_t* Connection = xcb_connect(Display.c_str(), nullptr);
    if (xcb_connection_has_error(Connection) == 0)
      return Connection;
    xcb_disconnect(Connection);
    return nullptr;
  }

  // Sends the extension's request Minor whose body, after the request's
  // four-byte header, is Body; its sequence number. Void: one without a
  // reply, whose error is kept to be checked.
  template <class TBody>
  static unsigned Send(xcb_connection_t* Connection, std::uint8_t Minor, const TBody& Body,
                       bool Void) {
    std::vector<std::uint8_t> Bytes((4 + sizeof(Body) + 3) / 4 * 4);
    std::memcpy(Bytes.data() + 4, &Body, sizeof(Body));
    iovec Parts[3] = {{}, {}, {Bytes.data(), Bytes.size()}};
    const xcb_protocol_request_t Request = {1, &RecordId, Minor, static_cast<std::uint8_t>(Void)};
    return xcb_send_request(Connection, Void ? XCB_REQUEST_CHECKED : 0, Parts + 2, &Request);
  }

  static bool Answered(xcb_connection_t* Connection, unsigned Sequence) {
    void* Reply = xcb_wait_for_reply(Connection, Sequence, nullptr);
    std::free(Reply);
    return Reply != nullptr;
  }

  // The next piece of the record: another reply to the enabling request.
  xcb_generic_reply_t* WaitForPiece(unsigned Sequence) {
    return static_cast<xcb_generic_reply_t*>(xcb_wait_for_reply(MData, Sequence, nullptr));
  }
  static std::uint8_t Category(const xcb_generic_reply_t* Piece) { return Piece->pad0; }

  void Read(unsigned Sequence) {
    while (xcb_generic_reply_t* Piece = WaitForPiece(Sequence)) {
      const std::uint8_t Kind = Category(Piece);
      const auto* Data = reinterpret_cast<const std::uint8_t*>(Piece) + 32;
      const std::size_t Size = std::size_t{Piece->length} * 4;
      {
        const std::lock_guard<std::mutex> Lock(MMutex);
        if (Kind == FromClient)
          NoteRequests(Data, Size);
        else if (Kind == FromServer)
          NoteReplies(Data, Size);
      }
      MNoted.notify_all();
      std::free(Piece);
      if (Kind == EndOfData)
        return;
    }
  }

  // Requests, each after the client's sequence number of it.
  void NoteRequests(const std::uint8_t* Data, std::size_t Size) {
    for (std::size_t At = 0; At + 8 <= Size;) {
      std::uint32_t Sequence = 0;
      std::uint16_t Length = 0;
      std::memcpy(&Sequence, Data + At, 4);
      const std::uint8_t* Request = Data + At + 4;
      std::memcpy(&Length, Request + 2, 2);
      std::size_t Bytes = std::size_t{Length} * 4;
      // A large request (BIG-REQUESTS) gives its length in the next four
      // bytes.
      if (Length == 0 && At + 12 <= Size) {
        std::uint32_t Large = 0;
        std::memcpy(&Large, Request + 4, 4);
        Bytes = std::size_t{Large} * 4;
      }
      MRequests.push_back({Sequence, {Request[0], Request[1], false}});
      At += 4 + std::max<std::size_t>(Bytes, 4);
    }
  }

  // Replies: 32 bytes each and four for each unit of their length. A reply
  // names the low 16 bits of its request's sequence number.
  void NoteReplies(const std::uint8_t* Data, std::size_t Size) {
    for (std::size_t At = 0; At + 32 <= Size;) {
      std::uint16_t Sequence = 0;
      std::uint32_t Length = 0;
      std::memcpy(&Sequence, Data + At + 2, 2);
      std::memcpy(&Length, Data + At + 4, 4);
      for (auto Noted = MRequests.rbegin(); Noted != MRequests.rend(); ++Noted)
        if ((Noted->Sequence & 0xffff) == Sequence) {
          Noted->Request.Answered = true;
          break;
        }
      At += 32 + std::size_t{Length} * 4;
    }
  }

  xcb_connection_t* MControl = nullptr;
  xcb_connection_t* MData = nullptr;
  std::uint32_t MContext = 0;
  bool MRecording = false;
  std::mutex MMutex;
  std::condition_variable MNoted;
  std::vector<TNoted> MRequests;
  std::thread MReader;
};

} // namespace TestSupport
