#pragma once

#include <string>

#include "Platform/ClassLib/ComCtrls.h"

// The multi-line text field of the editor's windows: the rich edit with
// text set from code without OnChange, an inner margin of 5 pixels at the
// left and the top, a new line indented like the one before it, events of
// their own for Enter, Ctrl+Enter and Shift+Ctrl+Enter (Ctrl+Enter inserts
// nothing), and the registered messages by which another window asks whether
// the field can select all, cut, copy, paste or delete and makes it do so.
//
// The registered messages "RM_CAN_SELECTALL", "RM_CAN_CUT", "RM_CAN_COPY",
// "RM_CAN_PASTE" and "RM_CAN_DELETE" carry in WParam the address of a bool
// that the sender sets to false; the field sets it to true when the command
// is possible. "PM_DO_SELECTALL", "PM_DO_CUT", "PM_DO_COPY", "PM_DO_PASTE"
// and "PM_DO_DELETE" carry it out; a read-only field neither cuts, pastes nor
// deletes.
class TRichEditEx : public ClassLib::TRichEdit {
public:
  explicit TRichEditEx(ClassLib::TComponent* AOwner);

  // The whole text; OnChange is not raised for this change.
  void SetText(const std::string& Value) override;
  // The zero-based line and column of the selection's start.
  int GetSelLine() const;
  int GetSelCol() const;
  // Never runs past the end of the text.
  int GetSelLength() const override;
  // The text is laid out from 5 pixels right of and below the client
  // area's corner, to its right and bottom edges.
  void SetEditRect();
  // Inserts at the caret as many blanks as the line before the caret's line
  // starts with white-space characters (none on the first line).
  void SmartIndent();
  void RegisterMessages();

  // Enter without Ctrl (Shift and Alt do not matter), Ctrl+Enter without
  // Shift, Shift+Ctrl+Enter; raised before OnKeyDown.
  ClassLib::TNotifyEvent OnEnterKey;
  ClassLib::TNotifyEvent OnCtrlEnter;
  ClassLib::TNotifyEvent OnShiftCtrlEnter;

protected:
  ~TRichEditEx() override = default;
  void WndMessage(ClassLib::TMessage& Message) override;
  void KeyDown(ClassLib::WORD& Key, ClassLib::TShiftState Shift) override;
  void Change() override;
  void Resize() override;

private:
  enum {
    RmCanSelectAll,
    PmDoSelectAll,
    RmCanCut,
    PmDoCut,
    RmCanCopy,
    PmDoCopy,
    RmCanPaste,
    PmDoPaste,
    RmCanDelete,
    PmDoDelete,
    MessageCount
  };
  unsigned MMessages[MessageCount] = {};
  bool MEditRectSet = false;
  bool MTextFromCode = false;
};
