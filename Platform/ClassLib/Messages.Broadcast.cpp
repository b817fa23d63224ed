// Messages broadcast to the forms of every running instance.
#include <QSocketNotifier>

#include <memory>
#include <vector>

#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Messages.h"
#include "Platform/System/Instances.h"
#include "Platform/System/Registry.h"

namespace ClassLib {

namespace {

const char* const ChannelName = "messages";

struct TChannel {
  int Socket = -1;
  std::unique_ptr<QSocketNotifier> Notifier;
};
TChannel Channel;

// The payload: the message's name, then WParam and LParam in decimal, each
// part ended by NUL.
std::string EncodeMessage(const std::string& Name, std::uintptr_t WParam, std::intptr_t LParam) {
  std::string Payload = Name;
  Payload += '\0';
  Payload += std::to_string(WParam);
  Payload += '\0';
  Payload += std::to_string(LParam);
  Payload += '\0';
  return Payload;
}

bool DecodeMessage(const std::string& Payload, std::string& Name, std::uintptr_t& WParam,
                   std::intptr_t& LParam) {
  std::vector<std::string> Parts;
  std::size_t Start = 0;
  for (std::size_t At = Payload.find('\0'); At != std::string::npos;
       Start = At + 1, At = Payload.find('\0', Start))
    Parts.push_back(Payload.substr(Start, At - Start));
  if (Parts.size() != 3 || Parts[0].empty() || Start != Payload.size())
    return false;
  Name = Parts[0];
  try {
    std::size_t Used = 0;
    WParam = static_cast<std::uintptr_t>(std::stoull(Parts[1], &Used));
    if (Used != Parts[1].size())
      return false;
    LParam = static_cast<std::intptr_t>(std::stoll(Parts[2], &Used));
    return Used == Parts[2].size();
  } catch (...) {
    return false;
  }
}

void DeliverToForms(unsigned Msg, std::uintptr_t WParam, std::intptr_t LParam) {
  if (Screen == nullptr)
    return;
  std::vector<TCustomForm*> Forms;
  for (int Index = 0; Index < Screen->GetFormCount(); ++Index)
    Forms.push_back(Screen->GetForm(Index));
  for (TCustomForm* Form : Forms) {
    // A form that an earlier one's handler freed is no longer on the screen.
    bool Present = false;
    for (int Index = 0; Index < Screen->GetFormCount(); ++Index)
      Present = Present || Screen->GetForm(Index) == Form;
    if (Present)
      RunAsEvent(Form, [&] { Form->Perform(Msg, WParam, LParam); });
  }
}

} // namespace

void BroadcastMessage(unsigned Msg, std::uintptr_t WParam, std::intptr_t LParam) {
  const std::string Name = GetRegisteredMessageName(Msg);
  // Another instance reads what the message announces: it leaves once the
  // registry's changes made before it are in the file.
  if (!Name.empty())
    Platform::AfterRegistryBatch([Payload = EncodeMessage(Name, WParam, LParam)] {
      Platform::BroadcastOnInstanceChannel(ChannelName, Payload);
    });
  DeliverToForms(Msg, WParam, LParam);
}

void ReceiveBroadcasts() {
  if (Channel.Socket == -1)
    return;
  std::string Payload;
  while (Platform::ReceiveFromInstanceChannel(Channel.Socket, Payload)) {
    std::string Name;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    // Anything else on the socket is not a message of ours: dropped.
    if (DecodeMessage(Payload, Name, WParam, LParam))
      DeliverToForms(RegisterWindowMessage(Name), WParam, LParam);
  }
}

void StartMessageChannel() {
  if (Channel.Socket != -1)
    return;
  Channel.Socket = Platform::OpenInstanceChannel(ChannelName);
  // Without a channel this instance hears no other one; it still runs.
  if (Channel.Socket == -1)
    return;
  Channel.Notifier = std::make_unique<QSocketNotifier>(Channel.Socket, QSocketNotifier::Read);
  QObject::connect(Channel.Notifier.get(), &QSocketNotifier::activated,
                   [] { ReceiveBroadcasts(); });
}

void StopMessageChannel() {
  Channel.Notifier.reset();
  Platform::CloseInstanceChannel(ChannelName, Channel.Socket);
  Channel.Socket = -1;
}

} // namespace ClassLib
