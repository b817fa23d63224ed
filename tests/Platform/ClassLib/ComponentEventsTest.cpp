#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <string>

#include "Controls/FormStateSaver.h"
#include "Controls/RegistryKey.h"
#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/Registry.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "Platform/System/Registry.h"
#include "tests/Platform/ClassLib/MouseInput.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WatchedComponent.h"

using namespace ClassLib;
using TestSupport::TWatched;

namespace {

using ComponentEvents = TestSupport::TGuiTest;

// A shown form of its own for each case of a table.
TestSupport::TOwned<TForm> ShownForm() {
  TestSupport::TOwned<TForm> Form(new TForm(nullptr));
  Form->SetClientWidth(400);
  Form->SetClientHeight(300);
  Form->Show();
  return Form;
}

// Sets Event to run Handler whatever its arguments, or clears it for an
// empty Handler.
template <class... A> void SetHandler(TEvent<void(A...)>& Event, std::function<void()> Handler) {
  if (Handler)
    Event = [Handler](A...) { Handler(); };
  else
    Event = nullptr;
}

// A component made on the shown Form of its own, telling when it is deleted;
// the way to set its event to run a handler (or to clear it); and the way
// the program raises that event.
struct TEventCase {
  const char* Event;
  std::function<TComponent*(TForm& Form, bool& Deleted)> Make;
  std::function<void(TComponent* Sender, std::function<void()> Handler)> Bind;
  std::function<void(TForm& Form, TComponent* Sender)> Raise;
};

TEdit* AddEdit(TForm& Form, const std::string& Name) {
  auto* Edit = new TEdit(&Form);
  Edit->SetName(Name);
  Edit->SetParent(&Form);
  return Edit;
}

// Pages of two sheets on Form, an edit on the first one, which has the
// keyboard.
TPageControl* MakePages(TForm& Form, TPageControl* Pages) {
  Pages->SetBounds(0, 0, 300, 200);
  Pages->SetParent(&Form);
  for (const char* Name : {"First", "Second"}) {
    auto* Sheet = new TTabSheet(&Form);
    Sheet->SetCaption(Name);
    Sheet->SetPageControl(Pages);
  }
  Pages->SetActivePage(Pages->GetPage(0));
  TEdit* Edit = AddEdit(Form, "OnPage");
  Edit->SetParent(Pages->GetPage(0));
  Edit->SetFocus();
  return Pages;
}

TPageControl* MakePages(TForm& Form, bool& Deleted) {
  return MakePages(Form, new TWatched<TPageControl>(&Form, Deleted));
}

// Lets the loop run once the event is over, when a component freed within it
// is deleted; frees it still when it was not.
void ExpectDeletedOnceTheEventIsOver(TApplication& App, const bool& Deleted,
                                     TComponent* Component) {
  App.ProcessMessages();
  EXPECT_TRUE(Deleted) << "deleted once the event was over";
  if (!Deleted)
    Component->Free();
}

const TEventCase EventCases[] = {
    {"OnChange of an edit whose text code sets",
     [](TForm& Form, bool& Deleted) -> TComponent* {
       auto* Edit = new TWatched<TEdit>(&Form, Deleted);
       Edit->SetParent(&Form);
       return Edit;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TEdit*>(Sender)->OnChange, Handler);
     },
     [](TForm&, TComponent* Sender) { static_cast<TEdit*>(Sender)->SetText("x"); }},
    {"OnChange of a rich edit whose text code sets",
     [](TForm& Form, bool& Deleted) -> TComponent* {
       auto* Edit = new TWatched<TRichEdit>(&Form, Deleted);
       Edit->SetParent(&Form);
       return Edit;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TRichEdit*>(Sender)->OnChange, Handler);
     },
     [](TForm&, TComponent* Sender) { static_cast<TRichEdit*>(Sender)->SetText("x"); }},
    {"OnChanging of pages turned by Ctrl+Tab",
     [](TForm& Form, bool& Deleted) -> TComponent* { return MakePages(Form, Deleted); },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TPageControl*>(Sender)->OnChanging, Handler);
     },
     [](TForm& Form, TComponent*) { Testing::PressKey(&Form, VK_TAB, {ssCtrl}); }},
    {"OnChange of pages turned by Ctrl+Tab",
     [](TForm& Form, bool& Deleted) -> TComponent* { return MakePages(Form, Deleted); },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TPageControl*>(Sender)->OnChange, Handler);
     },
     [](TForm& Form, TComponent*) { Testing::PressKey(&Form, VK_TAB, {ssCtrl}); }},
    {"OnCloseQuery of a window closed in code",
     [](TForm&, bool& Deleted) -> TComponent* {
       auto* Window = new TWatched<TForm>(nullptr, Deleted);
       Window->Show();
       return Window;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TForm*>(Sender)->OnCloseQuery, Handler);
     },
     [](TForm&, TComponent* Sender) { static_cast<TForm*>(Sender)->Close(); }},
    {"OnClose of a window closed in code",
     [](TForm&, bool& Deleted) -> TComponent* {
       auto* Window = new TWatched<TForm>(nullptr, Deleted);
       Window->Show();
       return Window;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TForm*>(Sender)->OnClose, Handler);
     },
     [](TForm&, TComponent* Sender) { static_cast<TForm*>(Sender)->Close(); }},
    {"OnPopup of a menu popped up in code",
     [](TForm& Form, bool& Deleted) -> TComponent* {
       auto* Popup = new TWatched<TPopupMenu>(&Form, Deleted);
       auto* Item = new TMenuItem(&Form);
       Item->SetCaption("Copy");
       Popup->GetItems()->Add(Item);
       return Popup;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TPopupMenu*>(Sender)->OnPopup, Handler);
     },
     [](TForm&, TComponent* Sender) { static_cast<TPopupMenu*>(Sender)->Popup(10, 10); }},
    {"OnUpdate of an action at idle",
     [](TForm& Form, bool& Deleted) -> TComponent* {
       auto* Action = new TWatched<TAction>(&Form, Deleted);
       Action->OnExecute = [](TObject*) {};
       return Action;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TAction*>(Sender)->OnUpdate, Handler);
     },
     [](TForm&, TComponent*) { Testing::RunIdle(); }},
    {"OnIdle of an application's events component",
     [](TForm& Form, bool& Deleted) -> TComponent* {
       return new TWatched<TApplicationEvents>(&Form, Deleted);
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TApplicationEvents*>(Sender)->OnIdle, Handler);
     },
     [](TForm&, TComponent*) { Testing::RunIdle(); }},
    {"OnEnter of a control focused in code",
     [](TForm& Form, bool& Deleted) -> TComponent* {
       AddEdit(Form, "Before")->SetFocus();
       auto* Edit = new TWatched<TEdit>(&Form, Deleted);
       Edit->SetParent(&Form);
       return Edit;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TEdit*>(Sender)->OnEnter, Handler);
     },
     // A control freed meanwhile can take no focus.
     [](TForm&, TComponent* Sender) {
       if (auto* Edit = static_cast<TEdit*>(Sender); Edit->CanFocus())
         Edit->SetFocus();
     }},
    {"OnExit of a control that code takes the focus from",
     [](TForm& Form, bool& Deleted) -> TComponent* {
       AddEdit(Form, "After");
       auto* Edit = new TWatched<TEdit>(&Form, Deleted);
       Edit->SetParent(&Form);
       Edit->SetFocus();
       return Edit;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TEdit*>(Sender)->OnExit, Handler);
     },
     [](TForm& Form, TComponent*) {
       static_cast<TEdit*>(Form.FindComponent("After"))->SetFocus();
     }},
    {"OnResize of a control that code resizes",
     [](TForm& Form, bool& Deleted) -> TComponent* {
       auto* Panel = new TWatched<TPanel>(&Form, Deleted);
       Panel->SetParent(&Form);
       return Panel;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TPanel*>(Sender)->OnResize, Handler);
     },
     [](TForm&, TComponent* Sender) { static_cast<TPanel*>(Sender)->SetBounds(5, 5, 50, 40); }},
    {"OnClick of a button clicked with the mouse",
     [](TForm& Form, bool& Deleted) -> TComponent* {
       auto* Button = new TWatched<TButton>(&Form, Deleted);
       Button->SetParent(&Form);
       return Button;
     },
     [](TComponent* Sender, std::function<void()> Handler) {
       SetHandler(static_cast<TButton*>(Sender)->OnClick, Handler);
     },
     [](TForm&, TComponent* Sender) { Testing::ClickWithMouse(static_cast<TButton*>(Sender)); }},
};

// A handler may free the component that raises its event, whoever starts
// it: the component leaves its owner at once, the rest of the handler (its
// own captures among it) and of the raising code still find it whole, and
// it is deleted once the event is over.
TEST_F(ComponentEvents, AComponentFreedByItsOwnEventGoesAfterTheEvent) {
  for (const TEventCase& Case : EventCases) {
    SCOPED_TRACE(Case.Event);
    bool Deleted = false;
    int Runs = 0;
    TestSupport::TOwned<TForm> Form = ShownForm();
    TComponent* Sender = Case.Make(*Form, Deleted);
    Case.Bind(Sender, [&Sender, &Runs] {
      Sender->Free();
      ++Runs;
      EXPECT_EQ(Sender->GetOwner(), nullptr) << "out of its owner at once";
    });
    Case.Raise(*Form, Sender);
    EXPECT_EQ(Runs, 1);
    EXPECT_FALSE(Deleted) << "deleted within its own event";
    ExpectDeletedOnceTheEventIsOver(*App, Deleted, Sender);
  }
}

// A handler may set its own event anew, or clear it, and go on: the call
// holds the handler it runs, captures and all, to its end.
TEST_F(ComponentEvents, AHandlerThatSetsItsOwnEventAnewRunsToItsEnd) {
  for (const TEventCase& Case : EventCases)
    for (const bool Rebinds : {false, true}) {
      SCOPED_TRACE(std::string(Case.Event) + (Rebinds ? ", bound anew" : ", cleared"));
      bool Deleted = false;
      TestSupport::TOwned<TForm> Form = ShownForm();
      TComponent* Sender = Case.Make(*Form, Deleted);
      // Long enough to live on the heap, as a capture of the handler.
      const std::string Captured(100, 'c');
      std::string Seen;
      Case.Bind(Sender, [&, Captured] {
        std::function<void()> Next;
        if (Rebinds)
          Next = [] {};
        Case.Bind(Sender, Next);
        Seen = Captured;
      });
      Case.Raise(*Form, Sender);
      EXPECT_EQ(Seen, Captured);
      if (Sender->GetOwner() == nullptr) // a window of its own
        Sender->Free();
    }
}

// A handler may run a nested loop (a message box, a progress window) in
// which its component is freed, and the same input comes again: the
// component raises nothing more, the handler still finds it whole when the
// loop is over, and it is deleted once the event is.
TEST_F(ComponentEvents, AComponentFreedInANestedLoopOfItsEventGoesAfterTheEvent) {
  for (const TEventCase& Case : EventCases) {
    SCOPED_TRACE(Case.Event);
    bool Deleted = false;
    int Runs = 0;
    TestSupport::TOwned<TForm> Form = ShownForm();
    TComponent* Sender = Case.Make(*Form, Deleted);
    Case.Bind(Sender, [&] {
      if (Runs++ > 0)
        return;
      QTimer::singleShot(0, [&] {
        Sender->Free();
        Case.Raise(*Form, Sender);
      });
      App->ProcessMessages();
      ASSERT_TRUE(Sender->IsBeingFreed()) << "freed within the nested loop";
      EXPECT_FALSE(Deleted) << "deleted within its own event";
      EXPECT_EQ(Sender->GetOwner(), nullptr);
    });
    Case.Raise(*Form, Sender);
    EXPECT_EQ(Runs, 1) << "raised again once freed";
    EXPECT_FALSE(Deleted) << "deleted within its own event";
    ExpectDeletedOnceTheEventIsOver(*App, Deleted, Sender);
  }
}

// A component whose handler frees it raises nothing more, neither the
// events that the same input goes on to raise nor those of input that still
// reaches it before it is deleted.
TEST_F(ComponentEvents, AComponentBeingFreedRaisesNoFurtherEvent) {
  struct TCase {
    const char* Events;
    // Makes the component on Form: its first event runs Free, its next
    // ones Next.
    std::function<TComponent*(TForm& Form, bool& Deleted, std::function<void()> Free,
                              std::function<void()> Next)>
        Make;
    std::function<void(TForm& Form, TComponent* Component)> Act;
  };
  const TCase Cases[] = {
      {"OnClick, then OnMouseUp, of a button clicked with the mouse",
       [](TForm& Form, bool& Deleted, std::function<void()> Free, std::function<void()> Next) {
         auto* Button = new TWatched<TButton>(&Form, Deleted);
         Button->SetParent(&Form);
         SetHandler(Button->OnClick, Free);
         SetHandler(Button->OnMouseUp, Next);
         return Button;
       },
       [](TForm&, TComponent* Button) { Testing::ClickWithMouse(static_cast<TButton*>(Button)); }},
      {"OnMouseDown of a panel, then OnMouseUp of the release that follows",
       [](TForm& Form, bool& Deleted, std::function<void()> Free, std::function<void()> Next) {
         auto* Panel = new TWatched<TPanel>(&Form, Deleted);
         Panel->SetParent(&Form);
         SetHandler(Panel->OnMouseDown, Free);
         SetHandler(Panel->OnMouseUp, Next);
         SetHandler(Panel->OnClick, Next);
         return Panel;
       },
       [](TForm&, TComponent* Panel) { Testing::ClickWithMouse(static_cast<TPanel*>(Panel)); }},
      {"OnKeyDown, then OnKeyPress and OnChange, of an edit typed into",
       [](TForm& Form, bool& Deleted, std::function<void()> Free, std::function<void()> Next) {
         auto* Edit = new TWatched<TEdit>(&Form, Deleted);
         Edit->SetParent(&Form);
         Edit->SetFocus();
         SetHandler(Edit->OnKeyDown, Free);
         SetHandler(Edit->OnKeyPress, Next);
         SetHandler(Edit->OnChange, Next);
         return Edit;
       },
       [](TForm& Form, TComponent*) { Testing::PressKey(&Form, 'A'); }},
      {"OnKeyDown, then OnKeyPress and OnChange, of Enter in a multi-line field",
       [](TForm& Form, bool& Deleted, std::function<void()> Free, std::function<void()> Next) {
         auto* Edit = new TWatched<TRichEdit>(&Form, Deleted);
         Edit->SetParent(&Form);
         Edit->SetFocus();
         SetHandler(Edit->OnKeyDown, Free);
         SetHandler(Edit->OnKeyPress, Next);
         SetHandler(Edit->OnChange, Next);
         return Edit;
       },
       [](TForm& Form, TComponent*) { Testing::PressKey(&Form, VK_RETURN); }},
      {"OnUpdate, then OnExecute, of an action run by its key",
       [](TForm& Form, bool& Deleted, std::function<void()> Free, std::function<void()> Next) {
         auto* Action = new TWatched<TAction>(&Form, Deleted);
         Action->SetShortCut(ShortCut('K', {ssCtrl}));
         SetHandler(Action->OnUpdate, Free);
         SetHandler(Action->OnExecute, Next);
         return Action;
       },
       [](TForm& Form, TComponent*) { Testing::PressKey(&Form, 'K', {ssCtrl}); }},
      {"OnChanging, then OnChange, of pages turned by Ctrl+Tab",
       [](TForm& Form, bool& Deleted, std::function<void()> Free, std::function<void()> Next) {
         TPageControl* Pages = MakePages(Form, Deleted);
         SetHandler(Pages->OnChanging, Free);
         SetHandler(Pages->OnChange, Next);
         return Pages;
       },
       [](TForm& Form, TComponent*) { Testing::PressKey(&Form, VK_TAB, {ssCtrl}); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Events);
    bool Deleted = false;
    int Frees = 0;
    int NextRuns = 0;
    TestSupport::TOwned<TForm> Form = ShownForm();
    TComponent* Component = nullptr;
    Component = Case.Make(
        *Form, Deleted,
        [&] {
          ++Frees;
          Component->Free();
        },
        [&] { ++NextRuns; });
    Case.Act(*Form, Component);
    EXPECT_EQ(Frees, 1);
    EXPECT_EQ(NextRuns, 0);
    ExpectDeletedOnceTheEventIsOver(*App, Deleted, Component);
  }
}

// Code that raises an event keeps what it goes on with afterwards, besides
// the component itself, through a guard: a handler may free that too.
TEST_F(ComponentEvents, WhatARaiserKeepsAcrossAnEventMayBeFreedByTheHandler) {
  struct TCase {
    const char* Raiser;
    // Builds on Form what the raiser keeps (telling when it is deleted), a
    // handler that frees it, and raises the event; then checks the outcome.
    std::function<void(TForm& Form, bool& Deleted)> Run;
  };
  const TCase Cases[] = {
      {"pages turned by Ctrl+Tab, whose OnChanging frees the page to turn to",
       [](TForm& Form, bool& Deleted) {
         TPageControl* Pages = MakePages(Form, new TPageControl(&Form));
         TTabSheet* First = Pages->GetPage(0);
         auto* Next = new TWatched<TTabSheet>(&Form, Deleted);
         Next->SetCaption("Third");
         Next->SetPageControl(Pages);
         Next->SetPageIndex(1);
         int Changes = 0;
         Pages->OnChanging = [Next](TObject*, bool&) { Next->Free(); };
         Pages->OnChange = [&Changes](TObject*) { ++Changes; };
         Testing::PressKey(&Form, VK_TAB, {ssCtrl});
         EXPECT_EQ(Pages->GetActivePage(), First) << "no page turned";
         EXPECT_EQ(Changes, 0);
         EXPECT_EQ(Pages->GetPageCount(), 2);
       }},
      {"a splitter dragged, whose OnCanResize frees the pane it sizes",
       [](TForm& Form, bool& Deleted) {
         auto* Pane = new TWatched<TPanel>(&Form, Deleted);
         Pane->SetBounds(0, 0, 100, 10);
         Pane->SetAlign(alLeft);
         Pane->SetParent(&Form);
         auto* Split = new TSplitter(&Form);
         Split->SetBounds(100, 0, 5, 10);
         Split->SetAlign(alLeft);
         Split->SetParent(&Form);
         int Moves = 0;
         Split->OnCanResize = [Pane](TObject*, int&, bool&) {
           if (!Pane->IsBeingFreed())
             Pane->Free();
         };
         Split->OnMoved = [&Moves](TObject*) { ++Moves; };
         TestSupport::PressLeft(Split, 2, 2);
         TestSupport::MoveLeftHeld(Split, 30, 2);
         TestSupport::MoveLeftHeld(Split, 40, 2);
         TestSupport::ReleaseLeft(Split, 40, 2);
         EXPECT_EQ(Moves, 0) << "nothing left to size";
         EXPECT_EQ(Split->GetLeft(), 0) << "the splitter stands where the pane was";
       }},
      {"a key of two actions, whose first's OnUpdate frees the second",
       [](TForm& Form, bool& Deleted) {
         auto* First = new TAction(&Form);
         auto* Second = new TWatched<TAction>(&Form, Deleted);
         Second->SetName("Second");
         int Runs = 0;
         for (TAction* Action : {First, static_cast<TAction*>(Second)}) {
           Action->SetShortCut(ShortCut('K', {ssCtrl}));
           Action->OnExecute = [&Runs](TObject*) { ++Runs; };
         }
         First->OnUpdate = [&Form](TObject* Sender) {
           static_cast<TAction*>(Sender)->SetEnabled(false);
           if (TComponent* Other = Form.FindComponent("Second"))
             Other->Free();
         };
         Testing::PressKey(&Form, 'K', {ssCtrl});
         EXPECT_EQ(Runs, 0);
       }},
      {"a form-state saver, whose OnCanSave frees the check box it is asked about",
       [](TForm& Form, bool& Deleted) {
         const TestSupport::TScratchFolder Registry;
         Platform::Testing::SetRegistryFolder(Registry.Path());
         Form.SetName("SavedForm");
         auto* Key = Create<TRegistryKey>(&Form, "Key");
         Key->SetKey("Software\\Firm\\App");
         auto* Saver = Create<TFormStateSaver>(&Form, "Saver");
         Saver->SetKey(Key);
         auto* Freed = new TWatched<TCheckBox>(&Form, Deleted);
         Freed->SetName("Freed");
         Freed->SetParent(&Form);
         Create<TCheckBox>(&Form, "Next", &Form)->SetChecked(true);
         Saver->OnCanSave = [Freed](TObject*, TComponent* Component, bool&) {
           if (Component == Freed)
             Freed->Free();
         };
         Saver->SaveState();
         TRegistry Stored;
         EXPECT_TRUE(Stored.OpenKey("\\Software\\Firm\\App\\SavedForm", false));
         EXPECT_FALSE(Stored.ValueExists("Freed"));
         EXPECT_TRUE(Stored.ValueExists("Next")) << "the walk goes on after it";
         Saver->SetEnabled(false); // the form's teardown stores nothing
         Platform::Testing::SetRegistryFolder("");
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Raiser);
    bool Deleted = false;
    TestSupport::TOwned<TForm> Form = ShownForm();
    Case.Run(*Form, Deleted);
    App->ProcessMessages();
    EXPECT_TRUE(Deleted) << "what the handler freed is gone";
  }
}

// The guard itself: null from the start of Free, though a component freed
// within its own event is deleted only after it; copies and new values
// follow their components alike.
TEST_F(ComponentEvents, AGuardLetsGoOfItsComponentAsItsFreeBegins) {
  TestSupport::TOwned<TForm> Form = ShownForm();
  auto* Button = Create<TButton>(Form.get(), "Button", Form.get());
  auto* Other = Create<TButton>(Form.get(), "Other", Form.get());
  TFreeGuard<TButton> Guard(Button);
  TFreeGuard<TButton> Copy = Guard;
  TFreeGuard<TButton> Assigned;
  Assigned = Other;
  EXPECT_EQ(Guard.Get(), Button);
  EXPECT_EQ(Copy.Get(), Button);
  Button->OnClick = [&](TObject*) {
    Button->Free();
    EXPECT_FALSE(Guard) << "null though the button lives to the event's end";
    EXPECT_FALSE(Copy);
    EXPECT_EQ(TFreeGuard<TButton>(Button).Get(), nullptr) << "a guard taken now holds nothing";
  };
  Testing::ClickWithMouse(Button);
  EXPECT_FALSE(Guard);
  EXPECT_EQ(Assigned.Get(), Other);
  Form.reset();
  EXPECT_FALSE(Assigned) << "freed with its owner";
}

} // namespace
