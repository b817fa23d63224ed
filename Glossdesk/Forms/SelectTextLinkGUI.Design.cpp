// The text link dialog's design: its controls, their properties and layout,
// and the handlers their events are bound to (in SelectTextLinkGUI.cpp).
#include "Glossdesk/Forms/SelectTextLinkGUI.h"

#include "Glossdesk/Forms/LinkSelection.h"

namespace Glossdesk {

using namespace ClassLib;

void TSelectTextLinkForm::Design(TRegistryKey* Key) {
  // The shared DesignLinkForm builds the controls from this description and returns them; ShowRoot
  // false keeps the root lines hidden in the tree.
  TLinkFormDesign Layout;
  Layout.FormName = "SelectTextLinkForm";
  Layout.Caption = "Text Link Selection";
  Layout.TreeName = "TextView";
  Layout.TreeLabelName = "TextViewLabel";
  Layout.TreeLabelCaption = "Select text to link to:";
  Layout.ShowRoot = false;
  // There is one detail box, so index 0 below is its label and its box.
  Layout.DetailBoxes = {{"TextLabel", "Text:", "TextEdit"}};
  Layout.Pictures = {lnpText};
  const TLinkFormControls Controls = DesignLinkForm(this, Layout, Key);

  // The returned controls are copied into the form's fields, which the handlers in
  // SelectTextLinkGUI.cpp read.
  TextViewLabel = Controls.TreeLabel;
  TextView = Controls.Tree;
  TextLabel = Controls.DetailLabels[0];
  TextEdit = Controls.DetailBoxes[0];
  OKBtn = Controls.OKBtn;
  CancelBtn = Controls.CancelBtn;
  ApplicationEvents = Controls.ApplicationEvents;
  NodeImages = Controls.NodeImages;
  FormStateSaver = Controls.FormStateSaver;

  TextView->OnChange = Bind(this, &TSelectTextLinkForm::TextViewChange);
  TextView->OnCustomDrawItem = Bind(this, &TSelectTextLinkForm::TextViewCustomDrawItem);
  // A double click runs the same handler as OK, which does nothing while no text is selected.
  TextView->OnDblClick = Bind(this, &TSelectTextLinkForm::OKBtnClick);
  OKBtn->OnClick = Bind(this, &TSelectTextLinkForm::OKBtnClick);
  ApplicationEvents->OnIdle = Bind(this, &TSelectTextLinkForm::ApplicationEventsIdle);
}

} // namespace Glossdesk
