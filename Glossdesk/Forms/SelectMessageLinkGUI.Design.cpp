// The message link dialog's design: its controls, their properties and
// layout, and the handlers their events are bound to (in
// SelectMessageLinkGUI.cpp).
#include "Glossdesk/Forms/SelectMessageLinkGUI.h"

#include "Glossdesk/Forms/LinkSelection.h"

namespace Glossdesk {

using namespace ClassLib;

// Describes this dialog by names, captions, detail boxes and pictures, and lets DesignLinkForm
// build the controls from that description; Key is passed on for the saved placement.
void TSelectMessageLinkForm::Design(TRegistryKey* Key) {
  TLinkFormDesign Layout;
  Layout.FormName = "SelectMessageLinkForm";
  Layout.Caption = "Message Link Selection";
  Layout.TreeName = "MessageView";
  Layout.TreeLabelName = "MessageViewLabel";
  Layout.TreeLabelCaption = "Select message to link to:";
  // Title first, message second: indices 0 and 1 below depend on this order.
  Layout.DetailBoxes = {{"TitleLabel", "Title:", "TitleEdit"},
                        {"MessageLabel", "Message:", "MessageEdit"}};
  // A single picture, unlike the component dialog's two.
  Layout.Pictures = {lnpMessage};
  const TLinkFormControls Controls = DesignLinkForm(this, Layout, Key);

  MessageViewLabel = Controls.TreeLabel;
  MessageView = Controls.Tree;
  TitleLabel = Controls.DetailLabels[0];
  TitleEdit = Controls.DetailBoxes[0];
  MessageLabel = Controls.DetailLabels[1];
  MessageEdit = Controls.DetailBoxes[1];
  OKBtn = Controls.OKBtn;
  CancelBtn = Controls.CancelBtn;
  ApplicationEvents = Controls.ApplicationEvents;
  NodeImages = Controls.NodeImages;
  FormStateSaver = Controls.FormStateSaver;

  // The handlers are bound only after the fields above are set, since binding goes through
  // MessageView and OKBtn.
  MessageView->OnChange = Bind(this, &TSelectMessageLinkForm::MessageViewChange);
  MessageView->OnCustomDrawItem = Bind(this, &TSelectMessageLinkForm::MessageViewCustomDrawItem);
  // A double click on the tree runs the same handler as OK.
  MessageView->OnDblClick = Bind(this, &TSelectMessageLinkForm::OKBtnClick);
  OKBtn->OnClick = Bind(this, &TSelectMessageLinkForm::OKBtnClick);
  // The idle handler is bound through the ApplicationEvents component that DesignLinkForm made.
  ApplicationEvents->OnIdle = Bind(this, &TSelectMessageLinkForm::ApplicationEventsIdle);
}

} // namespace Glossdesk
