// The project tree and the page of the selected node, as far as the file
// commands need them: the tree shows the loaded project as its one node, and
// the window shows the project page for it and the empty page otherwise. The
// tree's items and the pages' fields come with the tree and the pages.
#include "Glossdesk/Forms/MainGUI.h"

#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;

void TMainForm::BuildProjectView() {
  TRACK("TMainForm::BuildProjectView");
  TTreeNodes* Items = ProjectView->GetItems();
  Items->BeginUpdate();
  ProjectView->SetSelected(nullptr);
  Items->Clear();
  MNodeMap.Clear();
  MDisabledComponentNodes.clear();
  MSearchResultNodes.clear();
  MSearchResults.clear();
  MNodeIndexCache.clear();
  if (!MTranslationProject.IsNull()) {
    Utils::TMappedNode& Entry = MNodeMap.AddMappedNode(PROJECT_NODE);
    const std::string Label = MTranslationProject->GetLabel();
    TTreeNode* ProjectNode = Items->AddChildObject(
        nullptr, Label.empty() ? std::string("Translation Project") : Label,
        reinterpret_cast<void*>(static_cast<std::intptr_t>(Entry.GetID())));
    Items->EndUpdate();
    ProjectView->SetSelected(ProjectNode);
    ProjectNode->SetExpanded(true);
    return;
  }
  Items->EndUpdate();
  UpdatePages();
}

void TMainForm::UpdatePages() {
  TTreeNode* Node = ProjectView->GetSelected();
  if (Node == nullptr || Node->GetData() == nullptr || MTranslationProject.IsNull()) {
    TitleLabel->SetCaption("");
    EditPages->SetActivePage(EmptyTab);
    return;
  }
  TitleLabel->SetCaption(Node->GetText());
  const Utils::TMappedNode& Entry =
      MNodeMap.GetMappedNode(static_cast<int>(reinterpret_cast<std::intptr_t>(Node->GetData())));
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
