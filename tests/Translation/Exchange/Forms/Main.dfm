object MainForm: TMainForm
  Left = 192
  Top = 107
  Caption = 'Order '#8470' '#$2116' - Customer''s view'
  ClientHeight = 300
  Menu = MainMenu1
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Logo: TImage
    Left = 8
    Picture.Data = {
      0A544A504547496D616765BA0A0000FFD8FFE000104A46494600010101004800
      480000FFDB0043000302020302020303030304030304050805050404050A0707
      0608}
    Hint = 'Our logo'
  end
  object NoteLabel: TLabel
    Left = 8
    Caption = 
      'This note is long enough that the designer wrapped it over severa' +
      'l lines of the file; it says "don''t panic".'
    WordWrap = True
  end
  object Address: TMemo
    Lines.Strings = (
      'Main street 1'
      '12345 Town')
    TabOrder = 0
  end
  object Kind: TComboBox
    Items.Strings = (
      'Private'
      'Company')
    Hint = 'Kind of customer'
    ShowHint = True
  end
  object Orders: TListView
    Columns = <
      item
        Caption = 'Number'
        Width = 60
      end
      item
        Caption = 'Date'
      end>
    TabOrder = 1
  end
  object OKBtn: TButton
    Caption = 'OK'
    Hint = 'OK'
    Default = True
  end
  object HelpBtn: TButton
    Caption = 'HelpBtn'
    Hint = 'Shows the help'
  end
  object PrintBtn: TButton
    Action = PrintAction
    Caption = 'Print'
  end
  object Panel1: TPanel
    Left = 0
  end
  inline Address1: TAddressFrame
    Left = 8
    Hint = 'lost with the frame'
    inherited StreetLabel: TLabel
      Caption = 'Street:'
    end
  end
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
      object Open1: TMenuItem
        Caption = '&Open...'#9'Ctrl+O'
        ShortCut = 16463
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object Exit1: TMenuItem
        Caption = 'E&xit'
      end
    end
  end
end
