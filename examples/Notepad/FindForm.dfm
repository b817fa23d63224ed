object FindForm: TFindForm
  Left = 240
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Find in notes'
  ClientHeight = 120
  ClientWidth = 320
  PixelsPerInch = 96
  TextHeight = 13
  object FindLabel: TLabel
    Left = 8
    Top = 12
    Caption = 'Find what:'
  end
  object MatchCaseCheck: TCheckBox
    Left = 8
    Top = 44
    Caption = 'Match case'
    TabOrder = 0
  end
  object FindButton: TButton
    Left = 160
    Top = 88
    Caption = '&Find'
    Default = True
    TabOrder = 1
  end
  object CancelButton: TButton
    Left = 240
    Top = 88
    Caption = 'Cancel'
    Cancel = True
    TabOrder = 2
  end
end
