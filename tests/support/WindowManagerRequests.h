#pragma once

// Requests to the window manager about a window, sent as a pager, a panel
// or a key binding sends them: a client message to the root window. Link
// with xcb.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace TestSupport {

// Asks the window manager of Display to maximise Window (_NET_WM_STATE, both
// directions); false when the request could not be sent. The manager takes
// it before any request sent after this returns.
inline bool AskToMaximise(const std::string& Display, unsigned long Window) {
  xcb_connection_t* Connection = xcb_connect(Display.c_str(), nullptr);
  if (xcb_connection_has_error(Connection) != 0) {
    xcb_disconnect(Connection);
    return false;
  }
  const auto Atom = [&](const char* Name) {
    xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, static_cast<uint16_t>(std::strlen(Name)), Name),
        nullptr);
    xcb_atom_t Found = XCB_ATOM_NONE;
    if (Reply != nullptr)
      Found = Reply->atom;
    std::free(Reply);
    return Found;
  };
  xcb_client_message_event_t Message{};
  Message.response_type = XCB_CLIENT_MESSAGE;
  Message.format = 32;
  Message.window = static_cast<xcb_window_t>(Window);
  Message.type = Atom("_NET_WM_STATE");
  Message.data.data32[0] = 1; // add
  Message.data.data32[1] = Atom("_NET_WM_STATE_MAXIMIZED_VERT");
  Message.data.data32[2] = Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  Message.data.data32[3] = 2; // from a pager: the user's own request
  const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
  xcb_send_event(Connection, 0, Root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&Message));
  // A round trip: the server has passed the request on before this returns.
  std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
  const bool Sent = xcb_connection_has_error(Connection) == 0;
  xcb_disconnect(Connection);
  return Sent;
}

} // namespace TestSupport
