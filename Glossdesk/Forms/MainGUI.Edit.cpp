// Editing in the main window: the binding of every field's change event, the
// four identifier fields, and the component, text and form pages. Each
// handler stores its field at once in the item of the selected node; while a
// page is filled (CanEdit) it stores nothing.
#include "Glossdesk/Forms/MainGUI.h"

#include "Glossdesk/Forms/MainGUI.Edit_p.h"
#include "Glossdesk/Forms/PageHelpers.h"

#include <set>
#include <string>

#include "Include/Cpp/Translation/Component.h"
#include "Include/Cpp/Translation/Form.h"
#include "Include/Cpp/Translation/Message.h"
#include "Include/Cpp/Translation/Text.h"
#include "Include/Cpp/Utils/Tracker.h"

namespace Glossdesk {

using namespace ClassLib;
using namespace EditSupport;

namespace {

// A refused identifier is shown by its field's colour alone.
void MarkRefused(TEdit* Field, bool Refused) {
  // Red for a refused identifier, the normal window text colour otherwise; the field keeps what
  // the user typed either way.
  Field->GetFont()->SetColor(Refused ? clRed : clWindowText);
}

} // namespace

// Wires every edit field of the pages to its handler: text fields and combo boxes through
// OnChange, check boxes through OnClick, the language list through OnClickCheck. The two label
// fields with OnEnter also get a handler on focus. The fields must already exist when this runs.
void TMainForm::BindEditHandlers() {
  ComponentIDEdit->OnChange = Bind(this, &TMainForm::ComponentIDEditChange);
  ComponentLabelEdit->OnChange = Bind(this, &TMainForm::ComponentLabelEditChange);
  ComponentTypeCB->OnChange = Bind(this, &TMainForm::ComponentTypeCBChange);
  ComponentEnabledChk->OnClick = Bind(this, &TMainForm::ComponentEnabledChkClick);
  ComponentCaptionEdit->OnChange = Bind(this, &TMainForm::ComponentCaptionEditChange);
  ComponentShowCaptionChk->OnClick = Bind(this, &TMainForm::ComponentShowCaptionChkClick);
  ComponentMultiLineCaptionChk->OnClick = Bind(this, &TMainForm::ComponentMultiLineCaptionChkClick);
  ComponentHintEdit->OnChange = Bind(this, &TMainForm::ComponentHintEditChange);
  HintUsesCaptionChk->OnClick = Bind(this, &TMainForm::HintUsesCaptionChkClick);
  ComponentShowHintChk->OnClick = Bind(this, &TMainForm::ComponentShowHintChkClick);
  ComponentCommentEdit->OnChange = Bind(this, &TMainForm::ComponentCommentEditChange);

  TextIDEdit->OnChange = Bind(this, &TMainForm::TextIDEditChange);
  TextLabelEdit->OnChange = Bind(this, &TMainForm::TextLabelEditChange);
  TextLabelEdit->OnEnter = Bind(this, &TMainForm::TextLabelEditEnter);
  TextEnabledChk->OnClick = Bind(this, &TMainForm::TextEnabledChkClick);
  TextTextEdit->OnChange = Bind(this, &TMainForm::TextTextEditChange);
  TextMultiLineChk->OnClick = Bind(this, &TMainForm::TextMultiLineChkClick);
  TextCommentEdit->OnChange = Bind(this, &TMainForm::TextCommentEditChange);

  FormIDEdit->OnChange = Bind(this, &TMainForm::FormIDEditChange);
  FormLabelEdit->OnChange = Bind(this, &TMainForm::FormLabelEditChange);
  FormCaptionEdit->OnChange = Bind(this, &TMainForm::FormCaptionEditChange);
  FormCommentEdit->OnChange = Bind(this, &TMainForm::FormCommentEditChange);

  TextListLabelEdit->OnChange = Bind(this, &TMainForm::TextListLabelEditChange);
  TextListCommentEdit->OnChange = Bind(this, &TMainForm::TextListCommentEditChange);
  MessageListLabelEdit->OnChange = Bind(this, &TMainForm::MessageListLabelEditChange);
  MessageListCommentEdit->OnChange = Bind(this, &TMainForm::MessageListCommentEditChange);
  MessageIDEdit->OnChange = Bind(this, &TMainForm::MessageIDEditChange);
  MessageLabelEdit->OnChange = Bind(this, &TMainForm::MessageLabelEditChange);
  MessageLabelEdit->OnEnter = Bind(this, &TMainForm::MessageLabelEditEnter);
  MessageTitleEdit->OnChange = Bind(this, &TMainForm::MessageTitleEditChange);
  MessageMessageEdit->OnChange = Bind(this, &TMainForm::MessageMessageEditChange);
  MessageCommentEdit->OnChange = Bind(this, &TMainForm::MessageCommentEditChange);
  MessageNoteEdit->OnChange = Bind(this, &TMainForm::MessageNoteEditChange);

  ProjectIDEdit->OnChange = Bind(this, &TMainForm::ProjectIDEditChange);
  ProjectLabelEdit->OnChange = Bind(this, &TMainForm::ProjectLabelEditChange);
  ProjectCommentEdit->OnChange = Bind(this, &TMainForm::ProjectCommentEditChange);
  VersionEdit->OnChange = Bind(this, &TMainForm::VersionEditChange);
  BackVersionEdit->OnChange = Bind(this, &TMainForm::BackVersionEditChange);
  AutoIncVersionChk->OnClick = Bind(this, &TMainForm::AutoIncVersionChkClick);
  TestFileEdit->OnChange = Bind(this, &TMainForm::TestFileEditChange);
  LanguagesLB->OnClickCheck = Bind(this, &TMainForm::LanguagesLBClickCheck);
}

// ---- Identifiers ------------------------------------------------------------------

void TMainForm::ComponentIDEditChange(TObject* /*Sender*/) {
  // Every handler starts with this test, so values written into the fields while a page is filled
  // are not stored back into the item.
  if (!CanEdit())
    return;
  TRACK("TMainForm::ComponentIDEditChange");
  // Only the identifier's ModelID form is tested. An empty result, or one the selected component's
  // form already holds, is refused: the field turns red and the component keeps its last accepted
  // identifier. Uniqueness is checked within that form only, while text, form and message
  // identifiers are checked against the whole project.
  const std::string ID = ModelID(ComponentIDEdit->GetText());
  // The form's test counts the component's own identifier, in any case, as
  // used.
  const bool Refused = ID.empty() || GetSelectedComponentForm()->ContainsComponent(ID);
  MarkRefused(ComponentIDEdit, Refused);
  // A refused identifier returns before anything is stored, so the mark is only removed for an
  // accepted one.
  if (Refused)
    return;
  // Still under the old identifier, so that its key is the one dropped.
  RemoveFromNewComponents();
  GetSelectedComponent()->SetID(ComponentIDEdit->GetText());
  UpdateSelectedNodeLabel();
  RepaintSelectedNode(ProjectView);
}

void TMainForm::TextIDEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  TRACK("TMainForm::TextIDEditChange");
  // With the upper-case option on, the field is rewritten first, so the test below and SetID both
  // see the rewritten text.
  if (MUpperCaseIDs)
    RewriteUpperCaseID(TextIDEdit);
  const std::string ID = ModelID(TextIDEdit->GetText());
  // The empty test comes first, so ID[0] is read only when ID has at least one character; a first
  // character that IsLegalFirsIDChar rejects also refuses the identifier.
  const bool Refused = ID.empty() || !Translation::TText::IsLegalFirsIDChar(ID[0]) ||
                       MTranslationProject->ContainsText(ID);
  MarkRefused(TextIDEdit, Refused);
  if (Refused)
    return;
  GetSelectedText()->SetID(TextIDEdit->GetText());
  UpdateSelectedNodeLabel();
}

void TMainForm::FormIDEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  TRACK("TMainForm::FormIDEditChange");
  // Form identifiers are compared and kept trimmed like the others, so that
  // two forms never differ by white space alone and a saved project always
  // opens again.
  const std::string ID = ModelID(FormIDEdit->GetText());
  const bool Refused = ID.empty() || MTranslationProject->ContainsForm(ID);
  MarkRefused(FormIDEdit, Refused);
  if (Refused)
    return;
  Translation::TFormPointer Form = GetSelectedForm();
  // Read before SetID, as the old key of the marks below.
  const std::string OldID = Form->GetID();
  Form->SetID(ID);
  // The marks of the form's new components are keyed by the form's
  // identifier: they move with it.
  const std::string NewID = Form->GetID();
  // Marks are "form:component" strings. Renaming form Main to MainForm turns a mark "Main:OkBtn"
  // into "MainForm:OkBtn"; erase returns 0 for a component without a mark, which then stays
  // unmarked. NewID is read back from the form after SetID, so the new keys use the identifier the
  // form holds.
  for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
    const std::string ComponentID = Form->GetComponent(Index)->GetID();
    if (MNewComponents.erase(OldID + ":" + ComponentID) > 0)
      MNewComponents.insert(NewID + ":" + ComponentID);
  }
  UpdateSelectedNodeLabel();
}

void TMainForm::MessageIDEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  TRACK("TMainForm::MessageIDEditChange");
  if (MUpperCaseIDs)
    RewriteUpperCaseID(MessageIDEdit);
  const std::string ID = ModelID(MessageIDEdit->GetText());
  // Only an empty or duplicate identifier is refused here; there is no first-character test.
  const bool Refused = ID.empty() || MTranslationProject->ContainsMessage(ID);
  MarkRefused(MessageIDEdit, Refused);
  if (Refused)
    return;
  GetSelectedMessage()->SetID(MessageIDEdit->GetText());
  UpdateSelectedNodeLabel();
}

// Rewrites the field to its upper-case underscore form. For its lifetime the guard marks the page
// as being filled, so the change event that SetText raises returns at CanEdit instead of running
// the handler again. The caret position is saved and put back so typing goes on where it was.
void TMainForm::RewriteUpperCaseID(TEdit* Field) {
  TFillingGuard Filling(MFillingPage);
  const int Caret = Field->GetSelStart();
  Field->SetText(ToUpperCaseUnderscoreID(Field->GetText()));
  Field->SetSelStart(Caret);
}

// ---- Component page -----------------------------------------------------------------

void TMainForm::ComponentLabelEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  // Any change to a component clears its new mark through RemoveFromNewComponents; each component
  // handler here calls it before storing.
  RemoveFromNewComponents();
  GetSelectedComponent()->SetLabel(Typed(ComponentLabelEdit->GetText()));
  UpdateSelectedNodeLabel();
  RepaintSelectedNode(ProjectView);
}

void TMainForm::ComponentTypeCBChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  // A blank type is ignored: the component keeps its type and its mark.
  if (ModelID(ComponentTypeCB->GetText()).empty())
    return;
  RemoveFromNewComponents();
  GetSelectedComponent()->SetType(ComponentTypeCB->GetText());
  UpdateSelectedNodeLabel();
  RepaintSelectedNode(ProjectView);
}

void TMainForm::ComponentEnabledChkClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  RemoveFromNewComponents();
  GetSelectedComponent()->SetEnabled(ComponentEnabledChk->GetChecked());
  // The selected node joins MDisabledComponentNodes when the box is cleared and leaves it when
  // checked, so the set matches the item before the node is repainted.
  if (ComponentEnabledChk->GetChecked())
    MDisabledComponentNodes.erase(ProjectView->GetSelected());
  else
    MDisabledComponentNodes.insert(ProjectView->GetSelected());
  RepaintSelectedNode(ProjectView);
}

void TMainForm::ComponentCaptionEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  RemoveFromNewComponents();
  Translation::TComponentPointer Component = GetSelectedComponent();
  Component->SetCaption("", Typed(ComponentCaptionEdit->GetText()));
  // The caption, hint, text and form caption handlers call RaiseSourceVersion after storing the
  // new value; the label, comment and switch handlers do not.
  RaiseSourceVersion(Component);
  RepaintSelectedNode(ProjectView);
}

void TMainForm::ComponentShowCaptionChkClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  RemoveFromNewComponents();
  GetSelectedComponent()->SetShowCaption(ComponentShowCaptionChk->GetChecked());
  RepaintSelectedNode(ProjectView);
}

void TMainForm::ComponentMultiLineCaptionChkClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  RemoveFromNewComponents();
  GetSelectedComponent()->SetMultiLineCaption(ComponentMultiLineCaptionChk->GetChecked());
  RepaintSelectedNode(ProjectView);
}

void TMainForm::ComponentHintEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  RemoveFromNewComponents();
  Translation::TComponentPointer Component = GetSelectedComponent();
  Component->SetHint("", Typed(ComponentHintEdit->GetText()));
  RaiseSourceVersion(Component);
  RepaintSelectedNode(ProjectView);
}

void TMainForm::HintUsesCaptionChkClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  RemoveFromNewComponents();
  GetSelectedComponent()->SetHintUsesCaption(HintUsesCaptionChk->GetChecked());
  // The hint field then shows the caption, locked, or the hint again.
  ShowComponentPage(true);
  RepaintSelectedNode(ProjectView);
}

void TMainForm::ComponentShowHintChkClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  RemoveFromNewComponents();
  GetSelectedComponent()->SetShowHint(ComponentShowHintChk->GetChecked());
  RepaintSelectedNode(ProjectView);
}

void TMainForm::ComponentCommentEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  RemoveFromNewComponents();
  GetSelectedComponent()->SetComment(Typed(ComponentCommentEdit->GetText()));
  RepaintSelectedNode(ProjectView);
}

// ---- Text page ---------------------------------------------------------------------------

void TMainForm::TextLabelEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  // Text nodes are relabelled but not repainted after a label change; the enabled switch below
  // does repaint.
  GetSelectedText()->SetLabel(Typed(TextLabelEdit->GetText()));
  UpdateSelectedNodeLabel();
}

void TMainForm::TextEnabledChkClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  // Text nodes share MDisabledComponentNodes with component nodes.
  GetSelectedText()->SetEnabled(TextEnabledChk->GetChecked());
  if (TextEnabledChk->GetChecked())
    MDisabledComponentNodes.erase(ProjectView->GetSelected());
  else
    MDisabledComponentNodes.insert(ProjectView->GetSelected());
  RepaintSelectedNode(ProjectView);
}

void TMainForm::TextTextEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TTextPointer Text = GetSelectedText();
  Text->SetText("", Typed(TextTextEdit->GetText()));
  RaiseSourceVersion(Text);
}

void TMainForm::TextMultiLineChkClick(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  GetSelectedText()->SetMultiLine(TextMultiLineChk->GetChecked());
}

void TMainForm::TextCommentEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  GetSelectedText()->SetComment(Typed(TextCommentEdit->GetText()));
}

// ---- Form page -------------------------------------------------------------------------

void TMainForm::FormLabelEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  GetSelectedForm()->SetLabel(Typed(FormLabelEdit->GetText()));
  UpdateSelectedNodeLabel();
}

void TMainForm::FormCaptionEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  Translation::TFormPointer Form = GetSelectedForm();
  Form->SetCaption("", Typed(FormCaptionEdit->GetText()));
  RaiseSourceVersion(Form);
}

void TMainForm::FormCommentEditChange(TObject* /*Sender*/) {
  if (!CanEdit())
    return;
  GetSelectedForm()->SetComment(Typed(FormCommentEdit->GetText()));
}

} // namespace Glossdesk
