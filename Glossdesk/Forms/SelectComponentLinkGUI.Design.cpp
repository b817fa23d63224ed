// The component link dialog's design: its controls, their properties and
// layout, and the handlers their events are bound to (in
// SelectComponentLinkGUI.cpp).
#include "Glossdesk/Forms/SelectComponentLinkGUI.h"

#include "Glossdesk/Forms/LinkSelection.h"

namespace Glossdesk {

using namespace ClassLib;

// Describes this dialog by names, captions, detail boxes and pictures, and lets DesignLinkForm
// build the controls from that description; Key is passed on for the saved placement.
void TSelectComponentLinkForm::Design(TRegistryKey* Key) {
  TLinkFormDesign Layout;
  Layout.FormName = "SelectComponentLinkForm";
  Layout.Caption = "Component Link Selection";
  Layout.TreeName = "ComponentView";
  Layout.TreeLabelName = "ComponentViewLabel";
  Layout.TreeLabelCaption = "Select component to link to:";
  // Caption first, hint second: indices 0 and 1 below depend on this order, as does the order of
  // texts that ComponentViewChange shows.
  Layout.DetailBoxes = {{"CaptionLabel", "Caption:", "CaptionEdit"},
                        {"HintLabel", "Hint:", "HintEdit"}};
  // BuildComponentView gives form nodes image index 0 and candidate nodes index 1, so the form
  // picture comes first.
  Layout.Pictures = {lnpWindow, lnpComponent};
  const TLinkFormControls Controls = DesignLinkForm(this, Layout, Key);

  ComponentViewLabel = Controls.TreeLabel;
  ComponentView = Controls.Tree;
  CaptionLabel = Controls.DetailLabels[0];
  CaptionEdit = Controls.DetailBoxes[0];
  HintLabel = Controls.DetailLabels[1];
  HintEdit = Controls.DetailBoxes[1];
  OKBtn = Controls.OKBtn;
  CancelBtn = Controls.CancelBtn;
  ApplicationEvents = Controls.ApplicationEvents;
  NodeImages = Controls.NodeImages;
  FormStateSaver = Controls.FormStateSaver;

  // The handlers are bound only after the fields above are set, since binding goes through
  // ComponentView and OKBtn. A double click runs the same handler as OK, which ignores a form
  // node.
  ComponentView->OnChange = Bind(this, &TSelectComponentLinkForm::ComponentViewChange);
  ComponentView->OnCustomDrawItem =
      Bind(this, &TSelectComponentLinkForm::ComponentViewCustomDrawItem);
  ComponentView->OnDblClick = Bind(this, &TSelectComponentLinkForm::OKBtnClick);
  OKBtn->OnClick = Bind(this, &TSelectComponentLinkForm::OKBtnClick);
  ApplicationEvents->OnIdle = Bind(this, &TSelectComponentLinkForm::ApplicationEventsIdle);
}

} // namespace Glossdesk
