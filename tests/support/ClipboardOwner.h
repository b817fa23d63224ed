#pragma once

// Another client of a test's X server that holds the clipboard, as another
// program would: it takes the CLIPBOARD selection with a text and hands the
// text, and the list of what it offers, to whoever asks, on a thread of its
// own, until it gives the clipboard up or goes; or, told to, it refuses
// every request while it holds the clipboard, as a program does whose data
// went, from the moment it takes the clipboard or later. Link with xcb.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {

// Answers Request as a clipboard holding Text does: the list of what it
// offers, or the text as UTF-8 or as STRING. Refused, or asked for anything
// else, it answers with no property.
inline void AnswerClipboardRequest(xcb_connection_t* Connection,
                                   const xcb_selection_request_event_t& Request, xcb_atom_t Targets,
                                   xcb_atom_t Utf8, const std::string& Text, bool Refused = false) {
  xcb_atom_t Property = Request.property != XCB_NONE ? Request.property : Request.target;
  if (Refused) {
    Property = XCB_NONE;
  } else if (Request.target == Targets) {
    const xcb_atom_t Offered[] = {Targets, Utf8, XCB_ATOM_STRING};
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Request.requestor, Property,
                        XCB_ATOM_ATOM, 32, 3, Offered);
  } else if (Request.target == Utf8 || Request.target == XCB_ATOM_STRING) {
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Request.requestor, Property,
                        Request.target, 8, static_cast<uint32_t>(Text.size()), Text.data());
  } else {
    Property = XCB_NONE;
  }
  xcb_selection_notify_event_t Notify{};
  Notify.response_type = XCB_SELECTION_NOTIFY;
  Notify.time = Request.time;
  Notify.requestor = Request.requestor;
  Notify.selection = Request.selection;
  Notify.target = Request.target;
  Notify.property = Property;
  xcb_send_event(Connection, 0, Request.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&Notify));
  xcb_flush(Connection);
}

class TClipboardOwner {
public:
  explicit TClipboardOwner(const std::string& Display) {
    MConnection = xcb_connect(Display.c_str(), nullptr);
    if (xcb_connection_has_error(MConnection) != 0) {
      xcb_disconnect(MConnection);
      MConnection = nullptr;
      return;
    }
    xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(MConnection)).data;
    MWindow = xcb_generate_id(MConnection);
    xcb_create_window(MConnection, XCB_COPY_FROM_PARENT, MWindow, Screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, Screen->root_visual, 0, nullptr);
    MClipboard = Atom("CLIPBOARD");
    MTargets = Atom("TARGETS");
    MUtf8 = Atom("UTF8_STRING");
    MWake = Atom("TEST_CLIPBOARD_OWNER_END");
    MServing = std::thread([this] { Serve(); });
  }
  ~TClipboardOwner() {
    if (MConnection == nullptr)
      return;
    // A message to its own window ends the serving thread's wait.
    xcb_client_message_event_t End{};
    End.response_type = XCB_CLIENT_MESSAGE;
    End.format = 32;
    End.window = MWindow;
    End.type = MWake;
    xcb_send_event(MConnection, 0, MWindow, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&End));
    xcb_flush(MConnection);
    MServing.join();
    xcb_destroy_window(MConnection, MWindow);
    xcb_disconnect(MConnection);
  }
  TClipboardOwner(const TClipboardOwner&) = delete;
  TClipboardOwner& operator=(const TClipboardOwner&) = delete;

  bool IsConnected() const { return MConnection != nullptr; }

  // Takes the clipboard with Text; Refusing: and refuses every request.
  void Take(const std::string& Text, bool Refusing = false) {
    {
      const std::lock_guard<std::mutex> Lock(MMutex);
      MText = Text;
      MRefusing = Refusing;
    }
    xcb_set_selection_owner(MConnection, MWindow, MClipboard, XCB_CURRENT_TIME);
    xcb_flush(MConnection);
  }
  // Goes on holding the clipboard, and refuses every request from now on, as
  // a program does whose data went: nobody is told.
  void Refuse() {
    const std::lock_guard<std::mutex> Lock(MMutex);
    MRefusing = true;
  }
  // Gives the clipboard up: nobody holds it then.
  void GiveUp() {
    xcb_set_selection_owner(MConnection, XCB_NONE, MClipboard, XCB_CURRENT_TIME);
    xcb_flush(MConnection);
  }

private:
  xcb_atom_t Atom(const char* Name) {
    xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
        MConnection,
        xcb_intern_atom(MConnection, 0, static_cast<uint16_t>(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t Atom = Reply != nullptr ? Reply->atom : XCB_NONE;
    std::free(Reply);
    return Atom;
  }

  void Serve() {
    while (xcb_generic_event_t* Event = xcb_wait_for_event(MConnection)) {
      const int Type = Event->response_type & 0x7f;
      if (Type == XCB_CLIENT_MESSAGE &&
          reinterpret_cast<xcb_client_message_event_t*>(Event)->type == MWake) {
        std::free(Event);
        return;
      }
      if (Type == XCB_SELECTION_REQUEST)
        Answer(*reinterpret_cast<xcb_selection_request_event_t*>(Event));
      std::free(Event);
    }
  }

  // Puts what Request asks for on the requestor's property and tells it.
  void Answer(const xcb_selection_request_event_t& Request) {
    std::string Text;
    bool Refusing = false;
    {
      const std::lock_guard<std::mutex> Lock(MMutex);
      Text = MText;
      Refusing = MRefusing;
    }
    AnswerClipboardRequest(MConnection, Request, MTargets, MUtf8, Text, Refusing);
  }

  xcb_connection_t* MConnection = nullptr;
  xcb_window_t MWindow = 0;
  xcb_atom_t MClipboard = 0, MTargets = 0, MUtf8 = 0, MWake = 0;
  std::mutex MMutex;
  std::string MText;
  bool MRefusing = false;
  std::thread MServing;
};

} // namespace TestSupport
