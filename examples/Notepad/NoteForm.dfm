object NoteForm: TNoteForm
  Left = 200
  Top = 120
  Caption = 'Pocket Notes'
  ClientHeight = 320
  ClientWidth = 420
  PixelsPerInch = 96
  TextHeight = 13
  object TitleLabel: TLabel
    Left = 8
    Top = 8
    Caption = 'Title:'
  end
  object TitleEdit: TEdit
    Left = 56
    Top = 4
    Hint = 'The title of the note'
    ShowHint = True
    TabOrder = 0
  end
  object PinnedCheck: TCheckBox
    Left = 8
    Top = 36
    Caption = 'Keep this note on top'
    TabOrder = 1
  end
  object SaveButton: TButton
    Left = 256
    Top = 288
    Caption = '&Save'
    Hint = 'Saves the note'
    ShowHint = True
    TabOrder = 2
  end
  object CloseButton: TButton
    Left = 336
    Top = 288
    Caption = '&Close'
    TabOrder = 3
  end
end
