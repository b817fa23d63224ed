#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/ClassLib/ActnList.h"
#include "Platform/ClassLib/AppEvnts.h"
#include "Platform/ClassLib/ComCtrls.h"
#include "Platform/ClassLib/ExtCtrls.h"
#include "Platform/ClassLib/Forms.h"
#include "Platform/ClassLib/Menus.h"
#include "Platform/ClassLib/StdCtrls.h"
#include "tests/support/GuiTest.h"
#include "tests/support/WatchedComponent.h"

using namespace ClassLib;
using TestSupport::TWatched;

namespace {

using ComponentEvents = TestSupport::TGuiTest;

// A component whose event is to run Handler, made on the shown Form of its
// own and telling when it is deleted; and the way the program raises that
// event.
struct TEventCase {
  const char* Event;
  std::function<TComponent*(TForm& Form, bool& Deleted, std::function<void()> Handler)> Make;
  std::function<void(TForm& Form, TComponent* Sender)> Raise;
};

TEdit* AddEdit(TForm& Form, const std::string& Name) {
  auto* Edit = new TEdit(&Form);
  Edit->SetName(Name);
  Edit->SetParent(&Form);
  return Edit;
}

// Pages of two sheets, an edit on the first one, which has the keyboard.
TPageControl* MakePages(TForm& Form, bool& Deleted) {
  auto* Pages = new TWatched<TPageControl>(&Form, Deleted);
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

const TEventCase EventCases[] = {
    {"OnChange of an edit whose text code sets",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       auto* Edit = new TWatched<TEdit>(&Form, Deleted);
       Edit->SetParent(&Form);
       Edit->OnChange = [Handler](TObject*) { Handler(); };
       return Edit;
     },
     [](TForm&, TComponent* Sender) { static_cast<TEdit*>(Sender)->SetText("x"); }},
    {"OnChange of a rich edit whose text code sets",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       auto* Edit = new TWatched<TRichEdit>(&Form, Deleted);
       Edit->SetParent(&Form);
       Edit->OnChange = [Handler](TObject*) { Handler(); };
       return Edit;
     },
     [](TForm&, TComponent* Sender) { static_cast<TRichEdit*>(Sender)->SetText("x"); }},
    {"OnChanging of pages turned by Ctrl+Tab",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       TPageControl* Pages = MakePages(Form, Deleted);
       Pages->OnChanging = [Handler](TObject*, bool&) { Handler(); };
       return Pages;
     },
     [](TForm& Form, TComponent*) { Testing::PressKey(&Form, VK_TAB, {ssCtrl}); }},
    {"OnChange of pages turned by Ctrl+Tab",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       TPageControl* Pages = MakePages(Form, Deleted);
       Pages->OnChange = [Handler](TObject*) { Handler(); };
       return Pages;
     },
     [](TForm& Form, TComponent*) { Testing::PressKey(&Form, VK_TAB, {ssCtrl}); }},
    {"OnCloseQuery of a window closed in code",
     [](TForm&, bool& Deleted, std::function<void()> Handler) {
       auto* Window = new TWatched<TForm>(nullptr, Deleted);
       Window->Show();
       Window->OnCloseQuery = [Handler](TObject*, bool&) { Handler(); };
       return Window;
     },
     [](TForm&, TComponent* Sender) { static_cast<TForm*>(Sender)->Close(); }},
    {"OnClose of a window closed in code",
     [](TForm&, bool& Deleted, std::function<void()> Handler) {
       auto* Window = new TWatched<TForm>(nullptr, Deleted);
       Window->Show();
       Window->OnClose = [Handler](TObject*, TCloseAction&) { Handler(); };
       return Window;
     },
     [](TForm&, TComponent* Sender) { static_cast<TForm*>(Sender)->Close(); }},
    {"OnPopup of a menu popped up in code",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       auto* Popup = new TWatched<TPopupMenu>(&Form, Deleted);
       auto* Item = new TMenuItem(&Form);
       Item->SetCaption("Copy");
       Popup->GetItems()->Add(Item);
       Popup->OnPopup = [Handler](TObject*) { Handler(); };
       return Popup;
     },
     [](TForm&, TComponent* Sender) { static_cast<TPopupMenu*>(Sender)->Popup(10, 10); }},
    {"OnUpdate of an action at idle",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       auto* Action = new TWatched<TAction>(&Form, Deleted);
       Action->OnExecute = [](TObject*) {};
       Action->OnUpdate = [Handler](TObject*) { Handler(); };
       return Action;
     },
     [](TForm&, TComponent*) { Testing::RunIdle(); }},
    {"OnIdle of an application's events component",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       auto* Events = new TWatched<TApplicationEvents>(&Form, Deleted);
       Events->OnIdle = [Handler](TObject*, bool&) { Handler(); };
       return Events;
     },
     [](TForm&, TComponent*) { Testing::RunIdle(); }},
    {"OnEnter of a control focused in code",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       AddEdit(Form, "Before")->SetFocus();
       auto* Edit = new TWatched<TEdit>(&Form, Deleted);
       Edit->SetParent(&Form);
       Edit->OnEnter = [Handler](TObject*) { Handler(); };
       return Edit;
     },
     [](TForm&, TComponent* Sender) { static_cast<TEdit*>(Sender)->SetFocus(); }},
    {"OnExit of a control that code takes the focus from",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       AddEdit(Form, "After");
       auto* Edit = new TWatched<TEdit>(&Form, Deleted);
       Edit->SetParent(&Form);
       Edit->SetFocus();
       Edit->OnExit = [Handler](TObject*) { Handler(); };
       return Edit;
     },
     [](TForm& Form, TComponent*) {
       static_cast<TEdit*>(Form.FindComponent("After"))->SetFocus();
     }},
    {"OnResize of a control that code resizes",
     [](TForm& Form, bool& Deleted, std::function<void()> Handler) {
       auto* Panel = new TWatched<TPanel>(&Form, Deleted);
       Panel->SetParent(&Form);
       Panel->OnResize = [Handler](TObject*) { Handler(); };
       return Panel;
     },
     [](TForm&, TComponent* Sender) { static_cast<TPanel*>(Sender)->SetBounds(5, 5, 50, 40); }},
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
    TestSupport::TOwned<TForm> Form(new TForm(nullptr));
    Form->SetClientWidth(400);
    Form->SetClientHeight(300);
    Form->Show();
    TComponent* Sender = nullptr;
    Sender = Case.Make(*Form, Deleted, [&Sender, &Runs] {
      Sender->Free();
      ++Runs;
      EXPECT_EQ(Sender->GetOwner(), nullptr) << "out of its owner at once";
    });
    Case.Raise(*Form, Sender);
    EXPECT_EQ(Runs, 1);
    EXPECT_FALSE(Deleted) << "deleted within its own event";
    App->ProcessMessages();
    EXPECT_TRUE(Deleted) << "deleted once the event was over";
    if (!Deleted)
      Sender->Free();
  }
}

} // namespace
