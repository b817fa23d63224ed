#pragma once

// Another program that fights over the clipboard, as a second editor whose
// user cuts, copies and pastes at speed does: in a process of its own it
// takes the CLIPBOARD selection again and again, asks whoever holds it for
// what it offers and for its text, and hands out its own text, until the test
// lets it go. As such a program does, it refuses a request made before it
// took the clipboard: a paste begun just before it took it gets nothing. The
// program under test sees the server's clock move as its user's keys would
// move it (a property changed on its window is an event with the server's
// time), so that it can take the clipboard back. Link with xcb.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/ClipboardOwner.h"
#include "tests/support/OtherProcess.h"

namespace TestSupport {

class TClipboardFight {
public:
  // Window: the X window of the program under test.
  TClipboardFight(const std::string& Display, std::uint32_t Window)
      : MProcess([Display, Window] { return Start(Display, Window); },
                 TOtherProcess::CLOSE_INHERITED) {}

  // Whether the other program connected to the display and fights.
  bool IsFighting() const { return MProcess.BodySucceeded(); }

private:
  struct TFighter {
    xcb_connection_t* Connection;
    xcb_window_t Window = 0;
    xcb_window_t Other;
    xcb_atom_t Clipboard = 0, Targets = 0, Utf8 = 0, Pasted = 0, Tick = 0;
    xcb_timestamp_t Owned = 0;
    std::uint32_t Round = 0;
    const std::string Text = "from the other program";

    xcb_atom_t Atom(const char* Name) {
      xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
          Connection,
          xcb_intern_atom(Connection, 0, static_cast<uint16_t>(std::strlen(Name)), Name), nullptr);
      const xcb_atom_t Atom = Reply != nullptr ? Reply->atom : XCB_NONE;
      std::free(Reply);
      return Atom;
    }

    // Handles what came; with Until, waits for the server's time of a
    // property changed on the own window, which it gives back.
    xcb_timestamp_t Serve(bool Until) {
      while (true) {
        xcb_generic_event_t* Event =
            Until ? xcb_wait_for_event(Connection) : xcb_poll_for_event(Connection);
        if (Event == nullptr)
          return 0;
        const int Type = Event->response_type & 0x7f;
        xcb_timestamp_t Time = 0;
        if (Type == XCB_SELECTION_REQUEST)
          Answer(*reinterpret_cast<xcb_selection_request_event_t*>(Event));
        else if (Type == XCB_PROPERTY_NOTIFY &&
                 reinterpret_cast<xcb_property_notify_event_t*>(Event)->window == Window)
          Time = reinterpret_cast<xcb_property_notify_event_t*>(Event)->time;
        std::free(Event);
        if (Until && Time != 0)
          return Time;
      }
    }

    void Answer(const xcb_selection_request_event_t& Request) {
      // A request made before this program took the clipboard is refused.
      AnswerClipboardRequest(Connection, Request, Targets, Utf8, Text,
                             Request.time != XCB_CURRENT_TIME && Request.time < Owned);
    }

    // The other program's user presses a key: its clock moves.
    void TickOther() {
      xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Other, Tick, XCB_ATOM_CARDINAL, 32, 1,
                          &Round);
      xcb_flush(Connection);
    }

    // Takes the clipboard as of the server's time now.
    void Take() {
      xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Window, Tick, XCB_ATOM_CARDINAL, 32, 1,
                          &Round);
      xcb_flush(Connection);
      Owned = Serve(true);
      xcb_set_selection_owner(Connection, Window, Clipboard, Owned);
      xcb_flush(Connection);
    }

    void Fight() {
      xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data;
      Window = xcb_generate_id(Connection);
      const uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
      xcb_create_window(Connection, XCB_COPY_FROM_PARENT, Window, Screen->root, 0, 0, 1, 1, 0,
                        XCB_WINDOW_CLASS_INPUT_ONLY, Screen->root_visual, XCB_CW_EVENT_MASK, &Mask);
      Clipboard = Atom("CLIPBOARD");
      Targets = Atom("TARGETS");
      Utf8 = Atom("UTF8_STRING");
      Pasted = Atom("TEST_CLIPBOARD_FIGHT");
      Tick = Atom("TEST_CLIPBOARD_FIGHT_TICK");
      for (;; ++Round) {
        // Mostly its copy, then its user's key; now and then the key first.
        if (Round % 4 == 0) {
          TickOther();
          Take();
        } else {
          Take();
          TickOther();
        }
        // And its paste, from whoever holds the clipboard by then.
        xcb_convert_selection(Connection, Window, Clipboard, Utf8, Pasted, XCB_CURRENT_TIME);
        xcb_flush(Connection);
        for (int Wait = 0; Wait < 4; ++Wait) {
          Serve(false);
          std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        if (xcb_connection_has_error(Connection) != 0)
          return;
      }
    }
  };

  // In the other process: the fight runs on a thread of its own while the
  // process waits to be let go.
  static bool Start(const std::string& Display, std::uint32_t Other) {
    xcb_connection_t* Connection = xcb_connect(Display.c_str(), nullptr);
    if (xcb_connection_has_error(Connection) != 0)
      return false;
    std::thread([Connection, Other] {
      TFighter Fighter{Connection, 0, Other};
      Fighter.Fight();
    }).detach();
    return true;
  }

  TOtherProcess MProcess;
};

} // namespace TestSupport
