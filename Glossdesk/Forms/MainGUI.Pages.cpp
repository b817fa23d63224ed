// The page of the selected node: the button column, the edit page and the
// title follow the selection.
#include "Glossdesk/Forms/MainGUI.h"

#include <cstdint>

#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

void TMainForm::UpdatePages() {
  TTreeNode* Node = ProjectView->GetSelected();
  if (Node == nullptr || Node->GetData() == nullptr || MTranslationProject.IsNull()) {
    TitleLabel->SetCaption("");
    EditPages->SetActivePage(EmptyTab);
    return;
  }
  TitleLabel->SetCaption(Node->GetText());
  const Utils::TMappedNode& Entry = NodeEntry(Node);
  EditPages->SetActivePage(Entry.GetType() == PROJECT_NODE ? ProjectTab : EmptyTab);
}

void TMainForm::ProjectViewChange(TObject* /*Sender*/, TTreeNode* /*Node*/) {
  UpdatePages();
}

void TMainForm::ProjectViewClick(TObject* /*Sender*/) {
  UpdatePages();
}

void TMainForm::PagesChanging(TObject* /*Sender*/, bool& AllowChange) {
  // Only the window chooses the page, by the selected node.
  AllowChange = false;
}

} // namespace Glossdesk
